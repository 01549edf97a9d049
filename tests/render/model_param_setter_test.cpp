// ModelData as the per-object setter: world and light matrices of the draw, material colours by
// draw type and object kind, light colours, the host's colours and flags, material textures.
#include <cstring>
#include <string>
#include <vector>

#include "render/param_fixture.h"
#include "scene/ParameterDispatch.h"

namespace {

// Builds a D3DCOLORVALUE in r, g, b, a order, so each table below lists a colour's four floats in
// the order the effect returns them.
D3DCOLORVALUE Rgba(float r, float g, float b, float a) { return D3DCOLORVALUE{r, g, b, a}; }

// SetUp gives the device's material, the device's light 0, the frame snapshot's light and subset 1
// of a two-entry materials buffer different colours. Each expected value below therefore shows
// which source the setter read. For example, diffuse 0.1, 0.2, 0.3, 0.4 comes from the device, and
// 0.02, 0.03, 0.04, 0.5 comes from the subset.
class ModelParamTest : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    // Draw types 1 and 3 expect these device values. Power 20 differs from the subset's 0, so the
    // rule that turns power 0 into 0.1 shows up only where the subset or the edge is read.
    deviceMaterial_.Diffuse = Rgba(0.1f, 0.2f, 0.3f, 0.4f);
    deviceMaterial_.Ambient = Rgba(0.5f, 0.6f, 0.7f, 0.8f);
    deviceMaterial_.Emissive = Rgba(0.01f, 0.02f, 0.03f, 0.04f);
    deviceMaterial_.Specular = Rgba(0.9f, 0.8f, 0.7f, 0.6f);
    deviceMaterial_.Power = 20.0f;
    Device()->SetMaterial(&deviceMaterial_);

    // The light table expects these light-0 colours for object and shadow draws, always with alpha
    // 1, although the alphas set here are 0.2, 0.3 and 0.4.
    deviceLight_.Type = D3DLIGHT_DIRECTIONAL;
    deviceLight_.Direction = D3DXVECTOR3(0, -1, 0);
    deviceLight_.Diffuse = Rgba(0.5f, 0.6f, 0.7f, 0.2f);
    deviceLight_.Ambient = Rgba(0.4f, 0.45f, 0.5f, 0.3f);
    deviceLight_.Specular = Rgba(0.25f, 0.35f, 0.45f, 0.4f);
    Device()->SetLight(0, &deviceLight_);

    // The snapshot's light 0 differs from the device's light 0, so edge and other draws, which
    // expect these values, cannot pass by reading the device instead.
    FrameSnapshot& s = CurrentFrameSnapshot();
    s.light0.Diffuse = Rgba(0.8f, 0.7f, 0.6f, 0.5f);
    s.light0.Ambient = Rgba(0.35f, 0.55f, 0.75f, 0.5f);
    s.light0.Specular = Rgba(0.15f, 0.25f, 0.35f, 0.5f);

    // Subset 1 of the materials buffer is the one drawn; its power is 0.
    ASSERT_EQ(D3DXCreateBuffer(2 * sizeof(D3DXMATERIAL), materials_.ReleaseAndGetAddressOf()), D3D_OK);
    // Only entry 1 gets colours, and record_.subset selects it. Subset 2 lies past the two
    // entries, which the black-material test relies on.
    auto* entries = static_cast<D3DXMATERIAL*>(materials_->GetBufferPointer());
    entries[0] = D3DXMATERIAL{};
    entries[1] = D3DXMATERIAL{};
    entries[1].MatD3D.Diffuse = Rgba(0.02f, 0.03f, 0.04f, 0.5f);
    entries[1].MatD3D.Ambient = Rgba(0.3f, 0.2f, 0.1f, 0.9f);
    entries[1].MatD3D.Emissive = Rgba(0.05f, 0.06f, 0.07f, 0.08f);
    entries[1].MatD3D.Specular = Rgba(0.6f, 0.5f, 0.4f, 0.3f);
    // Power 0 here is expected back as 0.1 in every row that takes the subset's material.
    entries[1].MatD3D.Power = 0.0f;

