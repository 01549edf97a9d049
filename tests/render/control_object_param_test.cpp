// ControlObject values: an object's world, its bones, morphs and accessory settings, its shown
// flag, the choice among objects of one name, the offscreen owner, and the defaults of a name
// that matches nothing.
#include <cmath>
#include <string>

#include "render/param_fixture.h"
#include "scene/EffectFrameParamSetter.h"
#include "scene/ParameterDispatch.h"

namespace {

class ControlObjectTest : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    // The host: one model with two bones and a morph, one accessory with its settings.
    simhost::HostObject& model = AddHostObject(simhost::ObjectKind::Model, 11);
    model.scene.bones = {{"center", IdentityBone()}, {"head", HeadBone()}};
    model.scene.morphs = {{"smile", 0.75f}};
    simhost::HostObject& accessory = AddHostObject(simhost::ObjectKind::Accessory, 21);
    accessory.scene.x = 1.5f;
    accessory.scene.y = 2.5f;
    accessory.scene.z = 3.5f;
    accessory.scene.rx = 0.1f;
    accessory.scene.ry = 0.2f;
    accessory.scene.rz = 0.3f;
    accessory.scene.si = 12.0f;
    accessory.scene.tr = 0.8f;

    owner_ = &NewObject(ObjectKindModel, 1, 5, 5);
    model_ = &NewObject(ObjectKindModel, 11, 0, 2);
    model_->items = {{"center", 0}, {"head", 1}, {"smile", -1}};
    accessory_ = &NewObject(ObjectKindAccessory, 21, 0, 3);
    accessory_->world = AccessoryWorld();
    accessory_->items = {{"X", 0}, {"Y", 1}, {"Z", 2}, {"XYZ", 3}, {"Rx", 4},
                         {"Ry", 5}, {"Rz", 6}, {"Rxyz", 7}, {"Si", 8}, {"Tr", 9}};
    index_["girl.pmd"] = {model_};
    index_["stage.x"] = {accessory_};
  }

  static simhost::Matrix IdentityBone() { return simhost::kIdentity; }
  static simhost::Matrix HeadBone() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 15, -1, 1}; }
  // Scaled by 10 (as the host scales accessories), then moved.
  static D3DXMATRIX AccessoryWorld() { return D3DXMATRIX(6, 8, 0, 0, -8, 6, 0, 0, 0, 0, 10, 0, 4, 5, 6, 1); }

  void Apply(EffectData& e, ModelData* offscreenOwner = nullptr) {
    EffectFrameParamSetter setter(Device(), owner_, offscreenOwner, index_);
    ApplyFrameParams(e, setter);
  }

  // One parameter `type p : CONTROLOBJECT` naming `name` and `item` (none when empty).
  EffectData& LoadControl(const std::string& type, const std::string& name, const std::string& item) {
    std::string annotations = "string Name = \"" + name + "\";";
    if (!item.empty()) annotations += " string Item = \"" + item + "\";";
    return LoadParams(type + " p : CONTROLOBJECT < " + annotations + " >;\n");
  }

  // The value of `p` as floats, whatever its type.
  std::vector<float> Value(const EffectData& e, const std::string& type) {
    if (type == "bool") return {Bool(e, "p") ? 1.0f : 0.0f};
    if (type == "float4x4") return Values(Matrix(e, "p"));
    return Floats(e, "p", type == "float" ? 1 : type == "float3" ? 3 : 4);
  }

  ModelData* owner_ = nullptr;
  ModelData* model_ = nullptr;
  ModelData* accessory_ = nullptr;
  ObjectNameIndex index_;
};

struct ControlCase {
  const char* type;
  const char* name;
  const char* item;
  std::vector<float> expected;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.type << " " << c.name << " [" << c.item << "]"; }

const float kScale = 10.0f;  // length of the accessory world's first row: (6, 8, 0)

