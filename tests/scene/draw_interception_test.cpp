// The host's draws through the real plug-in: objects drawn through their effects, draws passed
// through, held back or re-applied, and the values the effects received, read from the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/scene_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Models whose file has a same-named effect beside it.
constexpr char kShaded[] = "../fixtures/scene/shaded.pmd";
constexpr char kOutlined[] = "../fixtures/scene/outlined.pmd";

constexpr char kBackground[] = "DrawPrimitive TRIANGLELIST start=0 count=2";
constexpr char kOverlay[] = "DrawPrimitive LINELIST start=0 count=2";
constexpr char kSubset0[] = "DrawIndexedPrimitive TRIANGLELIST base=0 min=0 vertices=4 start=0 count=2";

std::string OneModel(const std::string& file, const std::string& draws, const std::string& timeline = "[{\"frames\": 1}]") {
  return R"({"window": {"language": "english"}, "models": [{"id": 1, "file": ")" + file +
         R"(", "subsets": [{"draws": )" + draws + "}]}], \"timeline\": " + timeline + "}";
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class DrawTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    traceDevice = true;
  }
  void TearDown() override {
    winsim::SetTracedParameters({});
    SceneTest::TearDown();
  }

  // The trace lines printed so far, from the last "BeginScene" on (the last frame's).
  std::vector<std::string> LastFrameTrace() const {
    const std::vector<std::string> trace = Printed("trace");
    auto begin = std::find(trace.rbegin(), trace.rend(), "BeginScene");
    return {begin == trace.rend() ? trace.begin() : begin.base() - 1, trace.end()};
  }

  static std::vector<std::string> DrawsOf(const std::vector<std::string>& trace) {
    std::vector<std::string> draws;
    for (const std::string& line : trace) {
      if (StartsWith(line, "Draw")) draws.push_back(line);
    }
    return draws;
  }

  // The effect (effect#N) that began `technique`, or "" when none did.
  static std::string EffectOf(const std::vector<std::string>& trace, const std::string& technique) {
    for (const std::string& line : trace) {
      if (StartsWith(line, "Begin effect#") && line.find(" technique=" + technique + " ") != std::string::npos)
        return line.substr(6, line.find(' ', 6) - 6);
    }
    return "";
  }

  static size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

  size_t LogCount(const std::string& prefix) const {
    const std::vector<std::string> log = Printed("log");
    return static_cast<size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return StartsWith(line, prefix); }));
  }
};

TEST_F(DrawTest, AModelWithASameNamedEffectIsDrawnThroughIt) {
  Start(OneModel(kShaded, R"(["object"])"));
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  const std::string effect = EffectOf(trace, "ShadedTec");
  ASSERT_NE(effect, "");
  const std::string pass = effect + " technique=ShadedTec pass=Shade";
  auto begin = std::find(trace.begin(), trace.end(), "Begin " + effect + " technique=ShadedTec passes=1");
  ASSERT_GE(trace.end() - begin, 5);
  EXPECT_THAT(std::vector<std::string>(begin + 1, begin + 5),
              ElementsAre("BeginPass " + pass, std::string(kSubset0) + " " + pass, "EndPass " + effect,
                          "End " + effect));
  EXPECT_EQ(LogCount("Loading effect file: "), 1u);
  FinishWithoutLeaks();
}

TEST_F(DrawTest, AnObjectWithoutEffectIsDrawnAsTheHostDrawsIt) {
  Start(OneModel("plain.pmd", R"(["object"])"));
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  const std::string host = EffectOf(trace, "MainTec");
  ASSERT_NE(host, "");
  // The background waits for the first object, which draws it inside the host's pass.
  const std::string hostPass = " " + host + " technique=MainTec pass=DrawObject";
  EXPECT_THAT(DrawsOf(trace), ElementsAre(kBackground + hostPass, kSubset0 + hostPass, kOverlay));
  for (const std::string& line : trace) {
    if (StartsWith(line, "Begin ")) {
      EXPECT_EQ(line, "Begin " + host + " technique=MainTec passes=1");
    }
  }
  FinishWithoutLeaks();
}

