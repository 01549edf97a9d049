// The mapping dialog's files: effect files chosen in the open dialog (pre- and post-processing
// effects refused), FVM files saved and opened through the file dialogs or dropped, the
// round trip that draws the same effects as before, loads that re-create offscreen targets
// before Cancel, and drops of many files, folders and other files.
#include <gmock/gmock.h>

#include "scene/mapping_dialog_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// Reads the UTF-8 bytes of a u8 literal as a plain char string, so they can be joined with
// std::string text.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MappingDialogFilesTest : public MappingDialogSceneTest {
 protected:
  // Rows without the selection mark after their number.
  static std::vector<std::string> Unmarked(std::vector<std::string> rows) {
    // Removes the '*' only when it falls before the first space at or after index 4, that is,
    // inside the row number. Example: in "row 1* Hero.pmd" the '*' is at 5 and the space at 6, so
    // the row becomes "row 1 Hero.pmd"; a '*' further along the row is left alone.
    for (std::string& row : rows) {
      const size_t mark = row.find('*');
      if (mark != std::string::npos && mark < row.find(' ', 4)) row.erase(mark, 1);
    }
    return rows;
  }
  // The techniques the objects were drawn with in the last frame, in draw order.
  std::vector<std::string> DrawnTechniques() {
    std::vector<std::string> techniques;
    for (const std::string& line : LastFrameTrace()) {
      // Each "Begin effect#" trace line with " technique=" yields the word after it; 11 is the
      // length of " technique=". Example: "… technique=ToonTec pass=…" gives "ToonTec".
      const size_t at = line.find(" technique=");
      if (StartsWith(line, "Begin effect#") && at != std::string::npos) {
        techniques.push_back(line.substr(at + 11, line.find(' ', at + 11) - at - 11));
      }
    }
    return techniques;
  }
};

// A double click opens the file dialog with the row's current effect, Hero.fx, proposed; the
// answered Toon.fx becomes that row's effect. Two rows with different effects propose no file and
// start in the folder of the last effect chosen.
TEST_F(MappingDialogFilesTest, AnEffectChosenInTheOpenDialogIsAssignedToTheSelectedRows) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  NewEvents();
  // A double click opens the dialog with the row's effect proposed; the answer is assigned.
  Step(R"({"mappingDialog": "answer", "file": "Toon.fx"})");
  Step(R"({"mappingDialog": "doubleClick", "row": "Hero.pmd"})");
  const std::vector<std::string> events = NewEvents();
  // The third new event is the open dialog's, after those of the answer and the double click.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2], "open dialog filter=\"fx files(*.fx)|*.fx|All files(*.*)|*.*\" folder=\"\" file=\"" +
                           Path("Hero.fx") + "\" flags=0x1004 -> " + Path("Toon.fx"));
  Frame();
  EXPECT_EQ(Rows()[1], "row 1* Hero.pmd | " + Shown("Toon.fx") + " | -");
  // Rows that disagree propose nothing: the dialog starts in the folder of the last effect.
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd", "Girl.pmd"]})");
  Step(R"({"mappingDialog": "answer", "cancel": true})");
  Step(R"({"mappingDialog": "click", "control": "setEffect"})");
  const std::string event = NewEvents().back();
  // Cutting the 7 characters of "Toon.fx" leaves its folder, with the trailing separator.
  const std::string folder = Path("Toon.fx").substr(0, Path("Toon.fx").size() - 7);
  EXPECT_THAT(event, HasSubstr("folder=\"" + folder + "\" file=\"\""));
  EXPECT_THAT(event, ::testing::EndsWith("-> cancel"));
  Frame();
  EXPECT_EQ(Rows()[3], "row 3* Girl.pmd | (none) | -");  // cancelled: nothing changed
  FinishWithoutLeaks();
}

// A post-processing effect is refused with a box prefixed "mapping", the dialog being its owner. A
// file that fails to load shows exactly one box, assigns nothing and leaves Apply disabled.
TEST_F(MappingDialogFilesTest, PreAndPostProcessingEffectsAreRefusedWithABoxOwnedByTheDialog) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  Step(R"({"mappingDialog": "answer", "file": "Glow.fx"})");
  Step(R"({"mappingDialog": "menu", "item": "setEffect"})");
  EXPECT_THAT(NewBoxes(), ElementsAre("mapping \"Fennivar\" 0x10 Post Effect cannot be specified: " + Shown("Glow.fx")));
  // A file that does not load is not assigned; the log and the loader's box say why.
  Write("Broken.fx", "technique {");
  Step(R"({"mappingDialog": "answer", "file": "Broken.fx"})");
  Step(R"({"mappingDialog": "menu", "item": "setEffect"})");
  EXPECT_EQ(NewBoxes().size(), 1u);
  Frame();
  EXPECT_EQ(Rows()[3], "row 3* Girl.pmd | (none) | -");
  EXPECT_THAT(Line("buttons"), HasSubstr("Apply(disabled)"));
  FinishWithoutLeaks();
}

