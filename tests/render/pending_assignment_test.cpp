// Queued assignment requests: resolving them against the registry and applying them to the
// objects' tables at the frame update, on the main target and on offscreen targets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assignment/EffectTables.h"
#include "assignment/PendingAssignments.h"
#include "render/model_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Object 1 (two subsets) and object 2 are registered with "none" on the main target; object 3
// owns target RT.
class PendingAssignmentTest : public ModelTest {
 protected:
  // Object 1 is created with two subsets, 3 owns the target RT, and 2 is a plain second object.
  void SetUp() override {
    ModelTest::SetUp();
    hero_ = Create(1, Path("Hero.pmd"), ObjectKindModel, 2);
    other_ = Create(2, Path("Other.pmd"));
    owner_ = Create(3, Path("Mirror.pmd"));
    target_ = Declare(*owner_, "RT");
    // The flag is reset last so that the setup's own changes do not count in tests that check
    // Changed().
    Model().SetChanged(false);
  }

  // The main-target requests applied, then the queue emptied as the frame update does.
  void ApplyMain() {
    // Requests are applied first and the queue is cleared afterwards, so a request skipped in this
    // pass does not survive to a later one.
    ApplyPendingMainAssignments(Model(), Registry());
    Model().ClearPendingAssignments();
  }
  void ApplyOffScreen() {
    // Only requests naming target_ are applied. ClearPendingAssignments still empties both queues,
    // main requests included.
    ApplyPendingOffScreenAssignments(Model(), Registry(), *target_);
    Model().ClearPendingAssignments();
  }

  // These are set in SetUp and are null before it runs.
  ModelData* hero_ = nullptr;
  ModelData* other_ = nullptr;
  ModelData* owner_ = nullptr;
  OffScreenTarget* target_ = nullptr;
};

TEST_F(PendingAssignmentTest, RequestsWaitInTheQueueUntilApplied) {
  // The arguments are value, object id and subset, where -1 stands for the whole object.
  Model().AddMainAssignment("a.fx", 1, -1);
  // The arguments are target name, owner id, object id, value and subset.
  Model().AddOffScreenAssignment("RT", 3, 2, "hide", 0);
  ASSERT_EQ(Model().MainAssignments().size(), 1u);
  EXPECT_EQ(Model().MainAssignments()[0].value, "a.fx");
  ASSERT_EQ(Model().OffScreenAssignments().size(), 1u);
  EXPECT_EQ(Model().OffScreenAssignments()[0].targetName, "RT");
  EXPECT_EQ(Text(hero_->mainEffect.get()), "none");
  // Queuing alone changes neither the tables nor the changed flag; only the apply functions do.
  EXPECT_FALSE(Model().Changed());
  Model().ClearPendingAssignments();
  EXPECT_THAT(Model().MainAssignments(), IsEmpty());
  EXPECT_THAT(Model().OffScreenAssignments(), IsEmpty());
}

TEST_F(PendingAssignmentTest, ResolveSkipsUnregisteredObjectsAndSeparatesInherit) {
  Model().AddMainAssignment("a.fx", 1, -1);
  Model().AddMainAssignment("none", 9, -1);
  Model().AddMainAssignment("inherit", 2, 1);
  // "hide" resolves to an entry with a null effect, unlike "inherit", which goes to the separate
  // inherits list.
  Model().AddMainAssignment("hide", 2, 0);
  Model().AddOffScreenAssignment("RT", 3, 1, "b.fx", 0);
  Model().AddOffScreenAssignment("rt", 3, 1, "c.fx", 0);  // names compare exactly
  Model().AddOffScreenAssignment("RT", 1, 1, "d.fx", 0);  // another owner's target
  std::vector<ResolvedEffect> effects;
  std::vector<ResolvedInherit> inherits;

  // A null target selects the main-target requests. Object 9 is not registered and is left out,
  // leaving two effects and one inherit.
  Model().ResolveAssignments(Registry(), nullptr, effects, inherits);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].objectId, 1);
  EXPECT_EQ(Text(effects[0].effect.get()), "a.fx");
  EXPECT_EQ(effects[1].objectId, 2);
  EXPECT_EQ(effects[1].effect, nullptr);
  EXPECT_EQ(effects[1].subset, 0);
  ASSERT_EQ(inherits.size(), 1u);
  EXPECT_EQ(inherits[0].objectId, 2);
  EXPECT_EQ(inherits[0].subset, 1);

  // The output vectors are refilled rather than appended to: effects shrinks from two entries to
  // one. Only the request naming "RT" with owner 3 matches target_.
  Model().ResolveAssignments(Registry(), target_, effects, inherits);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(Text(effects[0].effect.get()), "b.fx");
  EXPECT_THAT(inherits, IsEmpty());
}

