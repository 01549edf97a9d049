// The effect tables of one object: lookups with their fall-backs, and replacing, clearing and
// removing effects on the main target and on offscreen targets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assignment/EffectTables.h"
#include "effect/EffectRegistry.h"
#include "render/model_fixture.h"

namespace {

using ::testing::IsEmpty;

// One object with a main effect "main.fx", subset 1 on "sub1.fx", subset 2 hidden, a whole
// object effect "rt.fx" on target A and "rt3.fx" for its subset 3; target B has nothing.
class AssignmentTablesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    object_ = Create(1, Path("Hero.pmd"), ObjectKindModel, 4);
    // No targets are declared yet, so nothing can be dropped here.
    std::vector<std::unique_ptr<OffScreenTarget>> dropped;
    SetMainEffect(*object_, Effect("main.fx"), dropped);
    object_->subsetEffects[1] = Effect("sub1.fx");
    // A null entry is a hidden subset, which Text reports as "hide".
    object_->subsetEffects[2] = nullptr;
    // Subset -1 is the whole-object entry for target A; the entry for subset 3 below overrides it.
    SetOffScreenEffect(*object_, &a_, Effect("rt.fx"), -1);
    SetOffScreenEffect(*object_, &a_, Effect("rt3.fx"), 3);
  }

  std::unique_ptr<EffectData> Effect(const char* name) { return Model().MakeAssignedEffect(name); }

  ModelData* object_ = nullptr;
  // The targets are used only as map keys; b_ gets no entries in SetUp.
  OffScreenTarget a_, b_;
};

struct LookupCase {
  int subset;
  // Expected Text of the lookup on the main target; the field below is for target A.
  const char* main;       // GetSubsetEffect
  const char* onTargetA;  // GetOffScreenEffect
};

class TableLookups : public AssignmentTablesTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(TableLookups, FallBackFromTheSubsetToTheWholeObject) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(Text(GetSubsetEffect(*object_, c.subset)), c.main);
  EXPECT_EQ(Text(GetOffScreenEffect(*object_, &a_, c.subset)), c.onTargetA);
  EXPECT_EQ(GetOffScreenEffect(*object_, &b_, c.subset), nullptr);
}

// Subsets -5 and 0 have no entry, so they fall back to the whole-object effects; subset 2 is
// hidden on the main target but still gets rt.fx on target A, so a main-target override does not
// carry over to offscreen targets.
INSTANTIATE_TEST_SUITE_P(Subsets, TableLookups,
                         ::testing::Values(LookupCase{-1, "main.fx", "rt.fx"}, LookupCase{-5, "main.fx", "rt.fx"},
                                           LookupCase{0, "main.fx", "rt.fx"}, LookupCase{1, "sub1.fx", "rt.fx"},
                                           LookupCase{2, "hide", "rt.fx"}, LookupCase{3, "main.fx", "rt3.fx"}));

// Target b_ has no whole-object entry: subset 2 still finds its override, and subset 1 gets
// nullptr because there is nothing to fall back to.
TEST_F(AssignmentTablesTest, ASubsetOverrideOnATargetWithoutAWholeObjectEntryStillCounts) {
  SetOffScreenEffect(*object_, &b_, Effect("b2.fx"), 2);
  EXPECT_EQ(Text(GetOffScreenEffect(*object_, &b_, 2)), "b2.fx");
  EXPECT_EQ(GetOffScreenEffect(*object_, &b_, 1), nullptr);
}

// Passing the current effect back keeps the same object and drops no target, and the declared
// target keeps its declaration.
TEST_F(AssignmentTablesTest, SettingTheSameMainEffectChangesNothing) {
  EffectData* main = object_->mainEffect.get();
  OffScreenTarget* target = Declare(*object_, "RT");
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*object_, std::unique_ptr<EffectData>(main), dropped);
  EXPECT_EQ(object_->mainEffect.get(), main);
  EXPECT_THAT(dropped, IsEmpty());
  EXPECT_NE(target->declaration, nullptr);
}

// The declared target moves into `dropped` and leaves ownedOffScreenTargets; the live count is
// unchanged because other.fx is created and main.fx destroyed.
TEST_F(AssignmentTablesTest, AnotherMainEffectDropsTheTargetsAndDestroysTheOldEffect) {
  OffScreenTarget* target = Declare(*object_, "RT");
  const size_t effectsBefore = LiveEffectDataCount();
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*object_, Effect("other.fx"), dropped);
  EXPECT_EQ(Text(object_->mainEffect.get()), "other.fx");
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].get(), target);
  EXPECT_THAT(object_->ownedOffScreenTargets, IsEmpty());
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore);
}

// Setting a null main effect hides the object and drops the declared target as well.
TEST_F(AssignmentTablesTest, HidingTheObjectDropsTheTargets) {
  Declare(*object_, "RT");
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*object_, nullptr, dropped);
  EXPECT_EQ(object_->mainEffect, nullptr);
  EXPECT_EQ(dropped.size(), 1u);
}

