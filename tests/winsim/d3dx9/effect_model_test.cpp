// Effects built from the plain model: annotations, arrays, structs, semantics, strings, textures
// and the conversions between bool, int and float.
#include <winsim/d3dx9.h>

#include <cstring>

#include "winsim/d3d9/device_fixture.h"
#include "winsim/d3dx9/effect.h"

namespace model = winsim::d3dx9::model;

namespace {

// Builds a 4-byte scalar parameter from raw bits, so one helper serves int, bool and float; float
// values go through Bits.
model::Parameter Scalar(std::string name, D3DXPARAMETER_TYPE type, DWORD raw) {
  model::Parameter p;
  p.name = std::move(name);
  p.type = type;
  p.value.resize(4);
  std::memcpy(p.value.data(), &raw, 4);
  return p;
}

// Copies the float's bit pattern into a DWORD without converting it, so a float parameter stores
// exactly that value.
DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

model::Effect SampleEffect() {
  model::Effect e;
  model::Parameter target = model::FloatParameter("ClearColor", 4, {1, 0.5f, 0.25f, 1});
  target.semantic = "CONTROLOBJECT";
  target.annotations.push_back(model::StringAnnotation("UIName", "Clear colour"));
  target.annotations.push_back(Scalar("Count", D3DXPT_INT, 3));
  e.parameters.push_back(target);

  // Two elements of three floats: 2 × 3 × 4 = 24 bytes of value, filled with 1 to 6 in order.
  model::Parameter lights = model::FloatParameter("Lights", 3);
  lights.elements = 2;
  lights.value.resize(24);
  const float values[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(lights.value.data(), values, 24);
  e.parameters.push_back(lights);

  // A struct of a float and a bool with no value of its own; the tests read its 8 bytes as the
  // members' values side by side, Power first.
  model::Parameter material;
  material.name = "Material";
  material.parameterClass = D3DXPC_STRUCT;
  material.type = D3DXPT_VOID;
  material.rows = material.columns = 1;
  material.members.push_back(Scalar("Power", D3DXPT_FLOAT, Bits(5.0f)));
  material.members.push_back(Scalar("Lit", D3DXPT_BOOL, TRUE));
  e.parameters.push_back(material);

  model::Parameter texture;
  texture.name = "Tex";
  texture.parameterClass = D3DXPC_OBJECT;
  texture.type = D3DXPT_TEXTURE2D;
  e.parameters.push_back(texture);
  e.parameters.push_back(Scalar("Flag", D3DXPT_BOOL, TRUE));
  e.parameters.push_back(Scalar("Index", D3DXPT_INT, 7));

  // First has two passes and a Script annotation, and Second one pass with an int annotation,
  // giving the technique and pass tests two of each to walk.
  model::Technique first;
  first.name = "First";
  first.annotations.push_back(model::StringAnnotation("Script", "Color=;"));
  first.passes.resize(2);
  first.passes[0].name = "P0";
  first.passes[1].name = "P1";
  e.techniques.push_back(first);
  model::Technique second;
  second.name = "Second";
  second.passes.resize(1);
  second.passes[0].name = "Only";
  second.passes[0].annotations.push_back(Scalar("Loop", D3DXPT_INT, 2));
  e.techniques.push_back(second);
  return e;
}

}  // namespace

// Every test gets a fresh effect built from SampleEffect; TearDown expects its Release to reach 0,
// so a test must give back any reference it takes.
class EffectModelTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(winsim::d3dx9::CreateEffect(device, SampleEffect(), nullptr, &effect), D3D_OK);
  }
  void TearDown() override {
    if (effect) {
      EXPECT_EQ(effect->Release(), 0u);
    }
    DeviceTest::TearDown();
  }
  ID3DXEffect* effect = nullptr;
};

