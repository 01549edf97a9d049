// Techniques and passes: shader versions in the pass descriptions, validation against the
// device's shader caps, FindNextValidTechnique, which parameters a technique uses,
// Begin/BeginPass/EndPass/End in the device trace, and device loss.
#include <winsim/d3dx9.h>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// The techniques need different levels: High uses vs_3_0 and ps_3_0, Medium uses vs_2_0 with a
// ps_2_0 shader stored in a parameter, Extended has only ps_2_b, and Fixed has an asm ps_1_4 pass
// plus an empty pass; no shader reads Unused.
const char kTechniques[] =
    "float4x4 WorldViewProj;\n"
    "float4 Tint = 1;\n"
    "float Unused;\n"
    "texture Tex;\n"
    "sampler Smp = sampler_state { Texture = <Tex>; };\n"
    "float4 Shade(float2 uv) { return tex2D(Smp, uv) * Tint; }\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }\n"
    "float4 PS2(float2 uv : TEXCOORD0) : COLOR { return Shade(uv); }\n"
    "float4 PS3() : COLOR { return Tint; }\n"
    "PixelShader Stored = compile ps_2_0 PS2();\n"
    "technique High { pass P0 { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS3(); } }\n"
    "technique Medium { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = (Stored); } }\n"
    "technique Extended { pass P0 { PixelShader = compile ps_2_b PS3(); } }\n"
    "technique Fixed { pass P0 { VertexShader = NULL; PixelShader = asm { ps_1_4 mov r0, c0 }; } pass P1 { } }\n";

class Techniques : public EffectSourceTest {
 protected:
  // A device whose pixel shaders stop at `pixelShaderVersion`.
  void UseDevice(uint32_t pixelShaderVersion) {
    // Releases the current device and its Direct3D object before creating one with the new pixel
    // shader version, and the tests compile the effect again after each call.
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
    winsim::DeviceConfig config;
    config.pixelShaderVersion = pixelShaderVersion;
    CreateDevice(config);
  }

  // Looks the pass up by technique name and index and returns its vertex and pixel shader
  // versions; a pass without one of the shaders yields 0 for it.
  static std::pair<DWORD, DWORD> Versions(ID3DXEffect* effect, const char* technique, UINT pass) {
    D3DXPASS_DESC desc{};
    EXPECT_EQ(effect->GetPassDesc(effect->GetPass(technique, pass), &desc), D3D_OK);
    return {D3DXGetShaderVersion(desc.pVertexShaderFunction), D3DXGetShaderVersion(desc.pPixelShaderFunction)};
  }
};

TEST_F(Techniques, PassDescriptionsCarryTheShaderVersions) {
  ID3DXEffect* effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  // The versions use the D3DVS_VERSION and D3DPS_VERSION encoding, 0xFFFE or 0xFFFF above the
  // major and minor bytes, so ps_2_b shows as version 2.1.
  EXPECT_EQ(Versions(effect, "High", 0), std::make_pair(DWORD(0xFFFE0300), DWORD(0xFFFF0300)));
  EXPECT_EQ(Versions(effect, "Medium", 0), std::make_pair(DWORD(0xFFFE0200), DWORD(0xFFFF0200)));
  EXPECT_EQ(Versions(effect, "Extended", 0), std::make_pair(DWORD(0), DWORD(0xFFFF0201)));
  EXPECT_EQ(Versions(effect, "Fixed", 0), std::make_pair(DWORD(0), DWORD(0xFFFF0104)));
  EXPECT_EQ(Versions(effect, "Fixed", 1), std::make_pair(DWORD(0), DWORD(0)));
  D3DXPASS_DESC desc{};
  ASSERT_EQ(effect->GetPassDesc(effect->GetPass("Fixed", 1), &desc), D3D_OK);
  EXPECT_STREQ(desc.Name, "P1");
  EXPECT_EQ(desc.pVertexShaderFunction, nullptr);
  // Pass names are not valid handles, so GetPass is used to reach a pass here.
  EXPECT_EQ(effect->GetPassDesc("P1", &desc), D3DERR_INVALIDCALL) << "passes have no names as handles";
}

