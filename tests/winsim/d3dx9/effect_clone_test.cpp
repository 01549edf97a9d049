// Copies of parameter values: CloneEffect (a separate object with the same parameters and current
// values, the same pool and its own references to the textures it holds) and parameter blocks.
#include <winsim/d3dx9.h>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

const char kSource[] =
    "float Gain = 1;\n"
    "string Label = \"first\";\n"
    "shared float Common = 3;\n"
    "texture Tex;\n"
    "float4 PS() : COLOR { return Gain; }\n"
    "technique A { pass P { PixelShader = compile ps_2_0 PS(); } }\n"
    "technique B < string Note = \"b\"; > { pass Q { } }\n";

using EffectClone = EffectSourceTest;

TEST_F(EffectClone, CopiesCurrentValuesIntoASeparateEffect) {
  ID3DXEffectPool* pool = NewPool();
  ID3DXEffect* original = Compile(kSource, pool);
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(original->SetFloat("Gain", 5), D3D_OK);
  ASSERT_EQ(original->SetString("Label", "changed"), D3D_OK);
  ASSERT_EQ(original->SetTechnique("B"), D3D_OK);

  ID3DXEffect* clone = nullptr;
  ASSERT_EQ(original->CloneEffect(device, &clone), D3D_OK);
  Keep(clone);
  ASSERT_NE(clone, original);
  float gain = 0;
  ASSERT_EQ(clone->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 5.0f);
  LPCSTR label = nullptr;
  ASSERT_EQ(clone->GetString("Label", &label), D3D_OK);
  EXPECT_STREQ(label, "changed");
  EXPECT_EQ(clone->GetCurrentTechnique(), clone->GetTechniqueByName("B"));
  D3DXHANDLE note = clone->GetAnnotationByName("B", "Note");
  ASSERT_NE(note, nullptr);
  EXPECT_NE(note, original->GetAnnotationByName("B", "Note")) << "handles belong to their effect";

  // From now on each keeps its own values, except the shared ones.
  ASSERT_EQ(clone->SetFloat("Gain", 8), D3D_OK);
  ASSERT_EQ(original->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 5.0f);
  ASSERT_EQ(clone->SetFloat("Common", 4), D3D_OK);
  ASSERT_EQ(original->GetFloat("Common", &gain), D3D_OK);
  EXPECT_EQ(gain, 4.0f);
  ID3DXEffectPool* clonePool = nullptr;
  ASSERT_EQ(clone->GetPool(&clonePool), D3D_OK);
  EXPECT_EQ(clonePool, pool);
  clonePool->Release();
}

TEST_F(EffectClone, TheCloneReferencesTheTexturesItHolds) {
  ID3DXEffect* original = Compile(kSource);
  ASSERT_NE(original, nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(original->SetTexture("Tex", texture), D3D_OK);
  ID3DXEffect* clone = nullptr;
  ASSERT_EQ(original->CloneEffect(device, &clone), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 4u) << "ours, the original's, the clone's and this one";
  texture->Release();
  EXPECT_EQ(clone->Release(), 0u);
  EXPECT_EQ(texture->Release(), 1u);
}

TEST_F(EffectClone, RefusesWithoutDeviceOrWhenNotCloneable) {
  ID3DXEffect* original = Compile(kSource);
  ASSERT_NE(original, nullptr);
  ID3DXEffect* clone = reinterpret_cast<ID3DXEffect*>(1);
  EXPECT_EQ(original->CloneEffect(nullptr, &clone), D3DERR_INVALIDCALL);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(original->CloneEffect(device, nullptr), D3DERR_INVALIDCALL);
  ID3DXEffect* fixed = Compile(kSource, nullptr, D3DXFX_NOT_CLONEABLE);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->CloneEffect(device, &clone), E_FAIL);
  winsim::InjectFault("ID3DXEffect::CloneEffect", 1, E_OUTOFMEMORY);
  EXPECT_EQ(original->CloneEffect(device, &clone), E_OUTOFMEMORY);
  EXPECT_EQ(clone, nullptr);
}

}  // namespace

namespace {

using ParameterBlocks = EffectSourceTest;

TEST_F(ParameterBlocks, ApplyTheValuesSetWhileRecording) {
  ID3DXEffect* effect = Compile("float Gain = 1; float Other = 1; float4 Tint; texture Tex;");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->EndParameterBlock(), nullptr) << "nothing is recording";
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);

  ASSERT_EQ(effect->BeginParameterBlock(), D3D_OK);
  EXPECT_EQ(effect->BeginParameterBlock(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetFloat("Gain", 5), D3D_OK);
  const D3DXVECTOR4 tint(1, 2, 3, 4);
  ASSERT_EQ(effect->SetVector("Tint", &tint), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Tex", texture), D3D_OK);
  D3DXHANDLE block = effect->EndParameterBlock();
  ASSERT_NE(block, nullptr);

  const D3DXVECTOR4 zero(0, 0, 0, 0);
  ASSERT_EQ(effect->SetFloat("Gain", 2), D3D_OK);
  ASSERT_EQ(effect->SetFloat("Other", 2), D3D_OK);
  ASSERT_EQ(effect->SetVector("Tint", &zero), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Tex", nullptr), D3D_OK);
  ASSERT_EQ(effect->ApplyParameterBlock(block), D3D_OK);
  float value = 0;
  ASSERT_EQ(effect->GetFloat("Gain", &value), D3D_OK);
  EXPECT_EQ(value, 5.0f);
  ASSERT_EQ(effect->GetFloat("Other", &value), D3D_OK);
  EXPECT_EQ(value, 2.0f) << "not set while recording";
  D3DXVECTOR4 read;
  ASSERT_EQ(effect->GetVector("Tint", &read), D3D_OK);
  EXPECT_EQ(read, tint);
  EXPECT_EQ(texture->AddRef(), 4u) << "ours, the parameter's, the block's and this one";
  texture->Release();

  ASSERT_EQ(effect->DeleteParameterBlock(block), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 3u);
  texture->Release();
  EXPECT_EQ(effect->ApplyParameterBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->DeleteParameterBlock(block), D3DERR_INVALIDCALL);
  texture->Release();
}

}  // namespace