TEST_F(MappingDialogFilesTest, AJapaneseDialogAsksAndRefusesInJapanese) {
  // Pre.fx declares ScriptOrder "preprocess", which makes it a pre-processing effect to refuse;
  // notes.txt is a file that is neither .fx nor .fvm.
  Write("Pre.fx", "float Script : STANDARDSGLOBAL < string ScriptOutput = \"color\"; string ScriptClass = \"scene\";"
                  " string ScriptOrder = \"preprocess\"; > = 0.8;\n"
                  "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
                  "float4 PS() : COLOR { return 1; }\n"
                  "technique Pre < string Script = \"Pass=P;\"; > {\n"
                  "  pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n}\n");
  Write("notes.txt", "");
  StartScene("japanese");
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  NewEvents();
  struct Refusal {
    std::string step;    // what the user does
    std::string dialog;  // the start of the file dialog's event, or nothing
    std::string box;     // the box's text
  };
  const Refusal refusals[] = {
      {R"({"mappingDialog": "answer", "file": "Glow.fx"}, {"mappingDialog": "click", "control": "setEffect"})",
       U8(u8"open dialog filter=\"fxファイル(*.fx)|*.fx|全てのファイル(*.*)|*.*\""),
       U8(u8"ポストエフェクトは指定できません: ") + Shown("Glow.fx")},
      {R"({"mappingDialog": "drop", "files": ["Pre.fx"]})", "", U8(u8"プリエフェクトは指定できません: ") + Shown("Pre.fx")},
      {R"({"mappingDialog": "drop", "files": ["Toon.fx", "Plain.fx"]})", "", U8(u8"2つ以上のファイルは指定できません。")},
      {R"({"mappingDialog": "drop", "files": ["notes.txt"]})", "",
       U8(u8".fxファイルまたは.fvmファイルを指定してください。")},
  };
  // Each step text is read as a one-entry timeline and all its actions run in order, so the first
  // refusal answers the file dialog and then clicks. Each refusal must show exactly one box owned
  // by the dialog, and, where given, a file dialog event with that start.
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.step);
    simhost::Scene scene;
    std::string error;
    ASSERT_TRUE(simhost::ReadSceneText("{\"timeline\": [" + refusal.step + "]}", Folder(), scene, error)) << error;
    for (const simhost::TimelineStep& step : scene.timeline) sim->Run(step.action);
    if (!refusal.dialog.empty()) {
      EXPECT_THAT(NewEvents(), Contains(::testing::StartsWith(refusal.dialog)));
    }
    EXPECT_THAT(NewBoxes(), ElementsAre("mapping \"Fennivar\" 0x10 " + refusal.box));
  }
  // The mapping files' dialogs: open must find the file; save adds ".fvm", asks before
  // replacing a file and leaves the current directory alone.
  NewEvents();
  // No answer is queued, so both dialogs end with "-> cancel", as the expectations show; open uses
  // flags 0x1004, and save uses 0x80A with default extension fvm.
  Step(R"({"mappingDialog": "menu", "item": "open"})");
  Step(R"({"mappingDialog": "menu", "item": "save"})");
  const std::vector<std::string> events = NewEvents();
  const std::string fvmFilter = U8(u8"filter=\"fvmファイル(*.fvm)|*.fvm|全てのファイル(*.*)|*.*\"");
  EXPECT_THAT(events, Contains(AllOf(::testing::StartsWith("open dialog " + fvmFilter),
                                     HasSubstr(" file=\"\" flags=0x1004 -> cancel"))));
  EXPECT_THAT(events, Contains(AllOf(::testing::StartsWith("save dialog " + fvmFilter),
                                     EndsWith("flags=0x80A ext=fvm -> cancel"))));
  // Nothing was assigned; the Close item keeps what was.
  Frame();
  EXPECT_EQ(Rows()[3], "row 3* Girl.pmd | (none) | -");
  // Girl is hidden and the dialog closed with the Close item; reopened after a frame, the row
  // still shows (hide), without a selection mark.
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Step(R"({"mappingDialog": "menu", "item": "close"})");
  EXPECT_THAT(Show(), ElementsAre("closed"));
  Frame();
  Step(R"({"mappingDialog": "open"})");
  EXPECT_EQ(Rows()[3], "row 3 Girl.pmd | (hide) | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogFilesTest, SavedAssignmentsOpenedAgainDrawTheSameEffects) {
  // Set before StartScene so that frames write the trace DrawnTechniques reads.
  traceDevice = true;
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  Step(R"({"mappingDialog": "answer", "file": "Toon.fx"})");
  Step(R"({"mappingDialog": "click", "control": "setEffect"})");
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd"]})");
  Step(R"({"mappingDialog": "menu", "item": "subsets"})");
  Step(R"({"mappingDialog": "select", "rows": [{"object": "Hero.pmd", "subset": 2}]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  // Two frames pass before the techniques are read, so that the assignments have been applied and
  // drawn.
  Frame();
  Frame();
  const std::vector<std::string> drawn = DrawnTechniques();
  const std::vector<std::string> rows = Rows();
  EXPECT_THAT(drawn, ::testing::Contains("ToonTec"));
  EXPECT_THAT(drawn, ::testing::Contains("HeroTec"));

  // Saved under a name without its extension: the dialog adds ".fvm".
  NewEvents();
  Step(R"({"mappingDialog": "answer", "file": "scene"})");
  Step(R"({"mappingDialog": "menu", "item": "save"})");
  // The answer "scene" has no extension; the dialog's ext=fvm makes the file land at scene.fvm.
  EXPECT_THAT(NewEvents().back(), HasSubstr("flags=0x80A ext=fvm -> " + Path("scene")));
  EXPECT_TRUE(std::filesystem::exists(winsim::ToHostPath(Path("scene.fvm"))));

  // Everything changed, then the file opened again.
  Step(R"({"mappingDialog": "select", "rows": ["Hero.pmd", "Girl.pmd", "Caster.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "removeEffect"})");
  Frame();
  EXPECT_THAT(DrawnTechniques(), ::testing::Not(::testing::Contains("ToonTec")));
  Step(R"({"mappingDialog": "answer", "file": "scene.fvm"})");
  Step(R"({"mappingDialog": "menu", "item": "open"})");
  Frame();
  Frame();
  // Reopening the saved file draws the same techniques in the same order as before the effects
  // were removed.
  EXPECT_EQ(DrawnTechniques(), drawn);
  // The rows show what they showed before; only the selection differs.
  const std::vector<std::string> again = Unmarked(Rows());
  EXPECT_EQ(again, Unmarked(rows));
  // Index 4 is Hero's subset #2 row, shown because the subsets view was turned on; Girl moves down
  // to row 6.
  EXPECT_EQ(again[4], "row 4   `-- subset #2 | (hide) | -");
  EXPECT_EQ(again[6], "row 6 Girl.pmd | " + Shown("Toon.fx") + " | -");
  FinishWithoutLeaks();
}