// A queue of main-target requests for object 1 and what its tables hold afterwards.
struct MainCase {
  // These are the requests queued in order. The three texts are what GetSubsetEffect returns
  // afterwards for the whole object, subset 0 and subset 1.
  std::vector<MainAssignment> requests;
  const char* main;
  const char* subset0;
  const char* subset1;
};

class MainRequests : public PendingAssignmentTest, public ::testing::WithParamInterface<MainCase> {};

TEST_P(MainRequests, AreAppliedInTheOrderTheyCame) {
  const MainCase& c = GetParam();
  // Subset 1 gets its own entry before the requests, so the cases show whether a request replaces
  // or clears it.
  hero_->subsetEffects[1] = Model().MakeAssignedEffect("old1.fx");
  // The aggregate order is object id, value, subset, so {1, "a.fx", -1} is the whole-object
  // request for object 1.
  for (const MainAssignment& a : c.requests) Model().AddMainAssignment(a.value, a.objectId, a.subset);
  ApplyMain();
  EXPECT_EQ(Text(GetSubsetEffect(*hero_, -1)), c.main);
  EXPECT_EQ(Text(GetSubsetEffect(*hero_, 0)), c.subset0);
  EXPECT_EQ(Text(GetSubsetEffect(*hero_, 1)), c.subset1);
  // Every case expects a change, including inherit for a subset with no effect of its own to
  // clear.
  EXPECT_TRUE(Model().Changed());
}

// Later requests win. a.fx then hide on subset 0 leaves "hide". Inherit for the whole object after
// a.fx on subset 0 clears subset 1's "old1.fx" too, but a.fx after that inherit stays on subset 0.
INSTANTIATE_TEST_SUITE_P(
    Queues, MainRequests,
    ::testing::Values(MainCase{{{1, "a.fx", -1}}, "a.fx", "a.fx", "old1.fx"},
                      MainCase{{{1, "a.fx", -1}, {1, "b.fx", -1}}, "b.fx", "b.fx", "old1.fx"},
                      MainCase{{{1, "a.fx", 0}, {1, "hide", 0}}, "none", "hide", "old1.fx"},
                      MainCase{{{1, "hide", -1}}, "hide", "hide", "old1.fx"},
                      MainCase{{{1, "none", 1}}, "none", "none", "none"},
                      MainCase{{{1, "inherit", 1}}, "none", "none", "none"},
                      MainCase{{{1, "a.fx", 0}, {1, "inherit", -1}}, "none", "none", "none"},
                      MainCase{{{1, "inherit", -1}, {1, "a.fx", 0}}, "none", "a.fx", "none"},
                      MainCase{{{1, "inherit", 1}, {1, "b.fx", 1}}, "none", "none", "b.fx"},
                      MainCase{{{1, "b.fx", 1}, {1, "inherit", 1}}, "none", "none", "none"}));

// Inheriting for the whole object drops every subset entry on the main target and the subset
// entries on RT. RT's whole-object "rt.fx" stays, so subset 0 on RT now reads "rt.fx".
TEST_F(PendingAssignmentTest, InheritForTheWholeObjectAlsoClearsItsOverridesOnOffscreenTargets) {
  SetOffScreenEffect(*hero_, target_, Model().MakeAssignedEffect("rt.fx"), -1);
  SetOffScreenEffect(*hero_, target_, Model().MakeAssignedEffect("rt0.fx"), 0);
  hero_->subsetEffects[0] = Model().MakeAssignedEffect("s0.fx");
  Model().AddMainAssignment("inherit", 1, -1);
  ApplyMain();
  EXPECT_FALSE(HasSubsetEffects(*hero_));
  EXPECT_EQ(Text(GetOffScreenEffect(*hero_, target_, 0)), "rt.fx");
  EXPECT_TRUE(Model().Changed());
}