    // The four host colours use different values so each one can be recognised. The edge colour's
    // alpha of 0.14 comes back as the diffuse alpha of the object_ss rows.
    record_.subset = 1;
    record_.hostEdgeColor = D3DXVECTOR4(0.11f, 0.12f, 0.13f, 0.14f);
    record_.hostToonColor = D3DXVECTOR4(0.21f, 0.22f, 0.23f, 0.24f);
    record_.hostSpecularColor = D3DXVECTOR4(0.31f, 0.32f, 0.33f, 0.34f);
    record_.hostDiffuseColor = D3DXVECTOR4(0.41f, 0.42f, 0.43f, 0.44f);
  }
  // The materials buffer is released before the base fixture tears down the rest.
  void TearDown() override {
    materials_.Reset();
    ParamTest::TearDown();
  }

  // Creates a ModelData with id 7, host index 0, drawing order 1 and the fixture's materials
  // buffer, with a .pmd path for models and a .x path otherwise. It attaches record_ as the
  // current draw record, so every object made here reads the same record and the tests change
  // draws by changing record_.
  ModelData& Object(int kind) {
    ModelData& object = NewObject(kind, 7, 0, 1, kind == ObjectKindModel ? "C:\\m\\a.pmd" : "C:\\m\\a.x",
                                  materials_.Get());
    object.currentRecord = &record_;
    return object;
  }
  // passKind always stays one below drawType. For example, Draw(4), the edge draw, sets passKind
  // 3.
  void Draw(int drawType) {
    record_.drawType = drawType;
    record_.passKind = drawType - 1;
  }

  D3DMATERIAL9 deviceMaterial_{};
  D3DLIGHT9 deviceLight_{};
  ComPtr<ID3DXBuffer> materials_;
  DrawRecord record_;
};

// Each case loads its own effect with one declaration, applies the object setter and compares the
// matrix. Sample seeds give matrices that are distinct and invertible, so a wrong source or a
// wrong inverse/transpose bit changes the result.
TEST_F(ModelParamTest, ObjectMatricesFromTheDrawAndTheFrame) {
  record_.world = Sample(1);
  record_.hostWorld = Sample(2);
  record_.hostRotation = Sample(3);
  record_.lightWorldViewProjection = Sample(4);
  FrameSnapshot& s = CurrentFrameSnapshot();
  s.view = Sample(5);
  s.viewProjection = Sample(6);
  s.lightView = Sample(7);
  s.lightProjection = Sample(8);
  s.lightViewProjection = Sample(9);
  const D3DXMATRIX w = Sample(1);

  // WORLD reads record_.world (Sample 1), while matWorld reads hostWorld (Sample 2) and matRotate
  // reads hostRotation (Sample 3). The light's WORLDVIEWPROJECTION is the record's
  // lightWorldViewProjection (Sample 4), not w times the light's view-projection (Sample 9).
  const struct {
    const char* declaration;
    D3DXMATRIX expected;
  } cases[] = {
      {"float4x4 p : WORLD", w},
      {"float4x4 p : WORLDINVERSE", Variant(w, true, false)},
      {"float4x4 p : WORLDTRANSPOSE", Variant(w, false, true)},
      {"float4x4 p : WORLDINVERSETRANSPOSE", Variant(w, true, true)},
      {"float4x4 p : WORLDVIEW", w * Sample(5)},
      {"float4x4 p : WORLDVIEWINVERSETRANSPOSE", Variant(w * Sample(5), true, true)},
      {"float4x4 p : WORLDVIEWPROJECTION", w * Sample(6)},
      {"float4x4 p : WORLDVIEWPROJECTIONINVERSE", Variant(w * Sample(6), true, false)},
      {"float4x4 matWorldViewProj", w * Sample(6)},
      {"float4x4 matWorld", Sample(2)},
      {"float4x4 matRotate", Sample(3)},
      {"float4x4 matLightViewProj", Sample(4)},
      {"float4x4 p : WORLD < string Object = \"Light\"; >", w},
      {"float4x4 p : VIEW < string Object = \"Light\"; >", Sample(7)},
      {"float4x4 p : VIEWINVERSE < string Object = \"Light\"; >", Variant(Sample(7), true, false)},
      {"float4x4 p : PROJECTION < string Object = \"Light\"; >", Sample(8)},
      {"float4x4 p : WORLDVIEW < string Object = \"Light\"; >", w * Sample(7)},
      {"float4x4 p : VIEWPROJECTION < string Object = \"Light\"; >", Sample(9)},
      {"float4x4 p : VIEWPROJECTIONTRANSPOSE < string Object = \"Light\"; >", Variant(Sample(9), false, true)},
      {"float4x4 p : WORLDVIEWPROJECTION < string Object = \"Light\"; >", Sample(4)},
  };
  ModelData& object = Object(ObjectKindModel);
  for (const auto& c : cases) {
    const std::string declaration = c.declaration;
    // Declarations with a semantic name the parameter p. Otherwise the name starts 9 characters
    // in, just after "float4x4 ", so "float4x4 matWorld" gives "matWorld".
    const char* name = declaration.find("float4x4 p") == 0 ? "p" : declaration.c_str() + 9;
    // The appended ";\n" ends the declaration. The fixture keeps each effect loaded until
    // TearDown, so the reference stays valid through the loop.
    EffectData& e = LoadParams(declaration + ";\n");
    ASSERT_TRUE(e.effect) << declaration;
    ApplyObjectParams(e, object);
    EXPECT_TRUE(NearMatrix(Matrix(e, name), c.expected)) << declaration;
  }
}

