// ModelData: its name, the item table built from the host's lists, the interfaces it holds,
// the per-frame reset and refresh, reloading and device loss of the effects it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "assignment/PathParts.h"
#include "render/model_fixture.h"

namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::Pair;

// Expected path components for each case. fileName joins name and extension, and is "(null)" when
// both are empty.
struct PathCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
  const char* fileName;  // what ModelData is named
};

class PathPartsCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPartsCases, SplitsLikeTheRuntimeLibrary) {
  const PathCase& c = GetParam();
  const PathParts parts = SplitPath(c.path);
  EXPECT_EQ(parts.drive, c.drive);
  EXPECT_EQ(parts.directory, c.directory);
  EXPECT_EQ(parts.name, c.name);
  EXPECT_EQ(parts.extension, c.extension);
  EXPECT_EQ(FileNameOf(c.path), c.fileName);
}

// The cases cover forward slashes, a dot inside a directory, brackets in a name, a drive with no
// directory, a bare extension, a trailing separator and an empty path.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathPartsCases,
    ::testing::Values(PathCase{"C:\\models\\Hero.pmd", "C:", "\\models\\", "Hero", ".pmd", "Hero.pmd"},
                      PathCase{"C:/models/Stage.X", "C:", "/models/", "Stage", ".X", "Stage.X"},
                      PathCase{"D:\\a.b\\noext", "D:", "\\a.b\\", "noext", "", "noext"},
                      PathCase{"Hero[toon.FX].pmd", "", "", "Hero[toon.FX]", ".pmd", "Hero[toon.FX].pmd"},
                      PathCase{"C:name.x", "C:", "", "name", ".x", "name.x"},
                      PathCase{"C:\\models\\.fx", "C:", "\\models\\", "", ".fx", ".fx"},
                      PathCase{"C:\\models\\", "C:", "\\models\\", "", "", "(null)"},
                      PathCase{"", "", "", "", "", "(null)"},
                      // 0x95 0x5C is one double-byte character whose second byte is '\'.
                      PathCase{"C:\\\x95\x5C\\\x95\x5C.pmd", "C:", "\\\x95\x5C\\", "\x95\x5C", ".pmd",
                               "\x95\x5C.pmd"}));

using ModelDataTest = ModelTest;

// The path is kept verbatim. A path ending in a separator, or a null path, gives the name
// "(null)".
TEST_F(ModelDataTest, IsNamedAfterTheFilePartOfItsPath) {
  ModelData named(Device(), 1, "C:\\models\\Hero.pmd", ObjectKindModel, 1, nullptr, nullptr);
  ModelData folder(Device(), 2, "C:\\models\\", ObjectKindAccessory, 1, nullptr, nullptr);
  ModelData none(Device(), 3, nullptr, ObjectKindAccessory, 1, nullptr, nullptr);
  EXPECT_EQ(named.name, "Hero.pmd");
  EXPECT_EQ(named.path, "C:\\models\\Hero.pmd");
  EXPECT_EQ(folder.name, "(null)");
  EXPECT_EQ(none.name, "(null)");
}

// Only model 7's lists are read. Bones center (0), arm (1) and center (2) leave center at 2.
// Morphs smile (0) and arm (1) map to -1 and -2, and arm's -2 replaces its bone index 1.
TEST_F(ModelDataTest, AModelMapsBonesToTheirIndexAndMorphsToMinusIndexMinusOneLaterNamesWinning) {
  AddHostModel(3, {"other"});
  AddHostModel(7, {"center", "arm", "center"}, {"smile", "arm"});
  ModelData model(Device(), 7, "C:\\m.pmd", ObjectKindModel, 1, nullptr, nullptr);
  EXPECT_THAT(model.items, UnorderedElementsAre(Pair("center", 2), Pair("arm", -2), Pair("smile", -1)));
}

// Id 9 is not in the host's list, so no bone or morph names are found.
TEST_F(ModelDataTest, AModelMissingFromTheHostsListHasNoItems) {
  AddHostModel(3, {"center"}, {"smile"});
  ModelData model(Device(), 9, "C:\\m.pmd", ObjectKindModel, 1, nullptr, nullptr);
  EXPECT_THAT(model.items, IsEmpty());
}

// An accessory gets the same ten names, mapped 0 to 9, whatever the host lists hold.
TEST_F(ModelDataTest, AnAccessoryHasItsTenSettings) {
  AddHostModel(5, {"center"});  // an accessory never reads the model list
  ModelData accessory(Device(), 5, "C:\\stage.x", ObjectKindAccessory, 1, nullptr, nullptr);
  const std::unordered_map<std::string, int> expected = {{"X", 0},    {"Y", 1},  {"Z", 2},  {"XYZ", 3},
                                                         {"Rx", 4},   {"Ry", 5}, {"Rz", 6}, {"Rxyz", 7},
                                                         {"Si", 8},   {"Tr", 9}};
  EXPECT_EQ(accessory.items, expected);
}

