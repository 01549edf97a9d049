// The effect mapping dialog in a running scene, used as a user uses it: opened from the host
// menu in either language, its tabs, rows, buttons and menus as they show, the selection and
// its commands, edits taken back with Cancel or kept with Apply, subsets, the popup menu, the
// keyboard, and the dialog kept right while frames, deletions and language switches happen.
#include <gmock/gmock.h>

#include "scene/mapping_dialog_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MappingDialogTest : public MappingDialogSceneTest {};

TEST_F(MappingDialogTest, OpensWithTheScenesObjectsInDrawingOrderAndItsTargetsAsTabs) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_THAT(Show(),
              ElementsAre("caption Map Effect File", "tabs [Main] ShadowRT MirrorRT", "static Main Render Target",
                          "row 0 (default) | (none) | -", "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -",
                          "row 2 Mirror.x | " + Shown("Mirror.fx") + " | -", "row 3 Girl.pmd | (none) | -",
                          "row 4 Caster.pmd | " + Shown("Caster.fx") + " | -",
                          "buttons Set Effect(disabled), Remove Effect(disabled), Hide(disabled), OK, Cancel, "
                          "Apply(disabled)",
                          "menu File(&F): Open(&O) Save(&S) | Close(&C)",
                          "menu Edit(&E): Set Effect File(&F)[grayed] Remove Effect(&N)[grayed] Hide(&H)[grayed] "
                          "Reset with default(&R)[grayed] | Subset-Extract(&E)[grayed]"));
  // A second "Effect Mapping" only gives the open dialog the focus.
  const size_t windows = winsim::LiveWindowCount();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_EQ(winsim::LiveWindowCount(), windows);
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, OpensInJapaneseWhenTheHostRunsInJapanese) {
  StartScene("japanese");
  Step(R"({"mappingDialog": "open"})");
  const std::vector<std::string> lines = Show();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], U8(u8"caption エフェクトファイル割り当て"));
  EXPECT_EQ(lines[2], "static Main Render Target");
  EXPECT_EQ(Line("buttons"), U8(u8"buttons ファイル選択(disabled), 解除(disabled), 非表示(disabled), OK, キャンセル, "
                                u8"更新(disabled)"));
  EXPECT_EQ(Line("menu"), U8(u8"menu ファイル(&F): 設定を読込(&O) 設定を保存(&S) | 閉じる(&C)"));
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, AnOffscreenTabShowsItsRulesGreyAndEveryObjectsEffectThere) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "tab", "tab": "MirrorRT"})");
  const std::vector<std::string> lines = Show();
  EXPECT_EQ(lines[1], "tabs Main ShadowRT [MirrorRT]");
  EXPECT_EQ(lines[2], "static Mirror image");
  EXPECT_THAT(Rows(), ElementsAre("row 0 (default) | self=hide; *=none;  | grey", "row 1 Hero.pmd | (none) | -",
                                  "row 2 Mirror.x | (hide) | -", "row 3 Girl.pmd | (none) | -",
                                  "row 4 Caster.pmd | (none) | -"));
  Step(R"({"mappingDialog": "tab", "tab": "ShadowRT"})");
  EXPECT_EQ(Line("static"), "static Shadow map");
  EXPECT_EQ(Rows()[0], "row 0 (default) | *=none; | grey");
  // The default row of an offscreen tab is no part of the selection: Hide leaves it alone.
  Step(R"({"mappingDialog": "select", "rows": [0]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Frame();
  EXPECT_EQ(Rows()[0], "row 0* (default) | *=none; | grey");
  EXPECT_THAT(Line("buttons"), HasSubstr("Apply(disabled)"));
  Step(R"({"mappingDialog": "tab", "tab": 0})");
  EXPECT_EQ(Line("static"), "static Main Render Target");
  EXPECT_EQ(Rows()[0], "row 0* (default) | (none) | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, SelectingRowsEnablesTheCommandsAndExpandedObjectsCheckSubsetExtract) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd", "Girl.pmd"]})");
  EXPECT_EQ(Line("buttons"), "buttons Set Effect, Remove Effect, Hide, OK, Cancel, Apply(disabled)");
  EXPECT_EQ(Line("menu Edit"), "menu Edit(&E): Set Effect File(&F) Remove Effect(&N) Hide(&H) Reset with default(&R) "
                               "| Subset-Extract(&E)");
  EXPECT_THAT(Rows(), ElementsAre("row 0 (default) | (none) | -", "row 1* Hero.pmd | " + Shown("Hero.fx") + " | -",
                                  "row 2 Mirror.x | " + Shown("Mirror.fx") + " | -", "row 3* Girl.pmd | (none) | -",
                                  "row 4 Caster.pmd | " + Shown("Caster.fx") + " | -"));
  // Subset-Extract shows the hero's subsets at once; with the hero alone selected it is checked.
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "menu", "item": "subsets"})");
  EXPECT_THAT(Rows(), ElementsAre("row 0 (default) | (none) | -", "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -",
                                  "row 2   |-- subset #0 | " + Shown("Hero.fx") + " | -",
                                  "row 3   |-- subset #1 | " + Shown("Hero.fx") + " | -",
                                  "row 4   `-- subset #2 | " + Shown("Hero.fx") + " | -",
                                  "row 5 Mirror.x | " + Shown("Mirror.fx") + " | -", "row 6 Girl.pmd | (none) | -",
                                  "row 7 Caster.pmd | " + Shown("Caster.fx") + " | -"));
  // The rows were inserted anew: nothing is selected, and the commands say so.
  EXPECT_THAT(Line("buttons"), HasSubstr("Hide(disabled)"));
  Step(R"({"mappingDialog": "select", "rows": [{"object": "Hero.pmd", "subset": 1}]})");
  EXPECT_THAT(Line("menu Edit"), HasSubstr("Subset-Extract(&E)[checked]"));
  Step(R"({"mappingDialog": "select", "rows": [0]})");  // the default row alone checks nothing
  EXPECT_THAT(Line("menu Edit"), ::testing::EndsWith("| Subset-Extract(&E)"));
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, EditsShowAfterTheNextFrameAndCancelTakesThemAllBack) {
  traceDevice = true;
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  EXPECT_EQ(Line("buttons"), "buttons Set Effect, Remove Effect, Hide, OK, Cancel, Apply");  // something to take back
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd", "Caster.pmd"]})");
  Step(R"({"mappingDialog": "menu", "item": "hide"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "removeEffect"})");  // the same row twice
  Step(R"({"mappingDialog": "select", "rows": [0]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  // Nothing changes before the frame applies the requests; then the dialog refreshes.
  EXPECT_EQ(Rows()[1], "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -");
  Frame();
  EXPECT_THAT(Rows(), ElementsAre("row 0* (default) | (hide) | -", "row 1 Hero.pmd | (hide) | -",
                                  "row 2 Mirror.x | " + Shown("Mirror.fx") + " | -", "row 3 Girl.pmd | (none) | -",
                                  "row 4 Caster.pmd | (hide) | -"));
  Step(R"({"mappingDialog": "close", "by": "cancel"})");
  EXPECT_THAT(Show(), ElementsAre("closed"));
  Frame();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_THAT(Rows(), ElementsAre("row 0 (default) | (none) | -", "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -",
                                  "row 2 Mirror.x | " + Shown("Mirror.fx") + " | -", "row 3 Girl.pmd | (none) | -",
                                  "row 4 Caster.pmd | " + Shown("Caster.fx") + " | -"));
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, ApplyKeepsWhatCameBeforeItAndTheCloseBoxCancels) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Step(R"({"mappingDialog": "click", "control": "apply"})");
  EXPECT_THAT(Line("buttons"), HasSubstr("Apply(disabled)"));
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Frame();
  Step(R"({"mappingDialog": "close", "by": "closeBox"})");
  Frame();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_EQ(Rows()[1], "row 1 Hero.pmd | (hide) | -");
  EXPECT_EQ(Rows()[3], "row 3 Girl.pmd | (none) | -");
  // OK keeps everything.
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Step(R"({"mappingDialog": "close", "by": "ok"})");
  Frame();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_EQ(Rows()[3], "row 3 Girl.pmd | (hide) | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, ResetWithDefaultGivesEachObjectItsOwnEffectAgain) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd", "Mirror.x"]})");
  Step(R"({"mappingDialog": "click", "control": "removeEffect"})");
  Frame();
  EXPECT_EQ(Rows()[1], "row 1* Hero.pmd | (none) | -");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "menu", "item": "resetDefault"})");
  Frame();
  EXPECT_EQ(Rows()[1], "row 1* Hero.pmd | " + Shown("Hero.fx") + " | -");
  // Mirror.x lost its effect and with it MirrorRT.
  EXPECT_EQ(Line("tabs"), "tabs [Main] ShadowRT");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, SubsetsOverriddenShowExpandedAndFoldingRemovesTheOverrides) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "menu", "item": "subsets"})");
  Step(R"({"mappingDialog": "select", "rows": [{"object": "Hero.pmd", "subset": 1}]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Frame();
  Step(R"({"mappingDialog": "close", "by": "ok"})");
  Step(R"({"mappingDialog": "open"})");  // a new opening shows the override expanded
  EXPECT_EQ(Rows()[3], "row 3   |-- subset #1 | (hide) | -");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  EXPECT_THAT(Line("menu Edit"), HasSubstr("Subset-Extract(&E)[checked]"));
  Step(R"({"mappingDialog": "menu", "item": "subsets"})");
  EXPECT_EQ(Rows().size(), 8u);  // folded once the frame removed the overrides
  Frame();
  EXPECT_EQ(Rows().size(), 5u);
  // Cancel brings the override back.
  Step(R"({"mappingDialog": "close", "by": "cancel"})");
  Frame();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_EQ(Rows()[3], "row 3   |-- subset #1 | (hide) | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, ARightClickShowsTheEditMenuAtTheRow) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  NewEvents();
  Step(R"({"mappingDialog": "rightClick", "row": "Girl.pmd", "choose": "hide"})");
  EXPECT_THAT(NewEvents(), ElementsAre("mappingDialog right click Girl.pmd", "popup menu -> 40013"));
  Frame();
  EXPECT_EQ(Rows()[3], "row 3* Girl.pmd | (hide) | -");
  // A dismissed popup does nothing.
  Step(R"({"mappingDialog": "rightClick", "row": "Hero.pmd", "choose": "none"})");
  Frame();
  EXPECT_EQ(Rows()[1], "row 1* Hero.pmd | " + Shown("Hero.fx") + " | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, KeysWorkInTheDialogButNotWhileOneOfItsMenusIsOpen) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  // Enter while the popup is open belongs to the menu, not to the dialog's OK button.
  bool stillOpen = false;
  winsim::SetMenuHandler([&](const winsim::MenuLoopRecord&) {
    winsim::PressKey(VK_RETURN);
    stillOpen = sim->Dialog().Find() != nullptr;
    return UINT(0);
  });
  Step(R"({"mappingDialog": "rightClick", "row": 1})");
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(sim->Dialog().Find());
  // With the menu closed, the keys reach the dialog: Escape cancels it.
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "key", "press": "Down"})");
  EXPECT_EQ(Rows()[2], "row 2* Mirror.x | " + Shown("Mirror.fx") + " | -");
  Step(R"({"mappingDialog": "key", "press": "Escape"})");
  EXPECT_THAT(Show(), ElementsAre("closed"));
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, TheDialogFollowsFramesThatChangeTheScene) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  // An object created while the dialog is open appears after the frame.
  Step("{\"createModel\": {\"id\": 6, \"file\": \"" + Json(Path("Toon.pmd")) + "\", \"order\": 4}}");
  Frame();
  EXPECT_EQ(Rows().back(), "row 5 Toon.pmd | " + Shown("Toon.fx") + " | -");
  // The selected object is deleted: its row goes, the selection and the commands with it, and
  // a command given meanwhile does nothing.
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  sim->Delete(2);
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Frame();
  EXPECT_THAT(Rows(), ElementsAre("row 0 (default) | (none) | -", "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -",
                                  "row 2 Mirror.x | " + Shown("Mirror.fx") + " | -",
                                  "row 3 Caster.pmd | " + Shown("Caster.fx") + " | -",
                                  "row 4 Toon.pmd | " + Shown("Toon.fx") + " | -"));
  EXPECT_THAT(Line("buttons"), HasSubstr("Hide(disabled)"));
  // An effect file that fails to load is shown grey once the rows are shown again.
  Write("Toon.fx", "this is no effect");
  Step(R"({"command": "reloadAll"})");
  Frame();
  Step(R"({"mappingDialog": "tab", "tab": "ShadowRT"})");
  Step(R"({"mappingDialog": "tab", "tab": "Main"})");
  EXPECT_EQ(Rows().back(), "row 4 Toon.pmd | " + Shown("Toon.fx") + " | grey effect");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, ALanguageSwitchLeavesTheOpenDialogsTextsAsTheyWere) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"command": "language"})");
  EXPECT_EQ(Show()[0], "caption Map Effect File");
  Step(R"({"mappingDialog": "close"})");
  Step(R"({"mappingDialog": "open"})");
  EXPECT_EQ(Show()[0], U8(u8"caption エフェクトファイル割り当て"));
  FinishWithoutLeaks();
}

TEST_F(MappingDialogTest, CleanupClosesADialogLeftOpen) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  FinishWithoutLeaks();  // windows, hooks and drop handles are counted as leaks too
  EXPECT_THAT(Printed("leak"), ::testing::IsEmpty());
}

}  // namespace