TEST_F(DrawTest, TheBackgroundWaitsForTheFirstObjectAndSelfShadowDepthDoesNotCount) {
  Start(OneModel(kShaded, R"(["zplot", "object"])"));
  sim->RunTimeline();
  const std::vector<std::string> draws = DrawsOf(LastFrameTrace());
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_TRUE(StartsWith(draws[0], kSubset0)) << "the depth draw goes first: " << draws[0];
  EXPECT_TRUE(StartsWith(draws[1], kBackground)) << draws[1];
  EXPECT_TRUE(StartsWith(draws[2], kSubset0)) << draws[2];
  EXPECT_NE(draws[2].find("technique=ShadedTec pass=Shade"), std::string::npos) << draws[2];
  EXPECT_TRUE(StartsWith(draws[3], kOverlay)) << draws[3];
  FinishWithoutLeaks();
}

TEST_F(DrawTest, EnableEffectOffPassesEveryDrawThroughInTheHostsOrder) {
  Start(OneModel(kShaded, R"(["zplot", "object"])", R"([{"command": "enableEffect"}, {"frames": 1}])"));
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  const std::string host = EffectOf(trace, "MainTec");
  const std::string hostPass = " " + host + " technique=MainTec pass=DrawObject";
  EXPECT_THAT(DrawsOf(trace), ElementsAre(kBackground, kSubset0 + hostPass, kSubset0 + hostPass, kOverlay));
  EXPECT_EQ(EffectOf(trace, "ShadedTec"), "");
  FinishWithoutLeaks();
}

TEST_F(DrawTest, AnEdgeDrawnThroughAUserEffectReappliesTheHostsPass) {
  Start(OneModel(kOutlined, R"(["edge"])"));
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  const std::string host = EffectOf(trace, "MainTec");
  const std::string effect = EffectOf(trace, "OutlineTec");
  ASSERT_NE(effect, "");
  auto end = std::find(trace.begin(), trace.end(), "End " + effect);
  ASSERT_GE(trace.end() - end, 3);
  EXPECT_THAT(std::vector<std::string>(end + 1, end + 3),
              ElementsAre("EndPass " + host, "BeginPass " + host + " technique=MainTec pass=DrawObject"));
  FinishWithoutLeaks();
}

TEST_F(DrawTest, AFrameWithoutOffscreenTargetsAsksForNoRepetition) {
  Start(OneModel(kShaded, R"(["object"])", R"([{"frames": 2}])"));
  sim->RunTimeline();
  EXPECT_THAT(Calls().Only({"ExpSetRenderRepeatCount"}), IsEmpty());
  for (const std::string& frame : Printed("frame")) EXPECT_NE(frame.find(" reps=1 "), std::string::npos) << frame;
  FinishWithoutLeaks();
}

TEST_F(DrawTest, ObjectValuesAreSetPerPassKindAndMaterialValuesPerDraw) {
  winsim::SetTracedParameters({"WorldViewProjection", "MaterialDiffuse"});
  Start(R"({"models": [{"id": 1, "file": "../fixtures/scene/shaded.pmd", "subsets": [
              {"material": {"diffuse": [1, 0, 0, 1]}}, {"material": {"diffuse": [0, 0.5, 0, 1]}}]}],
            "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  const std::string effect = EffectOf(trace, "ShadedTec");
  ASSERT_NE(effect, "");
  EXPECT_EQ(Count(trace, "SetParameter " + effect + " WorldViewProjection"), 1u);
  EXPECT_EQ(Count(trace, "SetParameter " + effect + " MaterialDiffuse"), 2u);
  // Each subset's draw sees its own material.
  std::vector<std::string> drawn;
  for (const std::string& line : trace) {
    if (StartsWith(line, "Parameter " + effect + " MaterialDiffuse=")) drawn.push_back(line.substr(line.find('=') + 1));
  }
  EXPECT_THAT(drawn, ElementsAre("1,0,0,1", "0,0.5,0,1"));
  FinishWithoutLeaks();
}

TEST_F(DrawTest, ObjectsDeletedAndCreatedMidRun) {
  Start(OneModel(kShaded, R"(["object"])", R"([{"frames": 1}, {"delete": 1}, {"frames": 1},
       {"createModel": {"id": 2, "file": "../fixtures/scene/outlined.pmd"}}, {"frames": 1}])"));
  sim->Run(sim->SceneData().timeline[0].action);
  sim->Run(sim->SceneData().timeline[1].action);
  sim->Poll();
  EXPECT_EQ(LogCount("Unload effect file: "), 1u);
  sim->Run(sim->SceneData().timeline[2].action);
  std::vector<std::string> trace = LastFrameTrace();
  EXPECT_EQ(EffectOf(trace, "ShadedTec"), "");
  EXPECT_THAT(DrawsOf(trace), ElementsAre(kBackground, kOverlay));
  sim->Run(sim->SceneData().timeline[3].action);
  sim->Run(sim->SceneData().timeline[4].action);
  EXPECT_NE(EffectOf(LastFrameTrace(), "OutlinedTec"), "");
  FinishWithoutLeaks();
}

