// Scene effects: the whole technique before the scene, or split at ScriptExternal=Color into a
// start before the host's scene and a finish after it, sharing one state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "effect/ScriptRunner.h"
#include "script_run_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the post-processing effects that the scene tests split at ScriptExternal=Color.
class ScriptRunScene : public ScriptRunTest {
 protected:
  // A post-processing effect (technique T, passes P0 and P1) with the technique script `script`
  // ("" for none); ScnMap holds a 64 x 32 render target (texture#1).
  std::unique_ptr<EffectData> SceneEffect(const std::string& script, int order = ScriptOrderPostprocess) {
    // An empty script leaves T without a Script annotation, so no split point exists.
    const std::string annotations = script.empty() ? "" : "string Script = \"" + script + "\";";
    // One subset; the order picks pre- or post-processing.
    auto e = Compile(
        "texture ScnMap : RENDERCOLORTARGET;\nfloat4 ClearColor = {0, 0, 1, 1};\nint Count = 2;\nint Index = -1;\n" +
            TechniqueText("T", annotations, PassText("P0") + PassText("P1")),
        1, order);
    Bind(*e, "ScnMap", RenderTargetTexture(64, 32).Get());
    return e;
  }

  // What the host draws between start and finish.
  void HostScene() { Callback().DrawGeometry(nullptr, 0); }
};

// A preprocessing effect runs in one call straight past ScriptExternal. The default clear colour
// 00FFFFFF fills ScnMap, P1 draws at 64x32, and the end puts back the back buffer and the 640-wide
// viewport.
TEST_F(ScriptRunScene, APreprocessingEffectRunsWholeAndPutsTargetsBack) {
  auto e = SceneEffect("RenderColorTarget0=ScnMap; Clear=Color; ScriptExternal=Color; Pass=P1;",
                       ScriptOrderPreprocess);
  Record();
  EXPECT_EQ(RunSceneScript(*e, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "Clear flags=1 color=00FFFFFF z=1 @0,0,64x32",
                                 "DrawGeometry T/1 @0,0,64x32", "SetRenderTarget 0 backbuffer"));
  EXPECT_EQ(Viewport().Width, 640u);
}

// The start runs the first four commands, through ScriptExternal, and keeps resumeIndex 4 so that
// the finish begins at RenderColorTarget0=. The host then draws into ScnMap at 64x32, and the
// finish leaves resumeIndex at the command count, 6.
TEST_F(ScriptRunScene, StartRunsUpToTheExternalSceneAndLeavesItsTargetsBound) {
  auto e = SceneEffect("RenderColorTarget0=ScnMap; ClearSetColor=ClearColor; Clear=Color; ScriptExternal=Color; "
                       "RenderColorTarget0=; Pass=P0;");
  ScriptState state(Device());
  Record();
  EXPECT_EQ(StartSceneScript(*e, state, Callback()), 0);
  EXPECT_EQ(state.resumeIndex, 4);
  HostScene();
  // ClearColor {0, 0, 1, 1} packs as ARGB FF0000FF.
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "Clear flags=1 color=FF0000FF z=1 @0,0,64x32",
                                 "DrawGeometry host @0,0,64x32"));
  EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
  EXPECT_EQ(state.resumeIndex, 6);
  // The script's own restore already put back the back buffer, so P0 draws at 640x480 and the end
  // sets nothing more.
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 backbuffer", "DrawGeometry T/0 @0,0,640x480"));
}

// Only the first ScriptExternal splits the run; the finish runs P1 and P0 and passes over the
// second one.
TEST_F(ScriptRunScene, TheFinishIgnoresASecondExternalScene) {
  auto e = SceneEffect("Pass=P0; ScriptExternal=Color; Pass=P1; ScriptExternal=Color; Pass=P0;");
  ScriptState state(Device());
  Record();
  EXPECT_EQ(StartSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("DrawGeometry T/0 @0,0,640x480"));
  EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("DrawGeometry T/1 @0,0,640x480", "DrawGeometry T/0 @0,0,640x480"));
}

