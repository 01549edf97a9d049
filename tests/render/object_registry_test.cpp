// ObjectRegistry: objects registered with their default effect, found by id, unregistered with
// every trace of the targets they owned, and destroyed at the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assignment/EffectTables.h"
#include "effect/EffectRegistry.h"
#include "render/model_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ObjectRegistryTest = ModelTest;

// Collects ids in the order Objects() returns them, so ElementsAre checks order as well as
// contents.
std::vector<int> Ids(const ObjectRegistry& registry) {
  std::vector<int> ids;
  for (const auto& object : registry.Objects()) ids.push_back(object->id);
  return ids;
}

// hero's main effect names the Hero.fx file written first, and stage's main effect is "none". An
// id that was never registered (7) is not found.
TEST_F(ObjectRegistryTest, RegisterKeepsCreationOrderMapsTheIdAndSetsChanged) {
  const std::string fx = Write("Hero.fx", kPlainEffect);
  ModelData* hero = Create(5, Path("Hero.pmd"));
  ModelData* stage = Create(2, Path("Stage.x"), ObjectKindAccessory, 3);
  EXPECT_THAT(Ids(Registry()), ElementsAre(5, 2));
  EXPECT_EQ(Registry().Find(5), hero);
  EXPECT_EQ(Registry().Find(2), stage);
  EXPECT_EQ(Registry().Find(7), nullptr);
  EXPECT_EQ(stage->kind, ObjectKindAccessory);
  EXPECT_EQ(stage->subsetCount, 3);
  EXPECT_EQ(Text(hero->mainEffect.get()), fx);
  EXPECT_EQ(Text(stage->mainEffect.get()), "none");
  EXPECT_TRUE(Model().Changed());
}

// Registering id 1 again removes the first object and appends the new one. The order becomes 2, 1,
// not 1, 2, and Find returns the newer object.
TEST_F(ObjectRegistryTest, RegisteringAnIdAgainReplacesTheObject) {
  Create(1, Path("First.pmd"));
  Create(2, Path("Other.pmd"));
  ModelData* second = Create(1, Path("Second.pmd"));
  EXPECT_THAT(Ids(Registry()), ElementsAre(2, 1));
  EXPECT_EQ(Registry().Find(1), second);
  EXPECT_EQ(second->name, "Second.pmd");
}

// Three live effects are added: two main effects and hero's subset effect. After Unregister only
// Other's main effect is left, so the count is one above the start. Changed is cleared first, so
// reading it back as true shows that Unregister set it.
TEST_F(ObjectRegistryTest, UnregisterDestroysTheObjectAndItsEffects) {
  const size_t effectsBefore = LiveEffectDataCount();
  ModelData* hero = Create(1, Path("Hero.pmd"));
  Create(2, Path("Other.pmd"));
  hero->subsetEffects[0] = Model().MakeAssignedEffect("none");
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore + 3);
  Model().SetChanged(false);

  Registry().Unregister(1, Model());

  EXPECT_THAT(Ids(Registry()), ElementsAre(2));
  EXPECT_EQ(Registry().Find(1), nullptr);
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore + 1);
  EXPECT_TRUE(Model().Changed());
}

// An unknown id leaves the list unchanged but still marks the model changed.
TEST_F(ObjectRegistryTest, UnregisteringAnUnknownIdOnlySetsChanged) {
  Create(1, Path("Hero.pmd"));
  Model().SetChanged(false);
  Registry().Unregister(9, Model());
  EXPECT_THAT(Ids(Registry()), ElementsAre(1));
  EXPECT_TRUE(Model().Changed());
}

