// The mapping dialog's edits: keywords, defaults and folded subsets queued as requests, the
// values they replace remembered by object id and target identity, and Cancel queueing the
// earliest of them back, also after the object or the target went away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assignment/MappingEdits.h"
#include "assignment/mapping_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The scene has the hero, id 1, with toon.fx, and the stage, id 2, with an effect of empty path.
// The stage declares the target Shadow, on which the whole hero, subset -1, gets caster.fx.
class MappingEditsTest : public MappingFileTest {
 protected:
  void SetUp() override {
    MappingFileTest::SetUp();
    hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 1, 2);
    stage = Add(2, Base() + "Stage.x", ObjectKindAccessory, 1);
    hero->mainEffect = NewEffect(Base() + "toon.fx");
    stage->mainEffect = NewEffect("");
    shadow = Declare(*stage, "Shadow");
    SetOffScreenEffect(*hero, shadow, NewEffect(Base() + "caster.fx"), -1);
  }

  // The scene's declared targets as the dialog sees them.
  TargetList Targets() {
    // The list is gathered again on each call, and only targets with a declaration are included,
    // so a target declared anew after a load is seen.
    return [this] {
      std::vector<OffScreenTarget*> targets;
      for (const auto& object : Registry().Objects()) {
        for (const auto& target : object->ownedOffScreenTargets) {
          if (target->declaration) targets.push_back(target.get());
        }
      }
      return targets;
    };
  }
  static MappingRow Row(int id, int subset = -1) { return MappingRow{false, id, subset}; }
  static MappingRow DefaultRow() { return MappingRow{true, 0, -1}; }
  MappingSelection Main(std::vector<MappingRow> rows) { return MappingSelection{std::nullopt, std::move(rows)}; }
  // The target is named by its owner's id and its name, not by a pointer, so a target made anew
  // still matches.
  MappingSelection OnShadow(std::vector<MappingRow> rows) {
    return MappingSelection{TargetKey{2, "Shadow"}, std::move(rows)};
  }
  // Each record reads as an optional target name, then "d" for the default row or "id:subset",
  // then "=" and the value replaced.
  std::vector<std::string> Undo(const MappingEdits& edits) {
    std::vector<std::string> records;
    for (const UndoRecord& r : edits.UndoList()) {
      records.push_back((r.target ? r.target->name + " " : std::string()) +
                        (r.row.isDefault ? "d" : std::to_string(r.row.objectId) + ":" + std::to_string(r.row.subset)) +
                        "=" + r.value);
    }
    return records;
  }

  ModelData* hero = nullptr;
  ModelData* stage = nullptr;
  OffScreenTarget* shadow = nullptr;
};

// The replaced values: the hero's toon.fx, the stage's empty-path effect shown as "none", and
// subset 0 with no override of its own shown as "inherit". Requests are queued in row order.
TEST_F(MappingEditsTest, KeywordsAreQueuedAndTheReplacedValuesRemembered) {
  MappingEdits edits(Registry(), Model(), Targets());
  edits.SetKeyword(Main({Row(1), Row(2), Row(1, 0)}), "hide");
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=hide", "2:-1=hide", "1:0=hide"));
  EXPECT_THAT(Undo(edits), ElementsAre("1:-1=" + Base() + "toon.fx", "2:-1=none", "1:0=inherit"));
  // On an offscreen tab the same goes to the target by its owner and name.
  edits.SetKeyword(OnShadow({Row(1), Row(2, 0)}), "none");
  EXPECT_THAT(OffScreenQueue(), ElementsAre("2/Shadow 1:-1=none", "2/Shadow 2:0=none"));
  EXPECT_THAT(Undo(edits).back(), "Shadow 2:0=inherit");
}

// A subset set to the value its object already has is queued as "inherit", not as the path.
TEST_F(MappingEditsTest, ASubsetGivenItsObjectsValueFollowsTheObject) {
  MappingEdits edits(Registry(), Model(), Targets());
  edits.SetKeyword(Main({Row(1, 1)}), Base() + "toon.fx");
  edits.SetKeyword(OnShadow({Row(1, 0)}), Base() + "caster.fx");
  EXPECT_THAT(MainQueue(), ElementsAre("1:1=inherit"));
  EXPECT_THAT(OffScreenQueue(), ElementsAre("2/Shadow 1:0=inherit"));
}

// The default row is ignored on an offscreen tab and neither changes nor marks the model. On the
// main tab it sets the default and marks the model changed, and an empty text restores "none".
// Undo keeps each replaced default, and RevertChanges restores the earliest and empties the undo
// list.
TEST_F(MappingEditsTest, TheDefaultRowChangesTheDefaultValueOnTheMainTargetOnly) {
  MappingEdits edits(Registry(), Model(), Targets());
  Model().SetChanged(false);
  edits.SetKeyword(OnShadow({DefaultRow()}), "hide");
  EXPECT_EQ(Model().DefaultValue(), "none");
  EXPECT_FALSE(Model().Changed());
  edits.SetKeyword(Main({DefaultRow()}), "hide");
  EXPECT_EQ(Model().DefaultValue(), "hide");
  EXPECT_TRUE(Model().Changed());
  edits.SetKeyword(Main({DefaultRow()}), "");
  EXPECT_EQ(Model().DefaultValue(), "none");
  EXPECT_THAT(Undo(edits), ElementsAre("d=none", "d=hide"));
  edits.RevertChanges();
  EXPECT_EQ(Model().DefaultValue(), "none");
  EXPECT_THAT(edits.UndoList(), IsEmpty());
}