// The clear colour set before the split and the loop opened there live in the shared state. The
// finish clears with FF0000FF and runs the body twice for Count 2, with Index 0 then 1, then pops
// the frame.
TEST_F(ScriptRunScene, ClearValuesAndOpenLoopsCarryFromStartToFinish) {
  auto e = SceneEffect("ClearSetColor=ClearColor; LoopByCount=Count; LoopGetIndex=Index; ScriptExternal=Color; "
                       "Clear=Color; Pass=P0; LoopEnd=;");
  Callback().echoParameter = "Index";
  ScriptState state(Device());
  Record();
  EXPECT_EQ(StartSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), IsEmpty());
  ASSERT_EQ(state.loopStack.size(), 1u);
  EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("Clear flags=1 color=FF0000FF z=1 @0,0,640x480", "DrawGeometry T/0 Index=0 @0,0,640x480",
                                 "Clear flags=1 color=FF0000FF z=1 @0,0,640x480",
                                 "DrawGeometry T/0 Index=1 @0,0,640x480"));
  EXPECT_TRUE(state.loopStack.empty());
}

// Without Script the start has nothing to run before the scene, and the finish draws P0 and P1 in
// order.
TEST_F(ScriptRunScene, WithoutScriptTheStartDoesNothingAndTheFinishDrawsEveryPass) {
  auto e = SceneEffect("");
  ScriptState state(Device());
  Record();
  EXPECT_EQ(StartSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("DrawGeometry T/0 @0,0,640x480", "DrawGeometry T/1 @0,0,640x480"));
}

// Without a split the start runs everything and restores the targets; the finish has no commands
// left but sets the back buffer once more.
TEST_F(ScriptRunScene, WithoutExternalSceneTheStartRunsAllAndTheFinishOnlyRestoresAgain) {
  auto e = SceneEffect("RenderColorTarget0=ScnMap; Pass=P0;");
  ScriptState state(Device());
  Record();
  EXPECT_EQ(StartSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "DrawGeometry T/0 @0,0,64x32",
                                 "SetRenderTarget 0 backbuffer"));
  EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 backbuffer"));
}

// The failing draw returns E_FAIL here. The start restores the targets and marks the effect, and
// the finish then runs nothing, so P1 never draws.
TEST_F(ScriptRunScene, AFailedStartLeavesNothingForTheFinish) {
  auto e = SceneEffect("RenderColorTarget0=ScnMap; Pass=P0; ScriptExternal=Color; Pass=P1;");
  Callback().failAt = 1;
  ScriptState state(Device());
  Record();
  EXPECT_EQ(StartSceneScript(*e, state, Callback()), E_FAIL);
  EXPECT_TRUE(e->unloadRequested);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "DrawGeometry T/0 @0,0,64x32",
                                 "SetRenderTarget 0 backbuffer"));
  EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_EQ(Callback().draws, 1);
}

// Unless the effect is loaded, unmarked and has an object-mode entry for subset 0, all three scene
// calls return 0, touch nothing and leave resumeIndex at 0.
TEST_F(ScriptRunScene, NothingRunsWithoutALoadedUsableTechnique) {
  enum Condition { NotLoaded, TableNotBuilt, NullEntry, Unloading };
  for (Condition condition : {NotLoaded, TableNotBuilt, NullEntry, Unloading}) {
    // The trace prints the condition's enum number.
    SCOPED_TRACE(condition);
    auto e = SceneEffect("Pass=P0; ScriptExternal=Color; Pass=P1;");
    if (condition == NotLoaded) e->effect.Reset();
    if (condition == TableNotBuilt) e->techniqueTable.Clear();
    if (condition == NullEntry) e->techniqueTable.lists[PassModeObject][0] = nullptr;
    if (condition == Unloading) e->unloadRequested = true;
    ScriptState state(Device());
    Record();
    EXPECT_EQ(RunSceneScript(*e, Callback()), 0);
    EXPECT_EQ(StartSceneScript(*e, state, Callback()), 0);
    EXPECT_EQ(FinishSceneScript(*e, state, Callback()), 0);
    EXPECT_THAT(Log(), IsEmpty());
    EXPECT_EQ(state.resumeIndex, 0);
  }
}

}  // namespace