// ---- material colours ------------------------------------------------------------------------

struct MaterialCase {
  // kind and drawType pick the case; the four colour vectors each hold four components, with power
  // beside them.
  int kind;
  int drawType;
  std::vector<float> diffuse, ambient, emissive, specular;
  float power;
  std::vector<float> edge;  // {9, 9, 9, 9}: not written
};

// Lets gtest name a failing parameter by kind and draw type instead of dumping its bytes.
void PrintTo(const MaterialCase& c, std::ostream* os) { *os << "kind " << c.kind << " draw type " << c.drawType; }

// kUnwritten matches the {9, 9, 9, 9} initialiser of the edge parameter, so expecting it means the
// setter left that parameter alone. kHostEdge repeats record_.hostEdgeColor.
const std::vector<float> kUnwritten{9, 9, 9, 9};
const std::vector<float> kHostEdge{0.11f, 0.12f, 0.13f, 0.14f};

// Draw types as the row comments use them: 1 object, 2 object_ss, 3 shadow, 4 edge, 5 zplot.
// Worked example for an accessory on an object draw: device diffuse 0.1, 0.2, 0.3 becomes 1.0,
// 2.0, 3.0, and alpha 0.4 stays. On a shadow draw the same accessory gets the device values
// unscaled. Every row that takes the subset's material or the edge has power 0.1.
const MaterialCase kMaterialCases[] = {
    // object and shadow draws: the device's material; accessories' diffuse x10 for object only.
    {ObjectKindModel, 1, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.01f, 0.02f, 0.03f, 0.04f},
     {0.9f, 0.8f, 0.7f, 0.6f}, 20.0f, kUnwritten},
    {ObjectKindAccessory, 1, {1.0f, 2.0f, 3.0f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.01f, 0.02f, 0.03f, 0.04f},
     {0.9f, 0.8f, 0.7f, 0.6f}, 20.0f, kUnwritten},
    {ObjectKindModel, 3, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.01f, 0.02f, 0.03f, 0.04f},
     {0.9f, 0.8f, 0.7f, 0.6f}, 20.0f, kUnwritten},
    {ObjectKindAccessory, 3, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}, {0.01f, 0.02f, 0.03f, 0.04f},
     {0.9f, 0.8f, 0.7f, 0.6f}, 20.0f, kUnwritten},
    // edge: black with opaque diffuse and ambient, power 0 as 0.1, and the host's edge colour.
    {ObjectKindModel, 4, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.1f, kHostEdge},
    {ObjectKindAccessory, 4, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.1f, kHostEdge},
    // object_ss: the subset's material, diffuse alpha from the host's edge colour.
    {ObjectKindModel, 2, {0.02f, 0.03f, 0.04f, 0.14f}, {0.3f, 0.2f, 0.1f, 0.9f}, {0.05f, 0.06f, 0.07f, 0.08f},
     {0.6f, 0.5f, 0.4f, 0.3f}, 0.1f, kUnwritten},
    {ObjectKindAccessory, 2, {0.2f, 0.3f, 0.4f, 0.14f}, {0.3f, 0.2f, 0.1f, 0.9f}, {0.05f, 0.06f, 0.07f, 0.08f},
     {0.6f, 0.5f, 0.4f, 0.3f}, 0.1f, kUnwritten},
    // zplot: the subset's material as it is, accessories x10.
    {ObjectKindModel, 5, {0.02f, 0.03f, 0.04f, 0.5f}, {0.3f, 0.2f, 0.1f, 0.9f}, {0.05f, 0.06f, 0.07f, 0.08f},
     {0.6f, 0.5f, 0.4f, 0.3f}, 0.1f, kUnwritten},
    {ObjectKindAccessory, 5, {0.2f, 0.3f, 0.4f, 0.5f}, {0.3f, 0.2f, 0.1f, 0.9f}, {0.05f, 0.06f, 0.07f, 0.08f},
     {0.6f, 0.5f, 0.4f, 0.3f}, 0.1f, kUnwritten},
};