TEST_F(DrawTest, EffectsDrawOnAfterADeviceReset) {
  Start(OneModel(kShaded, R"(["object"])", R"([{"frames": 1}, {"resetDevice": true}, {"frames": 1}])"));
  sim->RunTimeline();
  const std::vector<std::string> log = Printed("log");
  EXPECT_NE(std::find(log.begin(), log.end(), "Resetting Fennivar..."), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "done."), log.end());
  EXPECT_NE(EffectOf(LastFrameTrace(), "ShadedTec"), "");
  EXPECT_THAT(Printed("box"), IsEmpty());
  FinishWithoutLeaks();
}

TEST_F(DrawTest, ReloadAllLoadsEveryObjectEffectAgain) {
  Start(OneModel(kShaded, R"(["object"])", R"([{"frames": 1}, {"command": "reloadAll"}, {"frames": 1}])"));
  sim->RunTimeline();
  EXPECT_EQ(LogCount("Loading effect file: "), 2u);
  EXPECT_NE(EffectOf(LastFrameTrace(), "ShadedTec"), "");
  FinishWithoutLeaks();
}

// The frame start reads the host's lists in the order the host documents; a hidden object is
// not asked for its order a second time, and an unregistered one is not asked at all.
TEST_F(DrawTest, TheFrameStartReadsTheHostsListsInItsOrder) {
  Start(R"({"models": [{"id": 1, "file": "a.pmd"}, {"id": 5, "file": "b.pmd", "shown": false}],
            "accessories": [{"id": 2, "file": "c.x"}], "timeline": []})");
  sim->Frame();
  std::vector<std::string> calls;
  for (const std::string& call : Calls().Between("OnBeginScene", "OnDrawPrimitive")) {
    if (StartsWith(call, "Exp") || StartsWith(call, "On")) calls.push_back(call);
  }
  EXPECT_THAT(calls,
              ElementsAre("OnBeginScene", "ExpGetPmdNum", "ExpGetAcsNum", "ExpGetPmdID(0)", "ExpGetPmdOrder(0)",
                          "ExpGetPmdDisp(0)", "ExpGetPmdDisp(0)", "ExpGetPmdOrder(0)", "ExpGetPmdID(1)",
                          "ExpGetPmdOrder(1)", "ExpGetPmdDisp(1)", "ExpGetPmdDisp(1)", "ExpGetAcsID(0)",
                          "ExpGetAcsOrder(0)", "ExpGetAcsWorldMat(0)", "ExpGetAcsDisp(0)", "ExpGetAcsDisp(0)",
                          "ExpGetAcsOrder(0)", "OnDrawPrimitive"));
  FinishWithoutLeaks();
}

// The post-processing carrier's own draws are dropped; its effect finishes after the objects,
// at the first non-object draw. It is listed from the frame after its effect loaded.
TEST_F(DrawTest, APostProcessingCarrierIsNotDrawnAndItsEffectFollowsTheObjects) {
  Start(R"({"models": [{"id": 1, "file": "../fixtures/scene/shaded.pmd", "order": 1}],
            "accessories": [{"id": 2, "file": "../fixtures/scene/glow.x", "order": 2}],
            "timeline": [{"frames": 2}]})");
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  const std::vector<std::string> draws = DrawsOf(trace);
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_TRUE(StartsWith(draws[0], kBackground)) << draws[0];
  EXPECT_NE(draws[1].find("technique=ShadedTec pass=Shade"), std::string::npos) << draws[1];
  const std::string glow = EffectOf(trace, "Glow");
  ASSERT_NE(glow, "");
  EXPECT_EQ(draws[2], "DrawPrimitiveUP TRIANGLEFAN count=2 stride=32 " + glow + " technique=Glow pass=Tint");
  EXPECT_EQ(draws[3], kOverlay);
  EXPECT_THAT(Printed("box"), IsEmpty());
  FinishWithoutLeaks();
}

}  // namespace