// The reference count `object` has now.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Each buffer starts with the single reference held by its ComPtr. While the model lives, each
// buffer has 2 references and the device has one more than before.
TEST_F(ModelDataTest, HoldsAReferenceToTheDeviceTheMaterialsAndTheExtraInterfaceForItsLife) {
  ComPtr<ID3DXBuffer> materials, extra;
  // The buffer is sized for two materials to match the subset count of 2 passed below.
  ASSERT_EQ(D3DXCreateBuffer(2 * sizeof(D3DXMATERIAL), materials.ReleaseAndGetAddressOf()), D3D_OK);
  ASSERT_EQ(D3DXCreateBuffer(4, extra.ReleaseAndGetAddressOf()), D3D_OK);
  const ULONG deviceBefore = References(Device());
  {
    ModelData model(Device(), 1, "C:\\m.pmd", ObjectKindModel, 2, materials.Get(), extra.Get());
    EXPECT_EQ(References(materials.Get()), 2u);
    EXPECT_EQ(References(extra.Get()), 2u);
    EXPECT_EQ(References(Device()), deviceBefore + 1);
    EXPECT_EQ(model.materials.Get(), materials.Get());
    EXPECT_EQ(model.subsetCount, 2);
  }
  EXPECT_EQ(References(materials.Get()), 1u);
  EXPECT_EQ(References(extra.Get()), 1u);
  EXPECT_EQ(References(Device()), deviceBefore);
}

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

// Model 1 sits at index 0 of the host's model list, and the accessory sits at index 0 of the
// accessory list. Each object is found in the list matching its kind.
TEST_F(ModelDataTest, RefreshReadsOrderVisibilityAndWorldFromTheHostsLists) {
  AddHostModel(1);
  TheHost().models[0]->scene.order = -4;
  TheHost().models[0]->scene.shown = true;
  auto accessory = std::make_unique<simhost::HostObject>();
  accessory->scene.kind = simhost::ObjectKind::Accessory;
  accessory->scene.id = 2;
  accessory->scene.order = 3;
  accessory->scene.shown = false;
  accessory->scene.world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  TheHost().accessories.push_back(std::move(accessory));

  ModelData model(Device(), 1, "C:\\m.pmd", ObjectKindModel, 1, nullptr, nullptr);
  ModelData stage(Device(), 2, "C:\\s.x", ObjectKindAccessory, 1, nullptr, nullptr);
  // This non-identity value makes the refresh's overwrite of the last record's world visible.
  model.lastRecord.world = Translation(1, 1, 1);
  model.RefreshFromHost(0);
  stage.RefreshFromHost(0);

  EXPECT_EQ(model.hostIndex, 0);
  // The host order -4 comes back as a drawing order of 4.
  EXPECT_EQ(model.drawingOrder, 4);
  EXPECT_TRUE(model.shown);
  EXPECT_EQ(model.world, Identity());
  EXPECT_EQ(model.lastRecord.world, Identity());
  EXPECT_EQ(stage.hostIndex, 0);
  EXPECT_EQ(stage.drawingOrder, 3);
  EXPECT_FALSE(stage.shown);
  EXPECT_EQ(stage.world, Translation(5, 6, 7));
  EXPECT_EQ(stage.lastRecord.world, Translation(5, 6, 7));
}

// The interface fields get a local address cast to pointer types, so that their clearing to null
// is observable.
TEST_F(ModelDataTest, ResetForTheFrameForgetsTheHostStateAndTheLastDraw) {
  ModelData model(Device(), 1, "C:\\m.pmd", ObjectKindAccessory, 1, nullptr, nullptr);
  DrawRecord record;
  model.hostIndex = 2;
  model.shown = true;
  model.drawingOrder = 5;
  model.world = Translation(1, 2, 3);
  model.currentRecord = &record;
  model.lastPassKind = 3;
  DrawRecord& last = model.lastRecord;
  last.subset = 4;
  last.drawType = 5;
  last.passKind = 4;
  last.texture = reinterpret_cast<IDirect3DTexture9*>(&record);
  last.sphereMap = reinterpret_cast<IDirect3DTexture9*>(&record);
  last.sphereMapMode = 2;
  last.toonUsed = last.hostEffectUsed = last.textureUsed = true;
  last.stateBlock = reinterpret_cast<IDirect3DStateBlock9*>(&record);
  last.world = Translation(1, 2, 3);
  last.primitiveCount = 12;  // the draw's arguments are kept

  // After the reset, subset is -1, drawType is 1, passKind is 0 and the world is identity, while
  // primitiveCount keeps 12.
  model.ResetForFrame();

  EXPECT_EQ(model.hostIndex, -1);
  EXPECT_FALSE(model.shown);
  EXPECT_EQ(model.drawingOrder, 0);
  EXPECT_EQ(model.world, Identity());
  EXPECT_EQ(model.currentRecord, nullptr);
  EXPECT_EQ(model.lastPassKind, -1);
  EXPECT_EQ(last.subset, -1);
  EXPECT_EQ(last.drawType, 1);
  EXPECT_EQ(last.passKind, 0);
  EXPECT_EQ(last.texture, nullptr);
  EXPECT_EQ(last.sphereMap, nullptr);
  EXPECT_EQ(last.sphereMapMode, 0);
  EXPECT_FALSE(last.toonUsed || last.hostEffectUsed || last.textureUsed);
  EXPECT_EQ(last.stateBlock, nullptr);
  EXPECT_EQ(last.world, Identity());
  EXPECT_EQ(last.primitiveCount, 12u);
}