// The size check is an ASSERT so the loop never indexes past the shorter vector. The 1e-6
// tolerance absorbs float rounding in products such as 0.02 x 10.
void ExpectFloats(const std::vector<float>& actual, const std::vector<float>& expected, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << what << " [" << i << "]";
}

class MaterialColorTest : public ModelParamTest, public ::testing::WithParamInterface<MaterialCase> {};

// d3 and p3 are narrower declarations of the same semantics. The setter is expected to fill d3
// with the first three diffuse components and every component of p3 with the power. EMISSIVE and
// SPECULARPOWER carry no Object annotation.
TEST_P(MaterialColorTest, ByDrawTypeAndKind) {
  const MaterialCase& c = GetParam();
  ModelData& object = Object(c.kind);
  Draw(c.drawType);
  EffectData& e = LoadParams(
      "float4 d : DIFFUSE < string Object = \"Geometry\"; >;\n"
      "float4 a : AMBIENT < string Object = \"Geometry\"; >;\n"
      "float4 em : EMISSIVE;\n"
      "float4 s : SPECULAR < string Object = \"Geometry\"; >;\n"
      "float p : SPECULARPOWER;\n"
      "float3 p3 : SPECULARPOWER;\n"
      "float3 d3 : DIFFUSE < string Object = \"Geometry\"; >;\n"
      "float4 edge : EDGECOLOR = {9, 9, 9, 9};\n");
  ASSERT_TRUE(e.effect);
  // Only the material setter runs, so every value checked here comes from ApplyMaterialParams.
  ApplyMaterialParams(e, object);
  const std::string what = "kind " + std::to_string(c.kind) + " draw type " + std::to_string(c.drawType);
  ExpectFloats(Floats(e, "d", 4), c.diffuse, what + " diffuse");
  ExpectFloats(Floats(e, "d3", 3), {c.diffuse[0], c.diffuse[1], c.diffuse[2]}, what + " diffuse3");
  ExpectFloats(Floats(e, "a", 4), c.ambient, what + " ambient");
  ExpectFloats(Floats(e, "em", 4), c.emissive, what + " emissive");
  ExpectFloats(Floats(e, "s", 4), c.specular, what + " specular");
  ExpectFloats(Floats(e, "p", 1), {c.power}, what + " power");
  ExpectFloats(Floats(e, "p3", 3), {c.power, c.power, c.power}, what + " power3");
  ExpectFloats(Floats(e, "edge", 4), c.edge, what + " edge");
}

INSTANTIATE_TEST_SUITE_P(DrawTypes, MaterialColorTest, ::testing::ValuesIn(kMaterialCases));

// Subset 2 is past the end of the two-entry materials buffer. The setter then gives a black
// material: all ambient components are zero, and power 0 still reads as 0.1, as it does for subset
// 1.
TEST_F(ModelParamTest, ASubsetOutsideTheMaterialsGivesABlackMaterial) {
  ModelData& object = Object(ObjectKindModel);
  Draw(2);
  record_.subset = 2;
  EffectData& e = LoadParams("float4 a : AMBIENT < string Object = \"Geometry\"; >; float p : SPECULARPOWER;\n");
  ASSERT_TRUE(e.effect);
  ApplyMaterialParams(e, object);
  EXPECT_EQ(Floats(e, "a", 4), (std::vector<float>{0, 0, 0, 0}));
  // An exact comparison holds because the expected value is the same float literal, 0.1f.
  EXPECT_EQ(Floats(e, "p", 1)[0], 0.1f);
}

// ---- toon colour -----------------------------------------------------------------------------