TEST_F(PendingAssignmentTest, RequestsForUnregisteredObjectsAreDropped) {
  Model().AddMainAssignment("a.fx", 9, -1);
  Model().AddOffScreenAssignment("RT", 3, 9, "a.fx", -1);
  // ApplyMain clears both queues, so the offscreen request is discarded without being applied.
  // Nothing registered changes, so the flag stays false.
  ApplyMain();
  EXPECT_FALSE(Model().Changed());
  EXPECT_THAT(Model().MainAssignments(), IsEmpty());
  EXPECT_THAT(Model().OffScreenAssignments(), IsEmpty());
}

TEST_F(PendingAssignmentTest, RequestsForAnObjectCarryingAPostProcessingEffectAreSkippedAndDropped) {
  hero_->mainEffect->scriptOrder = ScriptOrderPostprocess;
  // The raw pointer is kept to check afterwards that the same effect object is still attached.
  EffectData* post = hero_->mainEffect.get();
  Model().AddMainAssignment("a.fx", 1, -1);
  Model().AddMainAssignment("b.fx", 1, 0);
  Model().AddMainAssignment("inherit", 1, -1);
  Model().AddOffScreenAssignment("RT", 3, 1, "c.fx", -1);
  Model().AddMainAssignment("d.fx", 2, -1);
  ApplyPendingMainAssignments(Model(), Registry());
  ApplyPendingOffScreenAssignments(Model(), Registry(), *target_);
  Model().ClearPendingAssignments();

  EXPECT_EQ(hero_->mainEffect.get(), post);
  EXPECT_FALSE(HasSubsetEffects(*hero_));
  EXPECT_EQ(GetOffScreenEffect(*hero_, target_, -1), nullptr);
  // Skipping object 1 does not stop another object's request in the same queue from being applied.
  EXPECT_EQ(Text(other_->mainEffect.get()), "d.fx");
  // Once the queue is cleared a later frame does not see the skipped requests.
  hero_->mainEffect->scriptOrder = ScriptOrderStandard;
  // With the queue already empty, nothing is applied even though the object no longer carries a
  // post-processing effect.
  ApplyMain();
  EXPECT_EQ(hero_->mainEffect.get(), post);
}

TEST_F(PendingAssignmentTest, RequestsForAPreProcessingCarrierAreSkippedToo) {
  hero_->mainEffect->scriptOrder = ScriptOrderPreprocess;
  Model().AddMainAssignment("a.fx", 1, 0);
  ApplyMain();
  EXPECT_FALSE(HasSubsetEffects(*hero_));
  // The skipped request leaves the changed flag untouched.
  EXPECT_FALSE(Model().Changed());
}

TEST_F(PendingAssignmentTest, ANewMainEffectForATargetOwnerRemovesItsTargetsFromEveryObject) {
  SetOffScreenEffect(*hero_, target_, Model().MakeAssignedEffect("rt.fx"), -1);
  // Giving the owner a new main effect removes RT from the owner and RT's entries from every
  // object.
  Model().AddMainAssignment("C:\\fx\\plain.fx", 3, -1);
  ApplyMain();
  EXPECT_THAT(owner_->ownedOffScreenTargets, IsEmpty());
  EXPECT_THAT(hero_->offScreenEffects, IsEmpty());
}

// Offscreen requests for object 1 on RT (which has "rt.fx" for the whole object and "rt1.fx"
// for subset 1) and what they leave.
struct OffScreenCase {
  // The texts are what GetOffScreenEffect returns on RT for the whole object, subset 0 and subset
  // 1. changed is the expected value of Changed() after the apply.
  std::vector<OffScreenAssignment> requests;
  const char* whole;
  const char* subset0;
  const char* subset1;
  bool changed;
};