const ControlCase kCases[] = {
    // Without Item: the world matrix.
    {"float4x4", "stage.x", "", {6, 8, 0, 0, -8, 6, 0, 0, 0, 0, 10, 0, 4, 5, 6, 1}},
    {"float4", "stage.x", "", {4, 5, 6, 1}},
    {"float3", "stage.x", "", {4, 5, 6}},
    {"float", "stage.x", "", {kScale}},
    {"float4x4", "girl.pmd", "", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"float", "girl.pmd", "", {1}},
    // Model items: bones give their world matrix, morphs their weight in the fourth row.
    {"float4x4", "girl.pmd", "head", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 15, -1, 1}},
    {"float4", "girl.pmd", "head", {0.5f, 15, -1, 1}},
    {"float3", "girl.pmd", "head", {0.5f, 15, -1}},
    {"float", "girl.pmd", "head", {1}},
    {"float", "girl.pmd", "smile", {0.75f}},
    {"float4", "girl.pmd", "smile", {0.75f, 0, 0, 1}},
    {"float4x4", "girl.pmd", "smile", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f, 0, 0, 1}},
    // An item the object does not have leaves the identity.
    {"float4x4", "girl.pmd", "tail", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"float", "girl.pmd", "tail", {0}},
    {"float4", "girl.pmd", "tail", {0, 0, 0, 1}},
    {"float", "girl.pmd", "HEAD", {0}},  // items match exactly
    // Accessory settings.
    {"float", "stage.x", "X", {1.5f}},
    {"float", "stage.x", "Y", {2.5f}},
    {"float", "stage.x", "Z", {3.5f}},
    {"float", "stage.x", "Rx", {0.1f}},
    {"float", "stage.x", "Ry", {0.2f}},
    {"float", "stage.x", "Rz", {0.3f}},
    {"float", "stage.x", "Si", {12.0f}},
    {"float", "stage.x", "Tr", {0.8f}},
    {"float3", "stage.x", "XYZ", {1.5f, 2.5f, 3.5f}},
    {"float4", "stage.x", "XYZ", {1.5f, 2.5f, 3.5f, 1}},
    {"float3", "stage.x", "Rxyz", {0.1f, 0.2f, 0.3f}},
    {"float4", "stage.x", "Si", {12.0f, 0, 0, 1}},
    {"float4x4", "stage.x", "Tr", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.8f, 0, 0, 1}},
    // Shown flags.
    {"bool", "stage.x", "", {1}},
    {"bool", "girl.pmd", "head", {1}},
    // Names that match no object: accessory names (.x in any case) are scaled by 10.
    {"bool", "nothing.pmd", "", {0}},
    {"bool", "nothing.x", "", {0}},
    {"float", "nothing.x", "", {10}},
    {"float", "nothing.X", "", {10}},
    {"float", "nothing.pmd", "", {1}},
    {"float", "nothing.x", "Si", {0}},
    {"float", "nothing.pmd", "head", {0}},
    {"float3", "nothing.x", "", {0, 0, 0}},
    {"float4", "nothing.pmd", "", {0, 0, 0, 1}},
    {"float4", "nothing.x", "XYZ", {0, 0, 0, 1}},
    {"float4x4", "nothing.x", "", {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1}},
    {"float4x4", "nothing.pmd", "", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"float4x4", "Stage.x", "", {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1}},  // names match exactly
    {"float", "x", "", {1}},
    {"float", ".x", "", {10}},
    // Without an offscreen target "(OffscreenOwner)" is a model name that matches nothing.
    {"float", "(OffscreenOwner)", "", {1}},
    {"bool", "(OffscreenOwner)", "", {0}},
};

class ControlObjectCaseTest : public ControlObjectTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlObjectCaseTest, ValueByTypeAndItem) {
  const ControlCase& c = GetParam();
  EffectData& e = LoadControl(c.type, c.name, c.item);
  ASSERT_TRUE(e.effect);
  Apply(e);
  const std::vector<float> actual = Value(e, c.type);
  ASSERT_EQ(actual.size(), c.expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], c.expected[i], 1e-5f) << c.type << " " << c.name << " [" << c.item << "] at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ControlObjectCaseTest, ::testing::ValuesIn(kCases));