struct ToonCase {
  int kind;
  int drawType;
  bool hostEffectUsed;
  bool textureBound;
  std::vector<float> expected;
};

void PrintTo(const ToonCase& c, std::ostream* os) {
  *os << "kind " << c.kind << " draw type " << c.drawType << (c.hostEffectUsed ? " host effect" : "")
      << (c.textureBound ? " texture" : "");
}

// kWhite is the expected colour wherever no toon source applies. kHostToon repeats
// record_.hostToonColor.
const std::vector<float> kWhite{1, 1, 1, 1};
const std::vector<float> kHostToon{0.21f, 0.22f, 0.23f, 0.24f};
// kTexel holds the components of the texel written at the bottom-left below, each byte divided by
// 255.
const std::vector<float> kTexel{0x40 / 255.0f, 0x80 / 255.0f, 0xC0 / 255.0f, 0x20 / 255.0f};

// Per the table, the host's toon colour appears only for a model on draw type 2 with the host
// effect used. The stage texel appears only for a model on draw type 1 without the host effect and
// with a texture bound. Every other row expects white.
const ToonCase kToonCases[] = {
    {ObjectKindModel, 2, true, true, kHostToon},
    {ObjectKindModel, 1, true, true, kWhite},
    {ObjectKindAccessory, 2, true, true, kWhite},
    {ObjectKindModel, 1, false, true, kTexel},
    {ObjectKindModel, 1, false, false, kWhite},
    {ObjectKindModel, 2, false, true, kWhite},
    {ObjectKindAccessory, 1, false, true, kWhite},
};

class ToonParamTest : public ModelParamTest, public ::testing::WithParamInterface<ToonCase> {};