class OffScreenRequests : public PendingAssignmentTest, public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(OffScreenRequests, AreAppliedToTheirTargetOnly) {
  const OffScreenCase& c = GetParam();
  // RT starts with a whole-object effect and its own entry for subset 1, so the cases can show
  // which one each request touches.
  SetOffScreenEffect(*hero_, target_, Model().MakeAssignedEffect("rt.fx"), -1);
  SetOffScreenEffect(*hero_, target_, Model().MakeAssignedEffect("rt1.fx"), 1);
  for (const OffScreenAssignment& a : c.requests) {
    Model().AddOffScreenAssignment(a.targetName, a.ownerId, a.objectId, a.value, a.subset);
  }
  ApplyOffScreen();
  EXPECT_EQ(Text(GetOffScreenEffect(*hero_, target_, -1)), c.whole);
  EXPECT_EQ(Text(GetOffScreenEffect(*hero_, target_, 0)), c.subset0);
  EXPECT_EQ(Text(GetOffScreenEffect(*hero_, target_, 1)), c.subset1);
  EXPECT_EQ(Model().Changed(), c.changed);
  EXPECT_EQ(Text(GetSubsetEffect(*hero_, -1)), "none");  // the main target is untouched
}

// Inherit for subset 1 drops "rt1.fx" and counts as a change. Inherit for the whole object finds
// no subset 0 entry to drop, leaves "rt1.fx" and counts as no change. A wrong target name or a
// wrong owner id is ignored.
INSTANTIATE_TEST_SUITE_P(
    Queues, OffScreenRequests,
    ::testing::Values(OffScreenCase{{{3, "RT", 1, "a.fx", -1}}, "a.fx", "a.fx", "rt1.fx", true},
                      OffScreenCase{{{3, "RT", 1, "a.fx", 0}, {3, "RT", 1, "b.fx", 0}}, "rt.fx", "b.fx", "rt1.fx", true},
                      OffScreenCase{{{3, "RT", 1, "hide", -1}}, "hide", "hide", "rt1.fx", true},
                      OffScreenCase{{{3, "RT", 1, "inherit", 1}}, "rt.fx", "rt.fx", "rt.fx", true},
                      OffScreenCase{{{3, "RT", 1, "inherit", -1}}, "rt.fx", "rt.fx", "rt1.fx", false},
                      OffScreenCase{{{3, "Other", 1, "a.fx", -1}}, "rt.fx", "rt.fx", "rt1.fx", false},
                      OffScreenCase{{{2, "RT", 1, "a.fx", -1}}, "rt.fx", "rt.fx", "rt1.fx", false}));

TEST_F(PendingAssignmentTest, ListObjectsCanLeaveOutSceneEffectCarriers) {
  hero_->mainEffect->scriptClass = ScriptClassScene;
  other_->mainEffect->scriptClass = ScriptClassSceneOrObject;
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  // Giving the owner no main effect hides it and moves its targets into dropped; the registry then
  // discards them.
  SetMainEffect(*owner_, nullptr, dropped);  // hidden objects are listed
  Registry().DiscardOffScreenTargets(dropped);
  EXPECT_THAT(EffectAssignmentModel::ListObjects(Registry(), false), ElementsAre(hero_, other_, owner_));
  // With true, objects whose main effect is of the Scene or SceneOrObject class are left out. The
  // hidden owner, carrying no effect, stays.
  EXPECT_THAT(EffectAssignmentModel::ListObjects(Registry(), true), ElementsAre(owner_));
}

TEST_F(PendingAssignmentTest, ListOffScreenTargetsCanKeepOnlyDeclaredOnes) {
  OffScreenTarget* stale = Declare(*owner_, "Stale");
  stale->declaration = nullptr;
  const std::vector<OffScreenTarget*> owned = {target_, stale};
  EXPECT_THAT(EffectAssignmentModel::ListOffScreenTargets(owned, false), ElementsAre(target_, stale));
  // With true, a target whose declaration is null is left out.
  EXPECT_THAT(EffectAssignmentModel::ListOffScreenTargets(owned, true), ElementsAre(target_));
}

}  // namespace