// other.fvm hides Hero in the main tab and gives it Plain.fx in the MirrorRT tab owned by
// Mirror.x. Before the drop, Girl is hidden in MirrorRT; Cancel must undo both the load and that
// hide, even though the load made the targets anew.
TEST_F(MappingDialogFilesTest, CancelAfterALoadThatMadeTheTargetsAnewRestoresTheScene) {
  StartScene();
  Write("other.fvm",
        "[Info]\r\nVersion = 1\r\n\r\n[Object]\r\nPmd1 = " + Path("Hero.pmd") + "\r\nAcs1 = " + Path("Mirror.x") +
            "\r\nPmd3 = " + Path("Caster.pmd") + "\r\n\r\n[Effect]\r\nDefault = none\r\nPmd1 = hide\r\nAcs1 = " +
            Path("Mirror.fx") + "\r\nPmd3 = " + Path("Caster.fx") + "\r\n\r\n[Effect@MirrorRT]\r\nOwner = Acs1\r\n"
            "Pmd1 = " + Path("Plain.fx") + "\r\n\r\n");
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "tab", "tab": "MirrorRT"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  Step(R"({"mappingDialog": "click", "control": "hide"})");
  Step(R"({"mappingDialog": "drop", "files": ["other.fvm"]})");
  // The load took every target away; its requests and the hide are applied by the frame.
  Frame();
  Frame();
  // The brackets mark the current tab: MirrorRT stays selected after the load.
  EXPECT_EQ(Line("tabs"), "tabs Main ShadowRT [MirrorRT]");
  EXPECT_EQ(Rows()[1], "row 1 Hero.pmd | " + Shown("Plain.fx") + " | -");
  Step(R"({"mappingDialog": "close", "by": "cancel"})");
  Frame();
  Frame();
  Step(R"({"mappingDialog": "open"})");
  // After Cancel, the main tab's rows are as they were before the load.
  EXPECT_THAT(Rows(), ElementsAre("row 0 (default) | (none) | -", "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -",
                                  "row 2 Mirror.x | " + Shown("Mirror.fx") + " | -", "row 3 Girl.pmd | (none) | -",
                                  "row 4 Caster.pmd | " + Shown("Caster.fx") + " | -"));
  Step(R"({"mappingDialog": "tab", "tab": "MirrorRT"})");
  // MirrorRT's rows are back to none for Hero, and for Girl, whose earlier hide was undone as
  // well.
  EXPECT_EQ(Rows()[1], "row 1 Hero.pmd | (none) | -");
  EXPECT_EQ(Rows()[3], "row 3 Girl.pmd | (none) | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogFilesTest, ADroppedEffectIsAssignedAndOtherDropsAreExplained) {
  StartScene();
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "select", "rows": ["Girl.pmd"]})");
  // Two files in one drop are refused, whatever their types.
  Step(R"({"mappingDialog": "drop", "files": ["Toon.fx", "Plain.fx"]})");
  Write("notes.txt", "");
  Write("NOEXTENSION", "");
  std::filesystem::create_directories(winsim::ToHostPath(Path("folder.d")));
  Step(R"({"mappingDialog": "drop", "files": ["notes.txt"]})");
  Step(R"({"mappingDialog": "drop", "files": ["NOEXTENSION"]})");
  Step(R"({"mappingDialog": "drop", "files": ["folder.d"]})");
  // A .txt file, a name without extension and a folder all get the same refusal.
  EXPECT_THAT(NewBoxes(), ElementsAre("mapping \"Fennivar\" 0x10 Two or more files cannot be specified.",
                                      "mapping \"Fennivar\" 0x10 Please specify .fx file or .fvm file.",
                                      "mapping \"Fennivar\" 0x10 Please specify .fx file or .fvm file.",
                                      "mapping \"Fennivar\" 0x10 Please specify .fx file or .fvm file."));
  // Every drop handle the dialog was given has been released.
  EXPECT_EQ(winsim::LiveDropHandles(), 0u);
  // The upper-case extension is still accepted as .fx, and the file name keeps its case in the
  // row.
  Step(R"({"mappingDialog": "drop", "files": ["TOON.FX"]})");
  Frame();
  EXPECT_EQ(Rows()[3], "row 3* Girl.pmd | " + Shown("TOON.FX") + " | -");
  FinishWithoutLeaks();
}

