// Copies of parameter values: CloneEffect (a separate object with the same parameters and current
// values, the same pool and its own references to the textures it holds) and parameter blocks.
#include <winsim/d3dx9.h>

#include <vector>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// Technique A's pixel shader reads Gain, while B has only an annotation and an empty pass. Common
// is declared shared, so effects compiled into the same pool hold one value for it. Tex gives the
// texture test an object parameter to hold a reference.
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
  // A pool is passed so that the later check on the shared Common has a second effect to share it
  // with.
  ID3DXEffectPool* pool = NewPool();
  ID3DXEffect* original = Compile(kSource, pool);
  ASSERT_NE(original, nullptr);
  // All three changes come before cloning, so the clone must copy the current state rather than
  // recompile the source's initial values (Gain = 1, Label = "first", technique A).
  ASSERT_EQ(original->SetFloat("Gain", 5), D3D_OK);
  ASSERT_EQ(original->SetString("Label", "changed"), D3D_OK);
  ASSERT_EQ(original->SetTechnique("B"), D3D_OK);

  ID3DXEffect* clone = nullptr;
  ASSERT_EQ(original->CloneEffect(device, &clone), D3D_OK);
  Keep(clone);
  // CloneEffect must build a new object, not hand back the source with an extra reference.
  ASSERT_NE(clone, original);
  float gain = 0;
  ASSERT_EQ(clone->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 5.0f);
  LPCSTR label = nullptr;
  ASSERT_EQ(clone->GetString("Label", &label), D3D_OK);
  EXPECT_STREQ(label, "changed");
  // The selected technique is part of the copied state: B was chosen on the original, so the clone
  // starts on its own B.
  EXPECT_EQ(clone->GetCurrentTechnique(), clone->GetTechniqueByName("B"));
  D3DXHANDLE note = clone->GetAnnotationByName("B", "Note");
  ASSERT_NE(note, nullptr);
  EXPECT_NE(note, original->GetAnnotationByName("B", "Note")) << "handles belong to their effect";

  // From now on each keeps its own values, except the shared ones.
  ASSERT_EQ(clone->SetFloat("Gain", 8), D3D_OK);
  ASSERT_EQ(original->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 5.0f);
  // Common is shared and both effects sit in one pool, so 4 written through the clone is read back
  // through the original.
  ASSERT_EQ(clone->SetFloat("Common", 4), D3D_OK);
  ASSERT_EQ(original->GetFloat("Common", &gain), D3D_OK);
  EXPECT_EQ(gain, 4.0f);
  ID3DXEffectPool* clonePool = nullptr;
  // GetPool hands back a counted reference, which is why the test releases it after comparing.
  ASSERT_EQ(clone->GetPool(&clonePool), D3D_OK);
  EXPECT_EQ(clonePool, pool);
  clonePool->Release();
}

// Texture count trace: CreateTexture gives 1, the original's parameter makes 2, the clone's copy
// makes 3 and the AddRef below reads 4. Releasing the clone drops to 2, so the last Release
// returns 1, the original's reference.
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
  // This clone is not passed to Keep, so the test releases it itself and expects 0, meaning
  // nothing else holds it.
  EXPECT_EQ(clone->Release(), 0u);
  EXPECT_EQ(texture->Release(), 1u);
}

