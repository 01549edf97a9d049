// On a device that renders, a pass binds what D3DX binds: its vertex and pixel shaders, the
// parameters they read as constant registers, their samplers' textures and sampler_state, and
// the pass's own sampler states; CommitChanges binds the values of now; End puts back what Begin
// found. With rendering off, passes bind their render states only.
#include <winsim/d3dx9.h>

#include <cstring>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// One effect covers every binding path. World is column-major and Skew row-major in the vertex
// shader, and the pixel shader reads Tint and sampler S, whose sampler_state takes a Bias
// expression. The pass sets stage 3 directly and stage 5 from sampler O.
const char kEffect[] =
    "float4x4 World;\n"
    "row_major float2x3 Skew;\n"
    "float4 Tint = float4(0.5, 0.25, 1, 2);\n"
    "float Bias = 1.5;\n"
    "texture Tex;\n"
    "sampler S = sampler_state { Texture = <Tex>; MinFilter = LINEAR; AddressU = CLAMP; MipMapLodBias = (Bias); };\n"
    "texture Other;\n"
    "sampler O = sampler_state { Texture = <Other>; AddressV = MIRROR; };\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, World) + float4(mul(p.xy, Skew), 0); }\n"
    "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv) * Tint; }\n"
    "technique T {\n"
    "  pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); Texture[3] = <Other>; MagFilter[3] = POINT; Sampler[5] = (O); }\n"
    "}\n";

// Each test turns rendering on and gets a 4x4 and a 2x2 managed texture, released before the base
// TearDown.
class EffectShaders : public EffectSourceTest {
 protected:
  void SetUp() override {
    EffectSourceTest::SetUp();
    // Without this, passes bind their render states only, as the last test shows.
    winsim::SetRendering(true);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3D_OK);
  }
  void TearDown() override {
    // Rendering is turned back off so the setting does not carry into later tests.
    winsim::SetRendering(false);
    for (IDirect3DTexture9* t : {texture, other})
      if (t) t->Release();
    EffectSourceTest::TearDown();
  }

  // Bound returns the texture on a stage for pointer comparison only. GetTexture's added reference
  // is dropped at once, and the pointer stays valid while the device binds it.
  IDirect3DBaseTexture9* Bound(DWORD stage) {
    IDirect3DBaseTexture9* bound = nullptr;
    EXPECT_EQ(device->GetTexture(stage, &bound), D3D_OK);
    if (bound) bound->Release();  // the device still holds it
    return bound;
  }
  // Sampler returns the raw DWORD of a sampler state. A float state such as MIPMAPLODBIAS comes
  // back as its bit pattern.
  DWORD Sampler(DWORD stage, D3DSAMPLERSTATETYPE state) {
    DWORD value = 0;
    EXPECT_EQ(device->GetSamplerState(stage, state, &value), D3D_OK);
    return value;
  }
  // ShadersBound is true only when both a vertex and a pixel shader are bound. Each Get adds a
  // reference, and both are dropped before returning.
  bool ShadersBound() {
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    device->GetVertexShader(&vs);
    device->GetPixelShader(&ps);
    const bool bound = vs && ps;
    if (vs) vs->Release();
    if (ps) ps->Release();
    return bound;
  }

  IDirect3DTexture9* texture = nullptr;
  IDirect3DTexture9* other = nullptr;
};