// The owner declares mirror, and stage declares kept. Unregistering the owner removes hero's
// whole-object and subset-0 assignments for mirror and stage's null assignment, but keeps hero's
// assignment for kept. Three effects go: the owner's main effect and hero's two mirror effects.
TEST_F(ObjectRegistryTest, DeletingATargetOwnerRemovesTheTargetFromEveryOtherObject) {
  ModelData* owner = Create(1, Path("Mirror.pmd"));
  ModelData* hero = Create(2, Path("Hero.pmd"));
  ModelData* stage = Create(3, Path("Stage.x"), ObjectKindAccessory);
  OffScreenTarget* mirror = Declare(*owner, "MirrorRT");
  OffScreenTarget* kept = Declare(*stage, "StageRT");
  SetOffScreenEffect(*hero, mirror, Model().MakeAssignedEffect("none"), -1);
  SetOffScreenEffect(*hero, mirror, Model().MakeAssignedEffect("none"), 0);
  SetOffScreenEffect(*stage, mirror, nullptr, -1);  // hidden there: still an assignment
  SetOffScreenEffect(*hero, kept, Model().MakeAssignedEffect("none"), -1);
  const size_t effectsBefore = LiveEffectDataCount();

  Registry().Unregister(1, Model());

  EXPECT_FALSE(hero->offScreenEffects.count(mirror));
  EXPECT_FALSE(hero->offScreenSubsetEffects.count(mirror));
  EXPECT_FALSE(stage->offScreenEffects.count(mirror));
  EXPECT_NE(GetOffScreenEffect(*hero, kept, -1), nullptr);
  // The owner's main effect and the hero's two effects for the mirror are gone.
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore - 3);
}

// Replacing the owner's main effect hands back both of its targets in declaration order.
// Discarding them returns true because hero used mirror, empties the vector, and leaves hero with
// no subset effects.
TEST_F(ObjectRegistryTest, DiscardedTargetsAreForgottenEverywhereThenDestroyed) {
  ModelData* owner = Create(1, Path("Mirror.pmd"));
  ModelData* hero = Create(2, Path("Hero.pmd"));
  OffScreenTarget* mirror = Declare(*owner, "MirrorRT");
  OffScreenTarget* unused = Declare(*owner, "UnusedRT");
  SetOffScreenEffect(*hero, mirror, Model().MakeAssignedEffect("none"), 1);

  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*owner, Model().MakeAssignedEffect("C:\\fx\\other.fx"), dropped);
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].get(), mirror);
  EXPECT_EQ(dropped[1].get(), unused);

  EXPECT_TRUE(Registry().DiscardOffScreenTargets(dropped));
  EXPECT_THAT(dropped, IsEmpty());
  EXPECT_THAT(hero->offScreenSubsetEffects, IsEmpty());
  EXPECT_FALSE(HasSubsetEffects(*hero));
}

// When no other object assigned an effect for the dropped target, the answer is false, but the
// vector is still emptied.
TEST_F(ObjectRegistryTest, DiscardingTargetsNobodyUsesAnswersFalse) {
  ModelData* owner = Create(1, Path("Mirror.pmd"));
  Create(2, Path("Hero.pmd"));
  Declare(*owner, "MirrorRT");
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*owner, nullptr, dropped);
  EXPECT_FALSE(Registry().DiscardOffScreenTargets(dropped));
  EXPECT_THAT(dropped, IsEmpty());
}

// Clear brings the live effect count back to where it started. After it, AddRef then Release
// returning 1 shows that only the test's ComPtr still holds the materials buffer passed twice to
// Register.
TEST_F(ObjectRegistryTest, ClearDestroysEveryObjectAndEffect) {
  const size_t effectsBefore = LiveEffectDataCount();
  ComPtr<ID3DXBuffer> materials;
  ASSERT_EQ(D3DXCreateBuffer(sizeof(D3DXMATERIAL), materials.ReleaseAndGetAddressOf()), D3D_OK);
  Registry().Register(Device(), 1, Path("Hero.pmd").c_str(), ObjectKindModel, 1, materials.Get(), materials.Get(),
                      Model());
  Create(2, Path("Stage.x"), ObjectKindAccessory);
  Registry().Clear();
  EXPECT_THAT(Registry().Objects(), IsEmpty());
  EXPECT_EQ(Registry().Find(1), nullptr);
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore);
  materials->AddRef();
  EXPECT_EQ(materials->Release(), 1u);
}

}  // namespace