// A clone shares its source's description (names, annotations, passes, shaders): all of it must
// stay with the clone when the source goes, and values of every shape are the clone's own.
TEST_F(EffectClone, OutlivesItsSourceWithValuesOfEveryShape) {
  // The source covers a struct with an initializer and annotation, an array, a string and
  // annotations on technique and pass, so every kind of value and description has to survive in
  // the clone.
  const std::string source =
      "struct Light { float3 Direction; float Power; };\n"
      "Light Sun < string UIName = \"the sun\"; > = { {0, -1, 0}, 2 };\n"
      "float4 Weights[3] : BLENDWEIGHT;\n"
      "string Label = \"first\";\n"
      "float4 PS() : COLOR { return Weights[0] * Sun.Power; }\n"
      "technique Main < int Order = 7; > { pass Only < string Kind = \"object\"; > { PixelShader = compile ps_2_0 PS(); } }\n";
  ID3DXEffect* original = nullptr;  // not the fixture's: released by the test
  // Created directly rather than through the fixture so the test can destroy the source before
  // reading the clone.
  ASSERT_EQ(D3DXCreateEffect(device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &original,
                             nullptr),
            D3D_OK);
  // Twelve floats fill the three float4 elements of Weights, four per element.
  const float weights[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_EQ(original->SetFloatArray("Weights", weights, 12), D3D_OK);
  ASSERT_EQ(original->SetFloat("Sun.Power", 6), D3D_OK);
  ASSERT_EQ(original->SetString("Label", "a label longer than any short string buffer"), D3D_OK);

  ID3DXEffect* clone = nullptr;
  ASSERT_EQ(original->CloneEffect(device, &clone), D3D_OK);
  Keep(clone);
  // Changing Sun.Power after cloning and then destroying the source shows the clone holds its own
  // value, 6, not a view of the source.
  ASSERT_EQ(original->SetFloat("Sun.Power", 1), D3D_OK);
  // A count of 0 means the source is gone here, so everything read below comes from the clone's
  // own storage.
  ASSERT_EQ(original->Release(), 0u);

  float read[12] = {};
  ASSERT_EQ(clone->GetFloatArray("Weights", read, 12), D3D_OK);
  EXPECT_EQ(std::vector<float>(read, read + 12), std::vector<float>(weights, weights + 12));
  D3DXVECTOR4 element;
  // Element 2 is the third float4, floats 9 to 12 of the array set above.
  ASSERT_EQ(clone->GetVector(clone->GetParameterElement("Weights", 2), &element), D3D_OK);
  EXPECT_EQ(element, D3DXVECTOR4(9, 10, 11, 12));
  float power = 0;
  ASSERT_EQ(clone->GetFloat("Sun.Power", &power), D3D_OK);
  EXPECT_EQ(power, 6.0f) << "the source's value when it was cloned";
  LPCSTR text = nullptr;
  ASSERT_EQ(clone->GetString("Label", &text), D3D_OK);
  EXPECT_STREQ(text, "a label longer than any short string buffer");
  // "Sun@UIName" names the parameter's annotation by path, so the annotation's string must also be
  // the clone's own.
  ASSERT_EQ(clone->GetString("Sun@UIName", &text), D3D_OK);
  EXPECT_STREQ(text, "the sun");

  D3DXPARAMETER_DESC desc{};
  // The semantic is declared BLENDWEIGHT; the lower-case lookup still finds Weights.
  ASSERT_EQ(clone->GetParameterDesc(clone->GetParameterBySemantic(nullptr, "blendweight"), &desc), D3D_OK);
  EXPECT_STREQ(desc.Name, "Weights");
  EXPECT_EQ(desc.Elements, 3u);
  ASSERT_EQ(clone->GetParameterDesc("Sun", &desc), D3D_OK);
  EXPECT_EQ(desc.StructMembers, 2u);
  EXPECT_EQ(desc.Annotations, 1u);
  D3DXHANDLE technique = clone->GetTechniqueByName("Main");
  ASSERT_NE(technique, nullptr);
  INT order = 0;
  ASSERT_EQ(clone->GetInt(clone->GetAnnotationByName(technique, "Order"), &order), D3D_OK);
  EXPECT_EQ(order, 7);
  D3DXPASS_DESC pass{};
  // The pass and its compiled pixel shader function are reached through the clone after the source
  // was released.
  ASSERT_EQ(clone->GetPassDesc(clone->GetPassByName(technique, "Only"), &pass), D3D_OK);
  EXPECT_STREQ(pass.Name, "Only");
  EXPECT_NE(pass.pPixelShaderFunction, nullptr);
  ASSERT_EQ(clone->GetString(clone->GetAnnotation(clone->GetPass(technique, 0), 0), &text), D3D_OK);
  EXPECT_STREQ(text, "object");
  // PS reads Weights, so it counts as used by Main; Label is never read by any shader.
  EXPECT_TRUE(clone->IsParameterUsed("Weights", technique));
  EXPECT_FALSE(clone->IsParameterUsed("Label", technique));

  // A clone of the clone, its source's source gone.
  ID3DXEffect* second = nullptr;
  // Cloning the clone checks that the copy is complete enough to be a source itself, with no link
  // back to the released original.
  ASSERT_EQ(clone->CloneEffect(device, &second), D3D_OK);
  Keep(second);
  ASSERT_EQ(second->GetFloat("Sun.Power", &power), D3D_OK);
  EXPECT_EQ(power, 6.0f);
}

// Handles are tied to the effect that gave them out; each call below passes one of the original's
// handles to the clone and must be refused.
TEST_F(EffectClone, TakesNoHandleOfItsSource) {
  ID3DXEffect* original = Compile(kSource);
  ASSERT_NE(original, nullptr);
  ID3DXEffect* clone = nullptr;
  ASSERT_EQ(original->CloneEffect(device, &clone), D3D_OK);
  Keep(clone);
  const D3DXHANDLE gain = original->GetParameterByName(nullptr, "Gain");
  const D3DXHANDLE technique = original->GetTechniqueByName("B");
  const D3DXHANDLE pass = original->GetPass(technique, 0);
  const D3DXHANDLE note = original->GetAnnotationByName(technique, "Note");
  ASSERT_TRUE(gain && technique && pass && note);
  float value = 0;
  EXPECT_EQ(clone->SetFloat(gain, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(clone->GetFloat(gain, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(clone->SetTechnique(technique), D3DERR_INVALIDCALL);
  D3DXPASS_DESC passDesc{};
  EXPECT_EQ(clone->GetPassDesc(pass, &passDesc), D3DERR_INVALIDCALL);
  EXPECT_EQ(clone->GetAnnotation(technique, 0), nullptr);
  LPCSTR text = nullptr;
  EXPECT_EQ(clone->GetString(note, &text), D3DERR_INVALIDCALL);
  // The clone refused the SetFloat above, so the original keeps Gain's initial 1.
  ASSERT_EQ(original->GetFloat(gain, &value), D3D_OK);
  EXPECT_EQ(value, 1.0f) << "the source's value, untouched";
}

TEST_F(EffectClone, RefusesWithoutDeviceOrWhenNotCloneable) {
  ID3DXEffect* original = Compile(kSource);
  ASSERT_NE(original, nullptr);
  // A non-null sentinel shows that a failed call clears the out-pointer instead of leaving it
  // untouched.
  ID3DXEffect* clone = reinterpret_cast<ID3DXEffect*>(1);
  EXPECT_EQ(original->CloneEffect(nullptr, &clone), D3DERR_INVALIDCALL);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(original->CloneEffect(device, nullptr), D3DERR_INVALIDCALL);
  // An effect created with D3DXFX_NOT_CLONEABLE refuses with E_FAIL, unlike the argument errors
  // above, which give D3DERR_INVALIDCALL.
  ID3DXEffect* fixed = Compile(kSource, nullptr, D3DXFX_NOT_CLONEABLE);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->CloneEffect(device, &clone), E_FAIL);
  // Arms the fault hook on CloneEffect so the next call reports E_OUTOFMEMORY, and the out-pointer
  // must come back null.
  winsim::InjectFault("ID3DXEffect::CloneEffect", 1, E_OUTOFMEMORY);
  EXPECT_EQ(original->CloneEffect(device, &clone), E_OUTOFMEMORY);
  EXPECT_EQ(clone, nullptr);
}

}  // namespace

namespace {

using ParameterBlocks = EffectSourceTest;

// A parameter block records only the parameters set between Begin and End and writes those values
// back when applied.
TEST_F(ParameterBlocks, ApplyTheValuesSetWhileRecording) {
  ID3DXEffect* effect = Compile("float Gain = 1; float Other = 1; float4 Tint; texture Tex;");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->EndParameterBlock(), nullptr) << "nothing is recording";
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);

  ASSERT_EQ(effect->BeginParameterBlock(), D3D_OK);
  // Recording does not nest: a second Begin while one is open is refused.
  EXPECT_EQ(effect->BeginParameterBlock(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetFloat("Gain", 5), D3D_OK);
  const D3DXVECTOR4 tint(1, 2, 3, 4);
  ASSERT_EQ(effect->SetVector("Tint", &tint), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Tex", texture), D3D_OK);
  D3DXHANDLE block = effect->EndParameterBlock();
  ASSERT_NE(block, nullptr);

  const D3DXVECTOR4 zero(0, 0, 0, 0);
  // Every recorded parameter is overwritten, Tex even cleared, and Other is set for the first
  // time, so the apply below has something to restore.
  ASSERT_EQ(effect->SetFloat("Gain", 2), D3D_OK);
  ASSERT_EQ(effect->SetFloat("Other", 2), D3D_OK);
  ASSERT_EQ(effect->SetVector("Tint", &zero), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Tex", nullptr), D3D_OK);
  ASSERT_EQ(effect->ApplyParameterBlock(block), D3D_OK);
  float value = 0;
  ASSERT_EQ(effect->GetFloat("Gain", &value), D3D_OK);
  EXPECT_EQ(value, 5.0f);
  ASSERT_EQ(effect->GetFloat("Other", &value), D3D_OK);
  // Other was never set while recording, so applying the block leaves the 2 written after it.
  EXPECT_EQ(value, 2.0f) << "not set while recording";
  D3DXVECTOR4 read;
  ASSERT_EQ(effect->GetVector("Tint", &read), D3D_OK);
  EXPECT_EQ(read, tint);
  // The apply set Tex again, so the parameter holds a reference once more next to the block's own.
  EXPECT_EQ(texture->AddRef(), 4u) << "ours, the parameter's, the block's and this one";
  texture->Release();

  ASSERT_EQ(effect->DeleteParameterBlock(block), D3D_OK);
  // Deleting the block releases its reference, leaving the test's and the parameter's plus this
  // AddRef.
  EXPECT_EQ(texture->AddRef(), 3u);
  texture->Release();
  // Once deleted, the handle is unknown to the effect for both apply and delete.
  EXPECT_EQ(effect->ApplyParameterBlock(block), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->DeleteParameterBlock(block), D3DERR_INVALIDCALL);
  // Drops the reference from CreateTexture; the parameter's is left.
  texture->Release();
}

}  // namespace