TEST_F(EffectShaders, BeginPassBindsShadersConstantsAndSamplers) {
  ID3DXEffect* effect = Compile(kEffect);
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX world;
  // World gets 1..16 row by row, so every element is distinct and a transposed layout shows up.
  for (int i = 0; i < 16; ++i) world.m[i / 4][i % 4] = float(i + 1);
  effect->SetMatrix("World", &world);
  const float skew[6] = {1, 2, 3, 4, 5, 6};
  // Skew is 2x3, so it takes six floats given row by row.
  effect->SetFloatArray("Skew", skew, 6);
  effect->SetTexture("Tex", texture);
  effect->SetTexture("Other", other);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_TRUE(ShadersBound());
  // The column-major World takes c0-c3 a column each; the row-major Skew c4-c5 a row each.
  float c[6][4];
  // Six registers are read: four for World and two for Skew.
  ASSERT_EQ(device->GetVertexShaderConstantF(0, &c[0][0], 6), D3D_OK);
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) EXPECT_EQ(c[column][row], world.m[row][column]) << row << "," << column;
  // Each Skew row has three floats, so the fourth component of c4 and c5 is 0.
  EXPECT_EQ((std::vector<float>(c[4], c[4] + 4)), (std::vector<float>{1, 2, 3, 0}));
  EXPECT_EQ((std::vector<float>(c[5], c[5] + 4)), (std::vector<float>{4, 5, 6, 0}));
  float tint[4];
  // Tint is the pixel shader's only constant, so it takes c0 with its initial value.
  ASSERT_EQ(device->GetPixelShaderConstantF(0, tint, 1), D3D_OK);
  EXPECT_EQ((std::vector<float>(tint, tint + 4)), (std::vector<float>{0.5f, 0.25f, 1, 2}));
  // The pixel shader's sampler S is s0 with its sampler_state; the pass binds stages 3 and 5.
  EXPECT_EQ(Bound(0), texture);
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
  float bias;
  const DWORD biasBits = Sampler(0, D3DSAMP_MIPMAPLODBIAS);
  // The DWORD holds a float's bits, and memcpy reads them back as 1.5, the value of Bias that the
  // sampler_state expression reads.
  std::memcpy(&bias, &biasBits, 4);
  EXPECT_EQ(bias, 1.5f);
  // Texture[3] = <Other> and MagFilter[3] in the pass set stage 3 directly.
  EXPECT_EQ(Bound(3), other);
  EXPECT_EQ(Sampler(3, D3DSAMP_MAGFILTER), DWORD(D3DTEXF_POINT));
  // Sampler[5] = (O) puts O's texture and its AddressV state on stage 5.
  EXPECT_EQ(Bound(5), other);
  EXPECT_EQ(Sampler(5, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_MIRROR));

  // CommitChanges binds the values of now.
  const D3DXVECTOR4 red(1, 0, 0, 1);
  // These three changes come after BeginPass: a shader constant, a value read by a sampler_state
  // expression, and a sampler's texture.
  effect->SetVector("Tint", &red);
  effect->SetFloat("Bias", -2);
  effect->SetTexture("Tex", nullptr);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  ASSERT_EQ(device->GetPixelShaderConstantF(0, tint, 1), D3D_OK);
  EXPECT_EQ((std::vector<float>(tint, tint + 4)), (std::vector<float>{1, 0, 0, 1}));
  // With Tex set to null, nothing is bound on s0.
  EXPECT_EQ(Bound(0), nullptr);
  const DWORD newBias = Sampler(0, D3DSAMP_MIPMAPLODBIAS);
  std::memcpy(&bias, &newBias, 4);
  EXPECT_EQ(bias, -2.0f);

  // End puts back the device's shaders, textures and sampler states.
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  // Begin was called without DONOTSAVESTATE, so End restores what it found.
  ASSERT_EQ(effect->End(), D3D_OK);
  // The device had no shaders before Begin, so none remain after End.
  EXPECT_FALSE(ShadersBound());
  EXPECT_EQ(Bound(3), nullptr);
  // Stage 0 had POINT before Begin, so End returns it there in place of the pass's LINEAR.
  EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), DWORD(D3DTEXF_POINT));
  // Stage 5's AddressV before Begin was WRAP, which replaces the pass's MIRROR.
  EXPECT_EQ(Sampler(5, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
}

TEST_F(EffectShaders, SamplersTakeTheRegisterTheyNameAndTheOthersTheLowestFree) {
  // Free is read first but s0 is Named's: Free takes s1.
  ID3DXEffect* effect = Compile(
      "texture Tex; sampler Named : register(s0) = sampler_state { Texture = <Tex>; };\n"
      "texture Other; sampler Free = sampler_state { Texture = <Other>; AddressU = BORDER; };\n"
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(Free, uv) + tex2D(Named, uv); }\n"
      "technique T { pass P { PixelShader = compile ps_3_0 PS(); } }\n");
  ASSERT_NE(effect, nullptr);
  effect->SetTexture("Tex", texture);
  effect->SetTexture("Other", other);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // Named keeps s0, the register its declaration asks for.
  EXPECT_EQ(Bound(0), texture);
  EXPECT_EQ(Bound(1), other);
  EXPECT_EQ(Sampler(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_BORDER));
  // AddressU = BORDER belongs to Free only, so stage 0's AddressU stays WRAP.
  EXPECT_EQ(Sampler(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
  effect->EndPass();
  effect->End();
  // End restores s0 to the empty stage that Begin found.
  EXPECT_EQ(Bound(0), nullptr);
}

// With D3DXFX_DONOTSAVESTATE, End restores nothing, so the shaders and stage 3 stay bound.
TEST_F(EffectShaders, WithoutSavingStateTheBindingsStay) {
  ID3DXEffect* effect = Compile(kEffect);
  effect->SetTexture("Other", other);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  effect->EndPass();
  effect->End();
  EXPECT_TRUE(ShadersBound());
  EXPECT_EQ(Bound(3), other);
  // The test unbinds the shaders and textures itself so the device no longer holds the effect's
  // objects at TearDown.
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetTexture(3, nullptr);
  device->SetTexture(5, nullptr);
}

// A clone binds a vertex shader object of its own, so the pointers read after each BeginPass
// differ.
TEST_F(EffectShaders, ClonesBindTheirOwnShaderObjectsOfOneCompilation) {
  ID3DXEffect* effect = Compile(kEffect);
  ID3DXEffect* clone = nullptr;
  ASSERT_EQ(effect->CloneEffect(device, &clone), D3D_OK);
  IDirect3DVertexShader9* shaders[2] = {};
  ID3DXEffect* both[2] = {effect, clone};
  for (int i = 0; i < 2; ++i) {
    UINT passes = 0;
    both[i]->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    both[i]->BeginPass(0);
    // GetVertexShader adds a reference to each shader, and both are released after the loop.
    device->GetVertexShader(&shaders[i]);
    both[i]->EndPass();
    both[i]->End();
  }
  ASSERT_NE(shaders[0], nullptr);
  EXPECT_NE(shaders[0], shaders[1]);
  for (IDirect3DVertexShader9* shader : shaders) shader->Release();
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetTexture(3, nullptr);
  device->SetTexture(5, nullptr);
  // The clone came from CloneEffect and not from Compile, so the test releases it, while the
  // fixture releases the effect itself.
  clone->Release();
}

TEST_F(EffectShaders, WithRenderingOffPassesBindOnlyTheirRenderStates) {
  // Rendering is switched off after SetUp. The same pass then leaves no shaders and no stage 3
  // texture, so nothing needs unbinding afterwards.
  winsim::SetRendering(false);
  ID3DXEffect* effect = Compile(kEffect);
  effect->SetTexture("Other", other);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_FALSE(ShadersBound());
  EXPECT_EQ(Bound(3), nullptr);
  effect->EndPass();
  effect->End();
}

}  // namespace