// Each run makes a 2x2 texture. Row 0 gets texels 0 and 1, and row 1, found one Pitch further on
// because rows can be padded, gets texels 2 and 3.
TEST_P(ToonParamTest, FromTheHostEffectOrTheStageTexture) {
  const ToonCase& c = GetParam();
  ComPtr<IDirect3DTexture9> texture;
  ASSERT_EQ(Device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf(),
                                    nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  auto* rows = static_cast<BYTE*>(locked.pBits);
  const DWORD texels[4] = {0xFFFFFFFF, 0xFF000000, 0x204080C0, 0xFF102030};  // bottom-left is 0x204080C0
  std::memcpy(rows, &texels[0], 8);
  std::memcpy(rows + locked.Pitch, &texels[2], 8);
  texture->UnlockRect(0);
  if (c.textureBound) Device()->SetTexture(0, texture.Get());

  ModelData& object = Object(c.kind);
  Draw(c.drawType);
  record_.hostEffectUsed = c.hostEffectUsed;
  EffectData& e = LoadParams("float4 toon : TOONCOLOR; float3 toon3 : TOONCOLOR;\n");
  ASSERT_TRUE(e.effect);
  ApplyMaterialParams(e, object);
  ExpectFloats(Floats(e, "toon", 4), c.expected, "toon");
  ExpectFloats(Floats(e, "toon3", 3), {c.expected[0], c.expected[1], c.expected[2]}, "toon3");
  Device()->SetTexture(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, ToonParamTest, ::testing::ValuesIn(kToonCases));

// ---- light colours ---------------------------------------------------------------------------

struct LightCase {
  int kind;
  int drawType;
  std::vector<float> diffuse, ambient, specular;
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << "kind " << c.kind << " draw type " << c.drawType; }

// Accessory object draw diffuse: 0.5, 0.6, 0.7 divided by ten gives 0.05, 0.06, 0.07. The "less
// 0.3" ambient for accessories: 0.35, 0.55, 0.75 becomes 0.05, 0.25, 0.45. Alpha is 1 in every
// row.
const LightCase kLightCases[] = {
    // object and shadow draws: the device's light 0; accessories see a tenth of its diffuse on object draws.
    {ObjectKindModel, 1, {0.5f, 0.6f, 0.7f, 1}, {0.4f, 0.45f, 0.5f, 1}, {0.25f, 0.35f, 0.45f, 1}},
    {ObjectKindAccessory, 1, {0.05f, 0.06f, 0.07f, 1}, {0.4f, 0.45f, 0.5f, 1}, {0.25f, 0.35f, 0.45f, 1}},
    {ObjectKindAccessory, 3, {0.5f, 0.6f, 0.7f, 1}, {0.4f, 0.45f, 0.5f, 1}, {0.25f, 0.35f, 0.45f, 1}},
    // edge: the frame's light.
    {ObjectKindModel, 4, {0.8f, 0.7f, 0.6f, 1}, {0.35f, 0.55f, 0.75f, 1}, {0.15f, 0.25f, 0.35f, 1}},
    {ObjectKindAccessory, 4, {0.8f, 0.7f, 0.6f, 1}, {0.35f, 0.55f, 0.75f, 1}, {0.15f, 0.25f, 0.35f, 1}},
    // other draws: the frame's light; for accessories white diffuse and ambient less 0.3.
    {ObjectKindModel, 2, {0.8f, 0.7f, 0.6f, 1}, {0.35f, 0.55f, 0.75f, 1}, {0.15f, 0.25f, 0.35f, 1}},
    {ObjectKindAccessory, 2, {1, 1, 1, 1}, {0.05f, 0.25f, 0.45f, 1}, {0.15f, 0.25f, 0.35f, 1}},
    {ObjectKindAccessory, 5, {1, 1, 1, 1}, {0.05f, 0.25f, 0.45f, 1}, {0.15f, 0.25f, 0.35f, 1}},
};

class LightColorTest : public ModelParamTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightColorTest, ByDrawTypeAndKind) {
  const LightCase& c = GetParam();
  ModelData& object = Object(c.kind);
  Draw(c.drawType);
  EffectData& e = LoadParams(
      "float4 d : DIFFUSE < string Object = \"Light\"; >;\n"
      "float4 a : AMBIENT < string Object = \"Light\"; >;\n"
      "float4 s : SPECULAR < string Object = \"Light\"; >;\n"
      "float3 d3 : DIFFUSE < string Object = \"Light\"; >;\n");
  ASSERT_TRUE(e.effect);
  // Light colours come from the object setter, unlike the Geometry colours, which come from the
  // material setter.
  ApplyObjectParams(e, object);
  const std::string what = "kind " + std::to_string(c.kind) + " draw type " + std::to_string(c.drawType);
  ExpectFloats(Floats(e, "d", 4), c.diffuse, what + " diffuse");
  ExpectFloats(Floats(e, "d3", 3), {c.diffuse[0], c.diffuse[1], c.diffuse[2]}, what + " diffuse3");
  ExpectFloats(Floats(e, "a", 4), c.ambient, what + " ambient");
  ExpectFloats(Floats(e, "s", 4), c.specular, what + " specular");
}

INSTANTIATE_TEST_SUITE_P(DrawTypes, LightColorTest, ::testing::ValuesIn(kLightCases));

// ---- the host's colours and flags --------------------------------------------------------------

constexpr char kHostColors[] = "float4 EgColor; float4 SpcColor; float4 DifColor;\n";

// With the host effect in use, EgColor, SpcColor and DifColor are the record's host edge, specular
// and diffuse colours passed through unchanged.
TEST_F(ModelParamTest, HostColorsOfTheHostEffectWhenItIsUsed) {
  ModelData& object = Object(ObjectKindModel);
  Draw(1);
  record_.hostEffectUsed = true;
  EffectData& e = LoadParams(kHostColors);
  ASSERT_TRUE(e.effect);
  ApplyMaterialParams(e, object);
  ExpectFloats(Floats(e, "EgColor", 4), kHostEdge, "EgColor");
  ExpectFloats(Floats(e, "SpcColor", 4), {0.31f, 0.32f, 0.33f, 0.34f}, "SpcColor");
  ExpectFloats(Floats(e, "DifColor", 4), {0.41f, 0.42f, 0.43f, 0.44f}, "DifColor");
}

// The loop makes a new object per kind, and both objects share record_. DifColor multiplies light
// by material per channel: red is 0.5 x 0.1 = 0.05, with alpha 1. SpcColor's fourth component
// carries the material power, 20.
TEST_F(ModelParamTest, HostColorsFromTheDeviceMaterialAndLightOtherwise) {
  for (int kind : {ObjectKindModel, ObjectKindAccessory}) {
    ModelData& object = Object(kind);
    Draw(2);
    record_.hostEffectUsed = false;
    EffectData& e = LoadParams(kHostColors);
    ASSERT_TRUE(e.effect);
    ApplyMaterialParams(e, object);
    const D3DMATERIAL9& m = deviceMaterial_;
    const D3DLIGHT9& l = deviceLight_;
    ExpectFloats(Floats(e, "DifColor", 4),
                 {l.Diffuse.r * m.Diffuse.r, l.Diffuse.g * m.Diffuse.g, l.Diffuse.b * m.Diffuse.b, 1.0f}, "DifColor");
    ExpectFloats(Floats(e, "SpcColor", 4),
                 {l.Specular.r * m.Specular.r, l.Specular.g * m.Specular.g, l.Specular.b * m.Specular.b, 20.0f},
                 "SpcColor");
    // Models take the light's ambient on their diffuse colour, accessories on their ambient.
    const D3DCOLORVALUE& a = kind == ObjectKindModel ? m.Diffuse : m.Ambient;
    // Model red: 0.4 x 0.1 + 0.01 = 0.05. Accessory red: 0.4 x 0.5 + 0.01 = 0.21. The fourth
    // component is the material's diffuse alpha, 0.4, for both kinds.
    ExpectFloats(Floats(e, "EgColor", 4),
                 {l.Ambient.r * a.r + m.Emissive.r, l.Ambient.g * a.g + m.Emissive.g, l.Ambient.b * a.b + m.Emissive.b,
                  m.Diffuse.a},
                 "EgColor kind " + std::to_string(kind));
  }
}

// The device material is set again with power 0, and SpcColor's fourth component is expected to
// report 0.1 instead.
TEST_F(ModelParamTest, HostSpecularColorTakesPowerZeroAsATenth) {
  deviceMaterial_.Power = 0.0f;
  Device()->SetMaterial(&deviceMaterial_);
  ModelData& object = Object(ObjectKindModel);
  Draw(1);
  EffectData& e = LoadParams(kHostColors);
  ASSERT_TRUE(e.effect);
  ApplyMaterialParams(e, object);
  EXPECT_EQ(Floats(e, "SpcColor", 4)[3], 0.1f);
}

// prepare changes the shared draw record before the setters run, and expected is the value the
// effect must then hold.
struct FlagCase {
  const char* name;
  void (*prepare)(DrawRecord&);
  bool expected;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name << (c.expected ? " true" : " false"); }

// Each flag appears twice, once for each expected value, so a setter that always writes the same
// value fails one of the pair.
const FlagCase kFlagCases[] = {
    {"spadd", [](DrawRecord& r) { r.sphereMapMode = 2; }, true},
    {"spadd", [](DrawRecord& r) { r.sphereMapMode = 1; }, false},
    {"use_spheremap", [](DrawRecord& r) { r.sphereMapMode = 1; }, true},
    {"use_spheremap", [](DrawRecord& r) { r.sphereMapMode = 0; }, false},
    {"use_texture", [](DrawRecord& r) { r.textureUsed = true; }, true},
    {"use_texture", [](DrawRecord& r) { r.textureUsed = false; }, false},
    {"use_toon", [](DrawRecord& r) { r.toonUsed = true; }, true},
    {"use_toon", [](DrawRecord& r) { r.toonUsed = false; }, false},
    {"transp", [](DrawRecord& r) { r.hostTransparency = TRUE; }, true},
    {"transp", [](DrawRecord& r) { r.hostTransparency = FALSE; }, false},
};

class HostFlagTest : public ModelParamTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(HostFlagTest, FromTheDrawRecord) {
  const FlagCase& c = GetParam();
  ModelData& object = Object(ObjectKindModel);
  c.prepare(record_);
  // The bool starts as the opposite of the expected value, so a setter that writes nothing fails.
  // For example, expected true gives "bool spadd = false;".
  EffectData& e = LoadParams("bool " + std::string(c.name) + " = " + (c.expected ? "false" : "true") + ";\n");
  ASSERT_TRUE(e.effect);
  // Both setters run because the test does not depend on which one writes a given flag.
  ApplyObjectParams(e, object);
  ApplyMaterialParams(e, object);
  EXPECT_EQ(Bool(e, c.name), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Flags, HostFlagTest, ::testing::ValuesIn(kFlagCases));

// Each apply reads the host effect's current parthf through the handle fetched from it, so a later
// SetBool shows up at the next apply. Once the host has no effect, parthf comes back false even
// though the host's value was set back to TRUE.
TEST_F(ModelParamTest, ParthfIsTheHostEffectsCurrentValue) {
  EffectData& host = LoadParams("bool parthf = true;\n");
  ASSERT_TRUE(host.effect);
  TheHost().effect = host.effect.Get();
  // Fetch stores the host effect's parameter handles. The SetBool calls below use the stored
  // parthf handle.
  Plugin().hostEffectParams.Fetch(host.effect.Get());
  ModelData& object = Object(ObjectKindModel);
  EffectData& e = LoadParams("bool parthf;\n");
  ASSERT_TRUE(e.effect);

  ApplyObjectParams(e, object);
  EXPECT_TRUE(Bool(e, "parthf"));
  host.effect->SetBool(Plugin().hostEffectParams.parthf, FALSE);
  ApplyObjectParams(e, object);
  EXPECT_FALSE(Bool(e, "parthf"));
  host.effect->SetBool(Plugin().hostEffectParams.parthf, TRUE);
  TheHost().effect = nullptr;  // the host draws without its effect
  ApplyObjectParams(e, object);
  EXPECT_FALSE(Bool(e, "parthf"));
}

// The record's texture and sphere map are bound to MATERIALTEXTURE and MATERIALSPHEREMAP. Clearing
// the record's texture makes the next apply bind null instead of keeping the old texture.
TEST_F(ModelParamTest, MaterialTexturesAreTheDrawsTextures) {
  ComPtr<IDirect3DTexture9> texture, sphere;
  ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf(),
                                    nullptr),
            D3D_OK);
  ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, sphere.ReleaseAndGetAddressOf(),
                                    nullptr),
            D3D_OK);
  ModelData& object = Object(ObjectKindModel);
  record_.texture = texture.Get();
  record_.sphereMap = sphere.Get();
  EffectData& e = LoadParams("texture tex : MATERIALTEXTURE; texture sph : MATERIALSPHEREMAP;\n");
  ASSERT_TRUE(e.effect);
  ApplyMaterialParams(e, object);
  // GetTexture adds a reference, which is dropped at once. The pointer is only compared, and the
  // ComPtrs above keep both textures alive.
  auto bound = [&](const char* name) {
    IDirect3DBaseTexture9* t = nullptr;
    EXPECT_EQ(e.effect->GetTexture(Handle(e, name), &t), D3D_OK);
    if (t) t->Release();
    return t;
  };
  EXPECT_EQ(bound("tex"), texture.Get());
  EXPECT_EQ(bound("sph"), sphere.Get());
  record_.texture = nullptr;
  ApplyMaterialParams(e, object);
  EXPECT_EQ(bound("tex"), nullptr);
}