// RevertChanges queues the remembered values newest first. The hero's second change, which
// replaced "hide", comes out first, and its first change, which replaced toon.fx, comes out last,
// so applying the queue in order ends at the earliest value.
TEST_F(MappingEditsTest, CancelQueuesTheEarliestValueOfEveryRowLast) {
  MappingEdits edits(Registry(), Model(), Targets());
  edits.SetKeyword(Main({Row(1)}), "hide");
  edits.SetKeyword(Main({Row(2)}), "hide");
  edits.SetKeyword(OnShadow({Row(1)}), "hide");
  // The hero changed twice: the frame would have applied the first change meanwhile.
  Model().ClearPendingAssignments();
  hero->mainEffect = nullptr;
  edits.SetKeyword(Main({Row(1)}), Base() + "other.fx");
  Model().ClearPendingAssignments();
  edits.RevertChanges();
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=hide", "2:-1=none", "1:-1=" + Base() + "toon.fx"));
  EXPECT_THAT(OffScreenQueue(), ElementsAre("2/Shadow 1:-1=" + Base() + "caster.fx"));
}

// Unset the stage's main effect so its old Shadow target is discarded, then declare it anew as the
// frame would. The undo record still finds the target by owner id and name.
TEST_F(MappingEditsTest, CancelStillWorksAfterTheTargetWasMadeAnew) {
  MappingEdits edits(Registry(), Model(), Targets());
  edits.SetKeyword(OnShadow({Row(1)}), "hide");
  // A mapping file load destroys the stage's targets and the frame declares them again.
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*stage, nullptr, dropped);
  Registry().DiscardOffScreenTargets(dropped);
  Declare(*stage, "Shadow");
  Model().ClearPendingAssignments();
  edits.RevertChanges();
  EXPECT_THAT(OffScreenQueue(), ElementsAre("2/Shadow 1:-1=" + Base() + "caster.fx"));
}

// Rows of an unregistered object are skipped. Replacing the stage's main effect discards Shadow,
// so keywords, resets and the common value on it do nothing.
TEST_F(MappingEditsTest, GoneObjectsAndGoneTargetsAreLeftAlone) {
  MappingEdits edits(Registry(), Model(), Targets());
  Registry().Unregister(1, Model());
  edits.SetKeyword(Main({Row(1), Row(2)}), "hide");
  EXPECT_THAT(MainQueue(), ElementsAre("2:-1=hide"));
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  SetMainEffect(*stage, NewEffect(Base() + "plain.fx"), dropped);
  Registry().DiscardOffScreenTargets(dropped);
  edits.SetKeyword(OnShadow({Row(2)}), "hide");
  edits.ResetWithDefault(OnShadow({Row(2)}));
  EXPECT_THAT(OffScreenQueue(), IsEmpty());
  EXPECT_EQ(edits.CommonValue(OnShadow({Row(2)})), "");
}

// With Hero.fx written beside Hero.pmd, the hero's default is that file, while the stage, without
// one, gets "none". The default row queues nothing, and subset 1 follows its object as "inherit".
// The four undo records are three main-tab rows and one Shadow row.
TEST_F(MappingEditsTest, ResetQueuesEachObjectsDefaultAndLetsSubsetsFollow) {
  Write("Hero.fx", "");
  MappingEdits edits(Registry(), Model(), Targets());
  edits.ResetWithDefault(Main({DefaultRow(), Row(1), Row(1, 1), Row(2)}));
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + Base() + "Hero.fx", "1:1=inherit", "2:-1=none"));
  edits.ResetWithDefault(OnShadow({Row(1)}));
  EXPECT_THAT(OffScreenQueue(), ElementsAre("2/Shadow 1:-1=none"));  // no rules: "none"
  EXPECT_EQ(edits.UndoList().size(), 4u);
}

// The hero's subset 1 holds its own override, an effect with an empty path. Folding removes the
// hero from expanded and queues one request for the hero. Undo remembers subsets 0 and 1 on the
// main tab and on Shadow, and the stage row adds nothing.
TEST_F(MappingEditsTest, FoldingRemembersEverySubsetOnEveryTargetAndClearsTheOverrides) {
  MappingEdits edits(Registry(), Model(), Targets());
  hero->subsetEffects[1] = NewEffect("");
  std::set<int> expanded{1};
  edits.FoldSubsets(Main({Row(1), Row(1, 0), Row(2)}), expanded);
  EXPECT_THAT(expanded, IsEmpty());
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=inherit"));
  EXPECT_THAT(Undo(edits), ElementsAre("1:0=inherit", "1:1=none", "Shadow 1:0=inherit", "Shadow 1:1=inherit"));
}

// A value is proposed only when every selected row has it: subset 0 inherits toon.fx and so agrees
// with the hero. "none" proposes nothing, and the default row counts with the model's default
// value.
TEST_F(MappingEditsTest, TheCommonValueIsProposedWhenAllSelectedRowsAgree) {
  MappingEdits edits(Registry(), Model(), Targets());
  EXPECT_EQ(edits.CommonValue(Main({Row(1), Row(1, 0)})), Base() + "toon.fx");
  EXPECT_EQ(edits.CommonValue(Main({Row(1), Row(2)})), "");
  EXPECT_EQ(edits.CommonValue(Main({Row(2)})), "");  // "none" proposes nothing
  Model().SetDefaultValue(Base() + "toon.fx");
  EXPECT_EQ(edits.CommonValue(Main({DefaultRow(), Row(1)})), Base() + "toon.fx");
  EXPECT_EQ(edits.CommonValue(OnShadow({Row(1)})), Base() + "caster.fx");
}

}  // namespace