TEST_F(EffectModelTest, AnnotationsOfParametersTechniquesAndPasses) {
  D3DXPARAMETER_DESC desc;
  ASSERT_EQ(effect->GetParameterDesc("ClearColor", &desc), D3D_OK);
  EXPECT_EQ(desc.Annotations, 2u);
  EXPECT_STREQ(desc.Semantic, "CONTROLOBJECT");
  D3DXHANDLE name = effect->GetAnnotationByName("ClearColor", "UIName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(effect->GetAnnotation("ClearColor", 0), name);
  LPCSTR text = nullptr;
  ASSERT_EQ(effect->GetString(name, &text), D3D_OK);
  EXPECT_STREQ(text, "Clear colour");
  ASSERT_EQ(effect->GetParameterDesc(name, &desc), D3D_OK);
  EXPECT_EQ(desc.Type, D3DXPT_STRING);
  EXPECT_EQ(desc.Flags & D3DX_PARAMETER_ANNOTATION, DWORD(D3DX_PARAMETER_ANNOTATION));
  INT count = 0;
  ASSERT_EQ(effect->GetInt(effect->GetAnnotationByName("ClearColor", "Count"), &count), D3D_OK);
  EXPECT_EQ(count, 3);
  // The "name@annotation" path reaches the same handle as the annotation's index: Count is the
  // second annotation.
  EXPECT_EQ(effect->GetParameterByName(nullptr, "ClearColor@Count"), effect->GetAnnotation("ClearColor", 1));

  D3DXHANDLE script = effect->GetAnnotationByName("First", "Script");  // a technique by name
  ASSERT_NE(script, nullptr);
  ASSERT_EQ(effect->GetString(script, &text), D3D_OK);
  EXPECT_STREQ(text, "Color=;");
  D3DXHANDLE only = effect->GetPass("Second", 0);
  ASSERT_EQ(effect->GetInt(effect->GetAnnotationByName(only, "Loop"), &count), D3D_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(effect->GetAnnotationByName("ClearColor", "uiname"), nullptr);  // names are exact
}

TEST_F(EffectModelTest, ArraysStructsAndPaths) {
  D3DXPARAMETER_DESC desc;
  ASSERT_EQ(effect->GetParameterDesc("Lights", &desc), D3D_OK);
  EXPECT_EQ(desc.Elements, 2u);
  EXPECT_EQ(desc.Bytes, 24u);
  D3DXHANDLE second = effect->GetParameterElement("Lights", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(effect->GetParameterByName(nullptr, "Lights[1]"), second);
  EXPECT_EQ(effect->GetParameterElement("Lights", 2), nullptr);
  D3DXVECTOR4 v;
  ASSERT_EQ(effect->GetVector(second, &v), D3D_OK);
  // Element 1 holds floats 4, 5 and 6; a three-float element is read back as a vector with w 0.
  EXPECT_EQ(v, D3DXVECTOR4(4, 5, 6, 0));
  D3DXVECTOR4 both[2];
  ASSERT_EQ(effect->GetVectorArray("Lights", both, 2), D3D_OK);
  EXPECT_EQ(both[0].z, 3.0f);
  // Asking for three vectors from a two-element array is refused rather than cut short.
  EXPECT_EQ(effect->GetVectorArray("Lights", both, 3), D3DERR_INVALIDCALL);

  ASSERT_EQ(effect->GetParameterDesc("Material", &desc), D3D_OK);
  EXPECT_EQ(desc.StructMembers, 2u);
  EXPECT_EQ(desc.Bytes, 8u);
  D3DXHANDLE power = effect->GetParameterByName("Material", "Power");
  EXPECT_EQ(power, effect->GetParameter("Material", 0));
  EXPECT_EQ(power, effect->GetParameterByName(nullptr, "Material.Power"));
  float f = 0;
  ASSERT_EQ(effect->GetFloat(power, &f), D3D_OK);
  EXPECT_EQ(f, 5.0f);
  ASSERT_EQ(effect->SetFloat("Material.Power", 8.0f), D3D_OK);
  float raw[2];
  // Setting the member by path changes the struct's raw bytes, so raw[0] is the new Power.
  ASSERT_EQ(effect->GetValue("Material", raw, sizeof raw), D3D_OK);
  EXPECT_EQ(raw[0], 8.0f);
}

// Semantics match whatever their case, unlike annotation names, which must match exactly.
TEST_F(EffectModelTest, SemanticsMatchWithoutCase) {
  EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "ControlObject"), effect->GetParameterByName(nullptr, "ClearColor"));
  EXPECT_EQ(effect->GetParameterBySemantic(nullptr, "NONE"), nullptr);
}

struct ConversionCase {
  const char* parameter;
  BOOL asBool;
  INT asInt;
  float asFloat;
};

class NumberConversions : public EffectModelTest, public ::testing::WithParamInterface<ConversionCase> {};

// Each scalar is read through all three getters, so every source kind is converted to bool, int
// and float.
TEST_P(NumberConversions, ReadEveryNumericKind) {
  const ConversionCase& c = GetParam();
  BOOL b = -1;
  INT i = -1;
  float f = -1;
  ASSERT_EQ(effect->GetBool(c.parameter, &b), D3D_OK);
  ASSERT_EQ(effect->GetInt(c.parameter, &i), D3D_OK);
  ASSERT_EQ(effect->GetFloat(c.parameter, &f), D3D_OK);
  EXPECT_EQ(b, c.asBool);
  EXPECT_EQ(i, c.asInt);
  EXPECT_EQ(f, c.asFloat);
}

// Any non-zero value reads as TRUE; Flag's TRUE reads as 1 and 1.0, and Power's 5.0 becomes 5 as
// an int.
INSTANTIATE_TEST_SUITE_P(Scalars, NumberConversions,
                         ::testing::Values(ConversionCase{"Flag", TRUE, 1, 1.0f}, ConversionCase{"Index", TRUE, 7, 7.0f},
                                           ConversionCase{"Material.Power", TRUE, 5, 5.0f}));

TEST_F(EffectModelTest, SettersConvertIntoTheParameterType) {
  // Setting 2.75 into an int parameter stores 2, and setting 0 into a bool reads back as FALSE.
  ASSERT_EQ(effect->SetFloat("Index", 2.75f), D3D_OK);
  INT i = 0;
  ASSERT_EQ(effect->GetInt("Index", &i), D3D_OK);
  EXPECT_EQ(i, 2);
  ASSERT_EQ(effect->SetInt("Flag", 0), D3D_OK);
  BOOL b = TRUE;
  ASSERT_EQ(effect->GetBool("Flag", &b), D3D_OK);
  EXPECT_EQ(b, FALSE);
  LPCSTR text = nullptr;
  // A string read from an int and a bool read from a texture have no conversion and are refused.
  EXPECT_EQ(effect->GetString("Index", &text), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->GetBool("Tex", &b), D3DERR_INVALIDCALL);
}

TEST_F(EffectModelTest, TexturesAreReferencedWhileSet) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(effect->SetTexture("Tex", texture), D3D_OK);
  // The effect took a reference, so the test's Release leaves 1, the effect's.
  EXPECT_EQ(texture->Release(), 1u);
  IDirect3DBaseTexture9* read = nullptr;
  // GetTexture adds a reference, given back below.
  ASSERT_EQ(effect->GetTexture("Tex", &read), D3D_OK);
  EXPECT_EQ(read, static_cast<IDirect3DBaseTexture9*>(texture));
  EXPECT_EQ(read->GetType(), D3DRTYPE_TEXTURE);
  read->Release();
  // Only texture parameters accept a texture; Index is an int.
  EXPECT_EQ(effect->SetTexture("Index", texture), D3DERR_INVALIDCALL);
  // Clearing the parameter drops the effect's reference, the last one left.
  ASSERT_EQ(effect->SetTexture("Tex", nullptr), D3D_OK);
}

TEST_F(EffectModelTest, TechniquesBySelectionAndValidation) {
  EXPECT_EQ(effect->SetTechnique("Second"), D3D_OK);
  EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetTechniqueByName("Second"));
  EXPECT_EQ(effect->SetTechnique("Third"), D3DERR_INVALIDCALL);
  D3DXHANDLE next = nullptr;
  // A null start gives the first valid technique; each call then moves one on, and after the last
  // it returns S_FALSE with a null handle.
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechnique(0));
  ASSERT_EQ(effect->FindNextValidTechnique(next, &next), D3D_OK);
  EXPECT_EQ(next, effect->GetTechnique(1));
  EXPECT_EQ(effect->FindNextValidTechnique(next, &next), S_FALSE);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(effect->ValidateTechnique("First"), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->SetTechnique("First"), D3D_OK);
  // Begin reports the selected technique's pass count, two for First.
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  ASSERT_EQ(effect->BeginPass(1), D3D_OK);
  EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);  // one pass at a time
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  // Once the pass has ended a second EndPass has nothing to close and is refused.
  EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->End(), D3D_OK);
}