// Each parameter starts with a value no setter here would produce: a matrix scaled by 2, {9, 9, 9,
// 9} colours and use_toon true. Without a current record, every one of them must stay as it was.
TEST_F(ModelParamTest, WithoutACurrentRecordNothingIsWritten) {
  ModelData& object = Object(ObjectKindModel);
  object.currentRecord = nullptr;
  EffectData& e = LoadParams(
      "float4x4 w : WORLD = {2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,2};\n"
      "float4 d : DIFFUSE < string Object = \"Geometry\"; > = {9, 9, 9, 9};\n"
      "float4 l : DIFFUSE < string Object = \"Light\"; > = {9, 9, 9, 9};\n"
      "float4 DifColor = {9, 9, 9, 9};\n"
      "bool use_toon = true;\n");
  ASSERT_TRUE(e.effect);
  ApplyObjectParams(e, object);
  ApplyMaterialParams(e, object);
  EXPECT_TRUE(NearMatrix(Matrix(e, "w"), D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2)));
  EXPECT_EQ(Floats(e, "d", 4), kUnwritten);
  EXPECT_EQ(Floats(e, "l", 4), kUnwritten);
  EXPECT_EQ(Floats(e, "DifColor", 4), kUnwritten);
  EXPECT_TRUE(Bool(e, "use_toon"));
}

// The two clock fields get different values, so the check shows GetAnimationTime returns Time2 and
// not Time.
TEST_F(ModelParamTest, AnimationTimeIsTime2) {
  ModelData& object = Object(ObjectKindModel);
  CurrentFrameClock().Time = 3.0f;
  CurrentFrameClock().Time2 = 8.25f;
  EXPECT_EQ(object.GetAnimationTime(), 8.25f);
}

}  // namespace