// A path differing only in case counts as the same file: the target stays owned and is not
// dropped, but its declaration is cleared.
TEST_F(AssignmentTablesTest, TheSameFileInAnyCaseKeepsTheTargetsWithoutTheirOldDeclaration) {
  OffScreenTarget* target = Declare(*object_, "RT");
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*object_, Effect("MAIN.FX"), dropped);
  EXPECT_EQ(Text(object_->mainEffect.get()), "MAIN.FX");
  EXPECT_THAT(dropped, IsEmpty());
  ASSERT_EQ(object_->ownedOffScreenTargets.size(), 1u);
  EXPECT_EQ(object_->ownedOffScreenTargets[0].get(), target);
  EXPECT_EQ(target->declaration, nullptr);
}

// The count falls by 2 for sub1.fx and rt3.fx; the hidden subset 2 holds no effect. Subset 3 on
// target A then falls back to rt.fx.
TEST_F(AssignmentTablesTest, ClearSubsetEffectsEmptiesEveryOverrideAndKeepsTheWholeObjectEffects) {
  const size_t effectsBefore = LiveEffectDataCount();
  ClearSubsetEffects(*object_);
  EXPECT_THAT(object_->subsetEffects, IsEmpty());
  EXPECT_THAT(object_->offScreenSubsetEffects[&a_], IsEmpty());
  EXPECT_FALSE(HasSubsetEffects(*object_));
  EXPECT_EQ(Text(object_->mainEffect.get()), "main.fx");
  EXPECT_EQ(Text(GetOffScreenEffect(*object_, &a_, 3)), "rt.fx");
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore - 2);
}

// new.fx replaces rt.fx (one made, one destroyed), and the null entry for subset 3 destroys
// rt3.fx, so the net change is -1.
TEST_F(AssignmentTablesTest, SetOffScreenEffectReplacesAndDestroysTheOldEffect) {
  const size_t effectsBefore = LiveEffectDataCount();
  SetOffScreenEffect(*object_, &a_, Effect("new.fx"), -1);
  SetOffScreenEffect(*object_, &a_, nullptr, 3);
  EXPECT_EQ(Text(GetOffScreenEffect(*object_, &a_, -1)), "new.fx");
  EXPECT_EQ(Text(GetOffScreenEffect(*object_, &a_, 3)), "hide");
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore - 1);
}

// Both rt.fx and rt3.fx are destroyed, and the subset map for a_ stays as an empty key. Calling it
// for b_, which has nothing, creates no key.
TEST_F(AssignmentTablesTest, RemoveOffScreenEffectsLeavesTheTargetEmpty) {
  const size_t effectsBefore = LiveEffectDataCount();
  RemoveOffScreenEffects(*object_, &a_);
  EXPECT_FALSE(object_->offScreenEffects.count(&a_));
  ASSERT_TRUE(object_->offScreenSubsetEffects.count(&a_));
  EXPECT_THAT(object_->offScreenSubsetEffects[&a_], IsEmpty());
  EXPECT_EQ(GetOffScreenEffect(*object_, &a_, 3), nullptr);
  EXPECT_EQ(LiveEffectDataCount(), effectsBefore - 2);
  RemoveOffScreenEffects(*object_, &b_);  // nothing there: nothing happens
  EXPECT_FALSE(object_->offScreenSubsetEffects.count(&b_));
}

// The override count covers the main target and every offscreen target, and a null (hidden) entry
// counts as an override.
TEST_F(AssignmentTablesTest, HasSubsetEffectsLooksAtEveryTarget) {
  EXPECT_TRUE(HasSubsetEffects(*object_));
  object_->subsetEffects.clear();
  EXPECT_TRUE(HasSubsetEffects(*object_));  // rt3.fx on target A
  RemoveOffScreenEffects(*object_, &a_);
  EXPECT_FALSE(HasSubsetEffects(*object_));
  object_->subsetEffects[0] = nullptr;  // a hidden subset is an override too
  EXPECT_TRUE(HasSubsetEffects(*object_));
}

// The first call finds and removes both keys and returns true; the second finds none and returns
// false.
TEST_F(AssignmentTablesTest, ForgettingATargetRemovesItsKeys) {
  EXPECT_TRUE(ForgetOffScreenTarget(*object_, &a_));
  EXPECT_FALSE(object_->offScreenEffects.count(&a_));
  EXPECT_FALSE(object_->offScreenSubsetEffects.count(&a_));
  EXPECT_FALSE(ForgetOffScreenTarget(*object_, &a_));
}

// main.fx starts with neither order; the check follows scriptOrder, and a null main effect never
// carries a scene effect.
TEST_F(AssignmentTablesTest, AnObjectCarriesASceneEffectWhenItsMainEffectIsPreOrPostProcessing) {
  EXPECT_FALSE(CarriesSceneEffect(*object_));
  object_->mainEffect->scriptOrder = ScriptOrderPostprocess;
  EXPECT_TRUE(CarriesSceneEffect(*object_));
  object_->mainEffect->scriptOrder = ScriptOrderPreprocess;
  EXPECT_TRUE(CarriesSceneEffect(*object_));
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*object_, nullptr, dropped);
  EXPECT_FALSE(CarriesSceneEffect(*object_));
}

}  // namespace