TEST_F(Techniques, ValidationFollowsTheDeviceShaderVersions) {
  ID3DXEffect* effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  for (const char* name : {"High", "Medium", "Extended", "Fixed"}) EXPECT_EQ(effect->ValidateTechnique(name), D3D_OK) << name;

  // 0xFFFF0200 is D3DPS_VERSION(2, 0).
  UseDevice(0xFFFF0200);
  effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->ValidateTechnique("High"), E_FAIL);
  EXPECT_EQ(effect->ValidateTechnique("Medium"), D3D_OK);
  EXPECT_EQ(effect->ValidateTechnique("Extended"), E_FAIL) << "ps_2_b needs more than plain ps_2_0 caps";
  EXPECT_EQ(effect->ValidateTechnique("Fixed"), D3D_OK);
  EXPECT_EQ(effect->ValidateTechnique("Nope"), D3DERR_INVALIDCALL);

  // For a null handle, FindNextValidTechnique starts at the first technique and walks in
  // declaration order past invalid ones: High and Extended fail on this device, so it yields
  // Medium, then Fixed, then S_FALSE with a null handle.
  D3DXHANDLE next = nullptr;
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechniqueByName("Medium"));
  ASSERT_EQ(effect->FindNextValidTechnique(next, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechniqueByName("Fixed"));
  EXPECT_EQ(effect->FindNextValidTechnique(next, &next), S_FALSE);
  EXPECT_EQ(next, nullptr);

  UseDevice(0);  // no pixel shaders at all
  effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->ValidateTechnique("Medium"), E_FAIL);
  // Fixed's first pass still has a ps_1_4 asm shader, so it fails as well on a device with no
  // pixel shaders.
  EXPECT_EQ(effect->ValidateTechnique("Fixed"), E_FAIL);
}

// A parameter counts as used when a pass's shaders read it, directly or through other parameters
// and functions: Medium's Stored shader calls Shade, which samples Smp, whose sampler_state names
// Tex; Fixed's asm shader reads c0 rather than Tint, and Extended has no vertex shader to read
// WorldViewProj.
TEST_F(Techniques, AParameterIsUsedWhenAPassReadsIt) {
  ID3DXEffect* effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  struct Use {
    const char* parameter;
    const char* technique;
    BOOL used;
  };
  const Use table[] = {
      {"WorldViewProj", "High", TRUE}, {"Tint", "High", TRUE},      {"Tex", "High", FALSE},
      {"Tex", "Medium", TRUE},         {"Smp", "Medium", TRUE},     {"Tint", "Medium", TRUE},
      {"Stored", "Medium", TRUE},      {"Unused", "Medium", FALSE}, {"WorldViewProj", "Extended", FALSE},
      {"Tint", "Fixed", FALSE},
  };
  for (const Use& u : table) EXPECT_EQ(effect->IsParameterUsed(u.parameter, u.technique), u.used) << u.parameter << " " << u.technique;
  EXPECT_EQ(effect->IsParameterUsed("Nope", "High"), FALSE);
}

TEST_F(Techniques, BeginPassAndEndAreTraced) {
  ID3DXEffect* effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->SetTechnique("Fixed"), D3D_OK);
  // Tracing starts after Compile, so only the Begin, pass and End records are taken, and
  // CommitChanges leaves no record of its own.
  winsim::SetTraceEnabled(true);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  ASSERT_EQ(effect->BeginPass(1), D3D_OK);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(winsim::TakeTrace(), (std::vector<std::string>{"Begin effect#1 technique=Fixed passes=2",
                                                           "BeginPass effect#1 technique=Fixed pass=P1",
                                                           "EndPass effect#1", "End effect#1"}));
  EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL) << "only between Begin and End";
}

TEST_F(Techniques, ALostDeviceEndsThePassInProgress) {
  ID3DXEffect* effect = Compile(kTechniques);
  ASSERT_NE(effect, nullptr);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // OnLostDevice ends the pass in progress, so EndPass is refused; after OnResetDevice, Begin is
  // called again with no End in between and the full cycle works.
  ASSERT_EQ(effect->OnLostDevice(), D3D_OK);
  EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->OnResetDevice(), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
}

// A technique and a pass declared without names report null names in their descriptions and are
// reached by index.
TEST_F(Techniques, UnnamedTechniquesAndPassesHaveNoName) {
  ID3DXEffect* effect = Compile("technique { pass { } }");
  ASSERT_NE(effect, nullptr);
  D3DXTECHNIQUE_DESC technique{};
  ASSERT_EQ(effect->GetTechniqueDesc(effect->GetTechnique(0), &technique), D3D_OK);
  EXPECT_EQ(technique.Name, nullptr);
  D3DXPASS_DESC pass{};
  ASSERT_EQ(effect->GetPassDesc(effect->GetPass(effect->GetTechnique(0), 0), &pass), D3D_OK);
  EXPECT_EQ(pass.Name, nullptr);
  EXPECT_EQ(effect->GetTechniqueByName(""), nullptr);
}

}  // namespace
