// The mapping dialog's rows: the default row, the listed objects in drawing order with their
// subset rows when expanded, and the texts of both columns on the main target and on an
// offscreen target, with the grey mark of effect files that did not load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assignment/MappingRows.h"
#include "assignment/mapping_fixture.h"

namespace {

using ::testing::ElementsAre;

class MappingRowsTest : public MappingFileTest {
 protected:
  // The rows as "d" (default), "id" or "id#subset".
  std::vector<std::string> Rows(std::set<int>& expanded) {
    std::vector<std::string> rows;
    for (const MappingRow& row : BuildMappingRows(Registry(), expanded)) {
      rows.push_back(row.isDefault ? "d"
                                   : std::to_string(row.objectId) +
                                         (row.subset >= 0 ? "#" + std::to_string(row.subset) : std::string()));
    }
    return rows;
  }
  std::string Texts(OffScreenTarget* target, const MappingRow& row, bool last = false) {
    const MappingRowText text = RowText(Registry(), Model(), target, row, last);
    return text.object + " | " + text.effect + (text.unloaded ? " | grey" : "");
  }
};

TEST_F(MappingRowsTest, ObjectsComeByDrawingOrderAndOverridesExpandThem) {
  Add(1, Base() + "Hero.pmd", ObjectKindModel, 3, 2);
  ModelData* stage = Add(2, Base() + "Stage.x", ObjectKindAccessory, 1, 3);
  Add(3, Base() + "Girl.pmd", ObjectKindModel, 1);
  MakeCarrier(*Add(4, Base() + "glow.x", ObjectKindAccessory, 2), Base() + "glow.fx");  // not listed
  std::set<int> expanded;
  EXPECT_THAT(Rows(expanded), ElementsAre("d", "2", "3", "1"));
  expanded.insert(1);
  EXPECT_THAT(Rows(expanded), ElementsAre("d", "2", "3", "1", "1#0", "1#1"));
  // A subset override on any target shows the subsets and keeps them expanded.
  OffScreenTarget* target = Declare(*stage, "Shadow");
  SetOffScreenEffect(*stage, target, NewEffect(""), 2);
  EXPECT_THAT(Rows(expanded), ElementsAre("d", "2", "2#0", "2#1", "2#2", "3", "1", "1#0", "1#1"));
  EXPECT_THAT(expanded, ElementsAre(1, 2));
}

TEST_F(MappingRowsTest, TextsOnTheMainTarget) {
  ModelData* hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 1, 2);
  hero->mainEffect = NewEffect(Base() + "fx\\toon.fx");
  hero->subsetEffects[1] = nullptr;
  Model().SetDefaultValue("none");
  EXPECT_EQ(Texts(nullptr, MappingRow{true, 0, -1}), "(default) | (none)");
  Model().SetDefaultValue(Base() + "base.fx");
  EXPECT_EQ(Texts(nullptr, MappingRow{true, 0, -1}), "(default) | base.fx");
  // toon.fx never loaded here: its path is shown grey.
  EXPECT_EQ(Texts(nullptr, MappingRow{false, 1, -1}), "Hero.pmd | fx\\toon.fx | grey");
  EXPECT_EQ(Texts(nullptr, MappingRow{false, 1, 0}), "  |-- subset #0 | fx\\toon.fx | grey");
  EXPECT_EQ(Texts(nullptr, MappingRow{false, 1, 1}, true), "  `-- subset #1 | (hide)");
  hero->mainEffect = NewEffect("");
  EXPECT_EQ(Texts(nullptr, MappingRow{false, 1, -1}), "Hero.pmd | (none)");
  // An object deleted since the rows were built shows nothing of itself.
  EXPECT_EQ(Texts(nullptr, MappingRow{false, 9, -1}), " | ");
}

TEST_F(MappingRowsTest, TextsOnAnOffscreenTarget) {
  ModelData* stage = Add(2, Base() + "Stage.x", ObjectKindAccessory, 1);
  OffScreenTarget* bare = Declare(*stage, "Mirror");
  OffScreenTarget* ruled = Declare(*stage, "Shadow", {{"self", "hide"}, {"*", Base() + "caster.fx"}});
  EXPECT_EQ(Texts(bare, MappingRow{true, 0, -1}), "(default) | *=none;");
  EXPECT_EQ(Texts(ruled, MappingRow{true, 0, -1}), "(default) | self=hide; *=caster.fx; ");
  EXPECT_EQ(Texts(ruled, MappingRow{false, 2, -1}), "Stage.x | (hide)");
  SetOffScreenEffect(*stage, ruled, NewEffect(""), -1);
  EXPECT_EQ(Texts(ruled, MappingRow{false, 2, -1}), "Stage.x | (none)");
  EXPECT_EQ(RowValue(Registry(), Model(), ruled, MappingRow{true, 0, -1}), std::nullopt);
  EXPECT_EQ(RowValue(Registry(), Model(), ruled, MappingRow{false, 2, 0}), "none");
}

TEST_F(MappingRowsTest, TargetsAreFoundByOwnerAndName) {
  ModelData* stage = Add(2, Base() + "Stage.x", ObjectKindAccessory, 1);
  ModelData* hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 1);
  OffScreenTarget* a = Declare(*stage, "Shadow");
  OffScreenTarget* b = Declare(*hero, "Shadow");
  const std::vector<OffScreenTarget*> targets{a, b};
  EXPECT_EQ(FindTarget(targets, TargetKey{1, "Shadow"}), b);
  EXPECT_EQ(FindTarget(targets, TargetKey{2, "Shadow"}), a);
  EXPECT_EQ(FindTarget(targets, TargetKey{2, "shadow"}), nullptr);
  EXPECT_EQ(ShownValue(""), "(hide)");
  EXPECT_EQ(ShownValue("C:\\elsewhere\\x.fx"), "C:\\elsewhere\\x.fx");
}

}  // namespace