TEST_F(ControlObjectTest, BoolOfAHiddenObjectIsFalse) {
  accessory_->shown = false;
  EffectData& e = LoadControl("bool", "stage.x", "");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_FALSE(Bool(e, "p"));
  accessory_->shown = true;
  Apply(e);
  EXPECT_TRUE(Bool(e, "p"));
}

TEST_F(ControlObjectTest, HostValuesAreReadAtTheObjectsHostIndex) {
  // A second model before ours in the host's list: ours is at index 1 now.
  TheHost().models.insert(TheHost().models.begin(), std::make_unique<simhost::HostObject>());
  TheHost().models.front()->scene.morphs = {{"smile", 0.125f}};
  model_->hostIndex = 1;
  EffectData& e = LoadControl("float", "girl.pmd", "smile");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_EQ(Floats(e, "p", 1)[0], 0.75f);
}

struct OrderCase {
  int ownerOrder;
  int expectedOrder;  // of the object chosen among orders 2, 4, 6
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << "owner order " << c.ownerOrder; }

class SameNameTest : public ControlObjectTest, public ::testing::WithParamInterface<OrderCase> {};

// Three models from files of one name: the effect follows the last one whose drawing order does
// not exceed its owner's, or the last of them when all come after it.
TEST_P(SameNameTest, FollowsTheLastObjectNotAfterTheOwner) {
  const OrderCase& c = GetParam();
  std::vector<ModelData*> same;
  for (int order : {2, 4, 6}) {
    // Each twin's "smile" weight is its drawing order, so the value tells which one was read.
    simhost::HostObject& host = AddHostObject(simhost::ObjectKind::Model, 100 + order);
    host.scene.morphs = {{"smile", float(order)}};
    ModelData& m = NewObject(ObjectKindModel, 100 + order, int(TheHost().models.size()) - 1, order, "C:\\b\\twin.pmd");
    m.items = {{"smile", -1}};
    same.push_back(&m);
  }
  index_["twin.pmd"] = same;
  owner_->drawingOrder = c.ownerOrder;
  EffectData& e = LoadControl("float", "twin.pmd", "smile");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_EQ(Floats(e, "p", 1)[0], float(c.expectedOrder)) << "owner order " << c.ownerOrder;
}

INSTANTIATE_TEST_SUITE_P(Orders, SameNameTest,
                         ::testing::Values(OrderCase{1, 6}, OrderCase{2, 2}, OrderCase{3, 2}, OrderCase{4, 4},
                                           OrderCase{5, 4}, OrderCase{6, 6}, OrderCase{9, 6}));

TEST_F(ControlObjectTest, OffscreenOwnerNamesTheOwnerOfTheTarget) {
  EffectData& e = LoadParams(
      "float4x4 w : CONTROLOBJECT < string Name = \"(OffscreenOwner)\"; >;\n"
      "float3 xyz : CONTROLOBJECT < string Name = \"(OffscreenOwner)\"; string Item = \"XYZ\"; >;\n"
      "bool shown : CONTROLOBJECT < string Name = \"(OffscreenOwner)\"; >;\n");
  ASSERT_TRUE(e.effect);
  Apply(e, accessory_);
  EXPECT_TRUE(NearMatrix(Matrix(e, "w"), AccessoryWorld()));
  EXPECT_EQ(Floats(e, "xyz", 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_TRUE(Bool(e, "shown"));
}

TEST_F(ControlObjectTest, AnObjectNamedOffscreenOwnerWinsOverTheTargetOwner) {
  ModelData& named = NewObject(ObjectKindModel, 50, 0, 1, "C:\\m\\(OffscreenOwner)");
  named.shown = false;
  index_["(OffscreenOwner)"] = {&named};
  EffectData& e = LoadControl("bool", "(OffscreenOwner)", "");
  ASSERT_TRUE(e.effect);
  Apply(e, accessory_);
  EXPECT_FALSE(Bool(e, "p"));
}

}  // namespace