TEST_F(MappingDialogFilesTest, AMappingFileThatFailsToLoadChangesNothing) {
  StartScene();
  Write("bad.fvm", "[Info]\r\nVersion = 2\r\n");
  Step(R"({"mappingDialog": "open"})");
  Step(R"({"mappingDialog": "answer", "file": "bad.fvm"})");
  Step(R"({"mappingDialog": "menu", "item": "open"})");
  // A version the reader does not support shows a box owned by the main window ("main" prefix),
  // with the line break written as a literal \n; the rows and the disabled Apply button stay as
  // they were.
  EXPECT_THAT(NewBoxes(), ElementsAre("main \"Fennivar\" 0x10 Fennivar ver.0.22 cannot support this FVM file format:\\n" +
                                      Shown("bad.fvm")));
  Frame();
  EXPECT_THAT(Line("buttons"), HasSubstr("Apply(disabled)"));
  EXPECT_EQ(Rows()[1], "row 1 Hero.pmd | " + Shown("Hero.fx") + " | -");
  // A cancelled open dialog does nothing at all.
  Step(R"({"mappingDialog": "answer", "cancel": true})");
  Step(R"({"mappingDialog": "menu", "item": "open"})");
  EXPECT_THAT(NewBoxes(), IsEmpty());
  FinishWithoutLeaks();
}

}  // namespace
