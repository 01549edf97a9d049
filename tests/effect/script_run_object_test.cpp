// Drawing one object subset: which technique runs, the host's shading when none can, passes with
// and without scripts, commands that mean nothing at their level, and failed draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/DirectXErrorText.h"
#include "diagnostics/WindowOwner.h"
#include "effect/ScriptRunner.h"
#include "script_run_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to ScriptRunTest; it only groups the object-subset runs under one suite name.
class ScriptRunObject : public ScriptRunTest {};

// Every case leaves the run no technique it may use, so RunObjectScript returns 0 after one host
// draw over the full 640x480 viewport, and the unload flag ends as the case set it.
TEST_F(ScriptRunObject, WithoutAUsableTechniqueTheHostShadesTheSubsetOnce) {
  // Obj serves the object mode for subsets 0 and 1, while Edge serves the edge mode for subset 1
  // only.
  const std::string source = TechniqueText("Obj", "string Subset = \"0-1\";", PassText("P0")) +
                             TechniqueText("Edge", "string KvlPass = \"edge\"; string Subset = \"1\";", PassText("P0"));
  struct Case {
    const char* what;
    int passMode;
    int subset;
    bool unload;
    bool unloaded;
  };
  // With three subsets, 3 lies past the table and 2 is covered by neither technique. The edge mode
  // for subset 0 has a built list whose entry is null, because Edge names only subset 1. The
  // shadow mode has no technique at all, and 7 is no pass mode.
  const Case cases[] = {
      {"negative subset", PassModeObject, -1, false, false},
      {"subset past the table", PassModeObject, 3, false, false},
      {"subset without technique", PassModeObject, 2, false, false},
      {"pass mode without technique", PassModeShadow, 0, false, false},
      {"null entry of a built mode", PassModeEdge, 0, false, false},
      {"unknown pass mode", 7, 0, false, false},
      {"marked for unloading", PassModeObject, 0, true, false},
      {"not loaded", PassModeObject, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh effect per case keeps one case's unload mark or Reset out of the next.
    auto e = Compile(source, 3);
    e->unloadRequested = c.unload;
    // Dropping the compiled effect leaves the data not loaded.
    if (c.unloaded) e->effect.Reset();
    Record();
    // The three false arguments are the texture, sphere map and toon flags of the subset's
    // material.
    EXPECT_EQ(RunObjectScript(*e, c.passMode, c.subset, false, false, false, Callback()), 0);
    EXPECT_THAT(Log(), ElementsAre("DrawGeometry host @0,0,640x480"));
    // Falling back to the host neither sets nor clears the mark.
    EXPECT_EQ(e->unloadRequested, c.unload);
  }
}

// The only technique wants UseToon while the material has no toon flag, so the host shades. Its
// draw fails, yet the run returns 0, shows no box and does not mark the effect for unloading.
TEST_F(ScriptRunObject, TheHostsShadingIgnoresTheDrawResult) {
  auto e = Compile(TechniqueText("Obj", "bool UseToon = true;", PassText("P0")));
  Callback().failAt = 1;
  EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
  EXPECT_EQ(Callback().draws, 1);
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_FALSE(e->unloadRequested);
}

// As the cases show, a true material annotation requires that flag and an absent one accepts any.
// The first matching technique in source order wins, and techniques without KvlPass serve only the
// object mode.
TEST_F(ScriptRunObject, PassModeSubsetAndMaterialFlagsChooseTheTechnique) {
  auto e = Compile(TechniqueText("Textured", "bool UseTexture = true;", PassText("P0")) +
                       TechniqueText("ToonSphere", "bool UseToon = true; bool UseSpheremap = true;", PassText("P0")) +
                       TechniqueText("Plain", "", PassText("P0")) +
                       TechniqueText("SelfShadow", "string KvlPass = \"object_ss\"; string Subset = \"1\";", PassText("P0")) +
                       TechniqueText("Depth", "string KvlPass = \"zplot\";", PassText("P0")),
                   2);
  struct Case {
    int passMode, subset;
    bool texture, sphere, toon;
    const char* drawn;
  };
  // With every flag set, Textured still wins because it comes first. ToonSphere needs both toon
  // and sphere map, so toon alone falls to Plain. SelfShadow names only subset 1, so subset 0 of
  // the self-shadow mode has no technique and the host draws.
  const Case cases[] = {
      {PassModeObject, 0, true, false, false, "DrawGeometry Textured/0 @0,0,640x480"},
      {PassModeObject, 1, true, true, true, "DrawGeometry Textured/0 @0,0,640x480"},
      {PassModeObject, 1, false, true, true, "DrawGeometry ToonSphere/0 @0,0,640x480"},
      {PassModeObject, 0, false, false, true, "DrawGeometry Plain/0 @0,0,640x480"},
      {PassModeObjectSS, 1, false, false, false, "DrawGeometry SelfShadow/0 @0,0,640x480"},
      {PassModeObjectSS, 0, false, false, false, "DrawGeometry host @0,0,640x480"},
      {PassModeZplot, 1, true, true, true, "DrawGeometry Depth/0 @0,0,640x480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    Record();
    EXPECT_EQ(RunObjectScript(*e, c.passMode, c.subset, c.texture, c.sphere, c.toon, Callback()), 0);
    EXPECT_THAT(Log(), ElementsAre(c.drawn));
  }
}

// T has no Script annotation, so its passes A, B and C draw in declaration order as T/0 to T/2;
// Other is an edge technique and never serves the object mode.
TEST_F(ScriptRunObject, ATechniqueWithoutScriptDrawsEveryPassInOrder) {
  auto e = Compile(TechniqueText("Other", "string KvlPass = \"edge\";", PassText("X")) +
                   TechniqueText("T", "", PassText("A") + PassText("B") + PassText("C")));
  e->effect->SetTechnique(TechniqueNamed(*e, "Other"));  // the run selects its own technique
  Record();
  EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("DrawGeometry T/0 @0,0,640x480", "DrawGeometry T/1 @0,0,640x480",
                                 "DrawGeometry T/2 @0,0,640x480"));
}

// The technique script runs only Second, so every draw is labelled T/1; each case varies that
// pass's script.
TEST_F(ScriptRunObject, PassScriptsDrawGeometryOrBufferOrNothing) {
  struct Case {
    const char* script;
    std::vector<std::string> log;
  };
  // Colour {0, 1, 0, 1} packs as ARGB FF00FF00. A pass without Script draws its geometry once,
  // while a script with neither draw nor clear draws nothing.
  const Case cases[] = {
      {"Draw=Geometry;", {"DrawGeometry T/1 @0,0,640x480"}},
      {"Draw=Buffer;", {"DrawBuffer T/1 @0,0,640x480"}},
      {"Draw=Buffer; Draw=Geometry;", {"DrawBuffer T/1 @0,0,640x480", "DrawGeometry T/1 @0,0,640x480"}},
      {"ClearSetColor=Colour; Clear=Color;", {"Clear flags=1 color=FF00FF00 z=1 @0,0,640x480"}},
      {"", {"DrawGeometry T/1 @0,0,640x480"}},  // no Script annotation
      {"RenderPort=x;", {}},
      // A pass script has no passes, loops or external scene: only the draw runs, once.
      {"LoopByCount=Count; LoopGetIndex=Index; ScriptExternal=Color; Draw=Geometry; LoopEnd=;",
       {"DrawGeometry T/1 Index=7 @0,0,640x480"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto e = Compile(
        "float4 Colour = {0, 1, 0, 1};\nint Count = 3;\nint Index = 7;\n" +
        ScriptedTechnique("T", "Pass=Second;", PassText("First") + PassText("Second", c.script)));
    // Only cases naming Index ask the callback to log its value. It stays 7 because LoopGetIndex
    // inside a pass script does not write it.
    Callback().echoParameter = std::string(c.script).find("Index") != std::string::npos ? "Index" : nullptr;
    Record();
    EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
    // Comparing whole vectors also checks that the empty case logs nothing.
    EXPECT_EQ(Log(), c.log);
  }
}

// The technique script selects P1 and draws it once; Draw commands placed in the technique's own
// command list, before and after it, add no draw.
TEST_F(ScriptRunObject, DrawCommandsInATechniqueScriptDoNothing) {
  auto e = Compile(TechniqueText("T", "string Script = \"Pass=P1;\";", PassText("P0") + PassText("P1")));
  // The parser drops a technique-level Draw with a warning; a compiled one is skipped as well.
  auto& commands = e->techniqueInfos[TechniqueNamed(*e, "T")].commands;
  // One Draw goes at the front and one at the end, so both ends of the command walk meet one.
  commands.insert(commands.begin(), ScriptCommand{ScriptDrawGeometry, nullptr, 0});
  commands.push_back({ScriptDrawBuffer, nullptr, 0});
  Record();
  EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("DrawGeometry T/1 @0,0,640x480"));
}

// Unlike a technique without Script, which draws every pass, a present but empty Script draws
// nothing and still returns 0.
TEST_F(ScriptRunObject, AnEmptyTechniqueScriptDrawsNothing) {
  auto e = Compile(TechniqueText("T", "string Script = \"\";", PassText("P0")));
  Record();
  EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
  EXPECT_THAT(Log(), IsEmpty());
}

// A failing draw's result becomes the run's result and no later pass runs. The effect is marked
// for unloading, and the log and one message box name the technique and the failing pass.
TEST_F(ScriptRunObject, AFailedDrawIsReportedStopsTheRunAndUnloadsTheEffect) {
  struct Case {
    const char* script;  // of the technique; passes A and B have Draw=Geometry and Draw=Buffer
    int failAt;
    const char* pass;
    int draws;
  };
  // With no script, A draws before B. With Pass=B; Pass=A; the failure is at B on the first draw.
  // In the last case B fails on the second draw, so the closing Pass=A never runs and draws stays
  // 2.
  const Case cases[] = {
      {"", 1, "A", 1},           // passes in order, without script
      {"", 2, "B", 2},
      {"Pass=B; Pass=A;", 1, "B", 1},
      {"Pass=A; Pass=B; Pass=A;", 2, "B", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " failing draw " + std::to_string(c.failAt));
    // Clears earlier boxes so that Boxes shows only this case's message.
    winsim::ClearMessageBoxes();
    // An empty case script gives the technique no Script annotation at all.
    auto e = Compile(TechniqueText("T", *c.script ? std::string("string Script = \"") + c.script + "\";" : "",
                                   PassText("A", "Draw=Geometry;") + PassText("B", "Draw=Buffer;")));
    NewLog();  // the previous case's effect was unloaded
    Callback().draws = 0;
    Callback().failAt = c.failAt;
    // Whatever a failing draw returns is passed out unchanged as the run's result.
    Callback().drawResult = D3DERR_INVALIDCALL;
    EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), D3DERR_INVALIDCALL);
    EXPECT_EQ(Callback().draws, c.draws);
    EXPECT_TRUE(e->unloadRequested);

    // The box carries the path and the error text on separate lines; the log holds the same lines
    // without the trailing newline.
    const std::string text = e->path + ":\n" + DirectXErrorText(D3DERR_INVALIDCALL) +
                             "  (technique: T, pass: " + c.pass + ")\n";
    EXPECT_THAT(NewLog(), ElementsAre(e->path + ":", DirectXErrorText(D3DERR_INVALIDCALL) + "  (technique: T, pass: " +
                                                         c.pass + ")"));
    EXPECT_THAT(Boxes(), ElementsAre("Failed to run the effect script:\n" + text));

    // Until it is reloaded the effect is not used: the host shades the subset.
    Callback().failAt = 0;
    Record();
    // Still marked for unloading, the effect is skipped just as in the marked case of the first
    // test.
    EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
    EXPECT_THAT(Log(), ElementsAre("DrawGeometry host @0,0,640x480"));
  }
}