// The pass reset clears lastPassKind and the last subset, but leaves the index, visibility and
// order read from the host.
TEST_F(ModelDataTest, ResetForThePassKeepsTheHostState) {
  ModelData model(Device(), 1, "C:\\m.pmd", ObjectKindModel, 1, nullptr, nullptr);
  model.hostIndex = 2;
  model.shown = true;
  model.drawingOrder = 5;
  model.lastPassKind = 2;
  model.lastRecord.subset = 3;
  model.ResetForPass();
  EXPECT_EQ(model.hostIndex, 2);
  EXPECT_TRUE(model.shown);
  EXPECT_EQ(model.drawingOrder, 5);
  EXPECT_EQ(model.lastPassKind, -1);
  EXPECT_EQ(model.lastRecord.subset, -1);
}

// An object holding a loaded effect in every table: main, subset 0, on a target and on its
// subset 1; `effects` lists them.
class HeldEffectsTest : public ModelTest {
 protected:
  // Four effects are loaded from one file into the main, subset, offscreen and offscreen-subset
  // tables. A null entry in subset 1 checks that holes are skipped.
  void SetUp() override {
    ModelTest::SetUp();
    const std::string path = Write("held.fx", kPlainEffect);
    object_ = std::make_unique<ModelData>(Device(), 1, "C:\\m.pmd", ObjectKindModel, 2, nullptr, nullptr);
    target_.name = "RT";
    object_->mainEffect = NewEffect(path);
    object_->subsetEffects[0] = NewEffect(path);
    object_->offScreenEffects[&target_] = NewEffect(path);
    object_->offScreenSubsetEffects[&target_][1] = NewEffect(path);
    object_->subsetEffects[1] = nullptr;  // a hidden subset holds no effect
    effects_ = {object_->mainEffect.get(), object_->subsetEffects[0].get(), object_->offScreenEffects[&target_].get(),
                object_->offScreenSubsetEffects[&target_][1].get()};
    // Update returning 0 is the loaded state that the reload and device-loss tests start from.
    for (EffectData* e : effects_) ASSERT_EQ(Update(*e, 2), 0);
  }
  // The object goes first, so its effects are released while the device still exists.
  void TearDown() override {
    object_.reset();
    ModelTest::TearDown();
  }

  std::unique_ptr<ModelData> object_;
  // The offscreen tables are keyed by this target's address, so the object must not outlive it.
  // TearDown resets the object early for this reason.
  OffScreenTarget target_;
  std::vector<EffectData*> effects_;
};

// The reload request turns every held effect back to not attempted and asks for it to be unloaded.
TEST_F(HeldEffectsTest, RequestReloadMarksEveryEffectTheObjectHolds) {
  for (EffectData* e : effects_) ASSERT_TRUE(e->loadAttempted && !e->unloadRequested);
  object_->RequestReload();
  for (EffectData* e : effects_) {
    EXPECT_FALSE(e->loadAttempted);
    EXPECT_TRUE(e->unloadRequested);
  }
}

// Device loss drops each effect's cache but keeps its effect interface, which is what the restore
// then uses.
TEST_F(HeldEffectsTest, DeviceLossReleasesEveryEffectsShareOfItsCompilationAndResetRestoresThem) {
  for (EffectData* e : effects_) ASSERT_NE(e->cache, nullptr);
  object_->ReleaseDeviceResources();
  for (EffectData* e : effects_) {
    EXPECT_EQ(e->cache, nullptr);
    EXPECT_NE(e->effect, nullptr);
  }
  EXPECT_EQ(object_->RestoreDeviceResources(), S_OK);
}

// The restore keeps going after the first failure. The fourth call's D3DERR_INVALIDCALL replaces
// the first call's E_OUTOFMEMORY as the result.
TEST_F(HeldEffectsTest, ResetAnswersTheLastFailureAfterResettingEveryEffect) {
  object_->ReleaseDeviceResources();
  // The first and the fourth effect fail: the fourth is reached and its failure is the answer.
  winsim::InjectFault("ID3DXEffect::OnResetDevice", 1, E_OUTOFMEMORY);
  winsim::InjectFault("ID3DXEffect::OnResetDevice", 4, D3DERR_INVALIDCALL);
  EXPECT_EQ(object_->RestoreDeviceResources(), D3DERR_INVALIDCALL);
}

}  // namespace