// With the other language selected, the box header changes. The error text, the caption and the
// host's main window as owner are checked too.
TEST_F(ScriptRunObject, TheErrorBoxHeaderFollowsTheLanguage) {
  UseLanguage(true);
  auto e = Compile(TechniqueText("T", "", PassText("P0")));
  Callback().failAt = 1;
  Callback().drawResult = E_OUTOFMEMORY;
  EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), E_OUTOFMEMORY);
  const std::string text = e->path + ":\n" + DirectXErrorText(E_OUTOFMEMORY) + "  (technique: T, pass: P0)\n";
  EXPECT_THAT(Boxes(), ElementsAre("エフェクトファイルの処理中にエラーが発生しました:\n" + text));
  // Exactly one box is shown for the failed run.
  ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
  EXPECT_EQ(winsim::MessageBoxes()[0].caption, "Fennivar");
  EXPECT_EQ(winsim::MessageBoxes()[0].owner, Owner().hostMainWindow);
}

// With passInfos emptied, the run still draws the pass chosen by Pass=P1, but labels it as pass 0.
TEST_F(ScriptRunObject, APassWithoutPassInfoDrawsAsPassZero) {
  auto e = Compile(TechniqueText("T", "string Script = \"Pass=P1;\";", PassText("P0") + PassText("P1")));
  e->passInfos.clear();
  Record();
  EXPECT_EQ(RunObjectScript(*e, PassModeObject, 0, false, false, false, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("DrawGeometry T/0 @0,0,640x480"));
}

}  // namespace
