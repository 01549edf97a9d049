// The host's draws through the real plug-in: objects drawn through their effects, draws passed
// through, held back or re-applied, and the values the effects received, read from the trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/offscreen_scene_fixture.h"
#include "scene/scene_fixture.h"
#include "simhost/host_state.h"
#include "support/apng_writer.h"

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

// ---- the host's values of each draw --------------------------------------------------------------

// An effect reading one of the values the host gives a draw (its effect's matrices, colours and
// flags, the hook library's answers about the material), and what that value is at each draw of
// HostValueScene() (by "technique/subset"; "Whole/accessory" is the accessory's). A value the
// draw does not write is not checked. "{...}" names a matrix of the scene: {identity}, {light}
// (the light's view-projection), {world} and {rotation} (the accessory's world, without its
// translation) and {world light} (their product); "{texture WxH}" a texture of that size.
struct HostValueCase {
  const char* name;
  const char* declaration;  // of the parameter `name`
  std::map<std::string, std::string> values;
};

void PrintTo(const HostValueCase& c, std::ostream* os) { *os << c.name; }

// A model whose two subsets differ in every value (the first has a texture, a sphere map of
// mode 2 and toon shading, the second none), drawn self-shadowed and as edges, and an
// accessory drawn once; every draw with the host's effect.
std::string HostValueScene(const std::string& model, const std::string& accessory) {
  return R"({"models": [{"id": 1, "file": ")" + model + R"(", "subsets": [
              {"material": {"diffuse": [1, 0, 0, 0.5], "specular": [0.1, 0.2, 0.3, 1], "texture": "tex.png",
                            "sphere": "sphere.png"},
               "sphereMode": 2, "toon": true, "edgeColor": [0.1, 0.2, 0.3, 0.4], "toonColor": [0.5, 0.6, 0.7, 1],
               "draws": ["object_ss", "edge"]},
              {"material": {"diffuse": [0, 1, 0, 1], "specular": [0.4, 0.5, 0.6, 1]}, "sphereMode": 0, "toon": false,
               "edgeColor": [0.9, 0.8, 0.7, 0.6], "toonColor": [0.2, 0.3, 0.4, 1], "draws": ["object_ss", "edge"]}]}],
            "accessories": [{"id": 2, "file": ")" + accessory + R"(",
              "world": [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1],
              "subsets": [{"material": {"diffuse": [0.2, 0.2, 0.2, 1]}, "edgeColor": [0.3, 0.3, 0.3, 1],
                           "draws": ["object"]}]}],
            "timeline": [{"frames": 1}]})";
}

class HostValueTest : public TargetSceneTest, public ::testing::WithParamInterface<HostValueCase> {
 protected:
  void TearDown() override {
    winsim::SetTracedParameters({});
    TargetSceneTest::TearDown();
  }

  void WriteImages() {
    Write("tex.png", apngwriter::Write(apngwriter::StillChunks(1, 1, {0xFF336699})));
    Write("sphere.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00})));
  }

  // The technique of each draw through the effects and the value of the traced parameter
  // printed after it, by "technique/subset".
  std::map<std::string, std::string> DrawsAndValues() const {
    std::map<std::string, std::string> seen;
    std::string drawn;
    for (const std::string& line : LastFrameTrace()) {
      if (StartsWith(line, "DrawIndexedPrimitive ") && !Has(line, " technique=MainTec ")) {
        std::string technique = line.substr(line.find(" technique=") + 11);
        technique = technique.substr(0, technique.find(' '));
        drawn = technique + "/" + (technique == "Whole" ? "accessory" : Has(line, " start=0 ") ? "0" : "1");
        seen[drawn];
      } else if (StartsWith(line, "Parameter ") && !drawn.empty()) {
        seen[drawn] = line.substr(line.find('=') + 1);
        drawn.clear();
      }
    }
    return seen;
  }

  // A matrix as the trace prints it.
  static std::string Text(const D3DXMATRIX& m) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", static_cast<const float*>(m)[i]);
      text += (i ? "," : "") + std::string(number);
    }
    return text;
  }

  static std::string Resolve(const std::string& value) {
    const D3DXMATRIX light = simhost::HostNow().lightViewProjection;
    const D3DXMATRIX world(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1);
    const D3DXMATRIX rotation(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    if (value == "{identity}") return Text(identity);
    if (value == "{light}") return Text(light);
    if (value == "{world}") return Text(world);
    if (value == "{rotation}") return Text(rotation);
    if (value == "{world light}") return Text(world * light);
    return value;
  }
};

TEST_P(HostValueTest, EachDrawSeesTheValueOfThatDraw) {
  const HostValueCase& c = GetParam();
  const std::string effect = std::string(c.declaration) +
                             "technique Whole < string KvlPass = \"object\"; > { pass P { } }\n"
                             "technique SelfShadowed < string KvlPass = \"object_ss\"; > { pass P { } }\n"
                             "technique Outline < string KvlPass = \"edge\"; > { pass P { } }\n";
  Write("model.fx", effect);
  Write("accessory.fx", effect);
  WriteImages();
  winsim::SetTracedParameters({c.name});
  Start(HostValueScene(Json(Path("model.pmd")), Json(Path("accessory.x"))));
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), ::testing::IsEmpty());

  std::map<std::string, std::string> seen = DrawsAndValues();
  for (const auto& [draw, value] : c.values) {
    ASSERT_TRUE(seen.count(draw)) << draw << " was not drawn through the effect";
    if (StartsWith(value, "{texture ")) {  // a texture of that size
      EXPECT_TRUE(StartsWith(seen[draw], "texture#")) << draw << ": " << seen[draw];
      EXPECT_TRUE(Has(seen[draw], " " + value.substr(9, value.size() - 10) + " ")) << draw << ": " << seen[draw];
    } else {
      EXPECT_EQ(seen[draw], Resolve(value)) << draw;
    }
  }
  FinishWithoutLeaks();
}

// Each material flag alone chooses the technique of the first subset, which has it, and not of
// the second, which has not.
TEST_F(HostValueTest, EachMaterialFlagChoosesTheTechniqueOfEachDraw) {
  for (const char* flag : {"UseTexture", "UseSphereMap", "UseToon"}) {
    SCOPED_TRACE(flag);
    const std::string effect = std::string("technique With < string KvlPass = \"object_ss\"; bool ") + flag +
                               " = true; > { pass P { } }\n"
                               "technique Without < string KvlPass = \"object_ss\"; > { pass P { } }\n";
    Write("model.fx", effect);
    Write("accessory.fx", effect);
    WriteImages();
    Start(HostValueScene(Json(Path("model.pmd")), Json(Path("accessory.x"))));
    sim->RunTimeline();
    const std::map<std::string, std::string> seen = DrawsAndValues();
    EXPECT_TRUE(seen.count("With/0")) << "the first subset was not drawn with its flag";
    EXPECT_TRUE(seen.count("Without/1")) << "the second subset was not drawn without the flag";
    EXPECT_FALSE(seen.count("With/1") || seen.count("Without/0"));
    FinishWithoutLeaks();
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostValues, HostValueTest,
    ::testing::Values(
        HostValueCase{"matWorld", "float4x4 matWorld;\n",
                      {{"SelfShadowed/0", "{identity}"}, {"Whole/accessory", "{world}"}}},
        HostValueCase{"matRotate", "float4x4 matRotate;\n",
                      {{"SelfShadowed/0", "{identity}"}, {"Whole/accessory", "{rotation}"}}},
        HostValueCase{"matLightViewProj", "float4x4 matLightViewProj;\n",
                      {{"SelfShadowed/0", "{light}"}, {"Whole/accessory", "{world light}"}}},
        HostValueCase{"LightWVP", "float4x4 LightWVP : WORLDVIEWPROJECTION < string Object = \"Light\"; >;\n",
                      {{"SelfShadowed/0", "{light}"}, {"Whole/accessory", "{world light}"}}},
        HostValueCase{"EgColor", "float4 EgColor;\n",
                      {{"SelfShadowed/0", "0.1,0.2,0.3,0.4"},
                       {"SelfShadowed/1", "0.9,0.8,0.7,0.6"},
                       {"Outline/0", "0.1,0.2,0.3,0.4"},
                       {"Outline/1", "0.9,0.8,0.7,0.6"},
                       {"Whole/accessory", "0.3,0.3,0.3,1"}}},
        HostValueCase{"Edge", "float4 Edge : EDGECOLOR;\n",
                      {{"Outline/0", "0.1,0.2,0.3,0.4"}, {"Outline/1", "0.9,0.8,0.7,0.6"}}},
        // A self-shadowed draw's diffuse alpha is the host's edge alpha.
        HostValueCase{"Diffuse", "float4 Diffuse : DIFFUSE < string Object = \"Geometry\"; >;\n",
                      {{"SelfShadowed/0", "1,0,0,0.4"}, {"SelfShadowed/1", "0,1,0,0.6"}}},
        HostValueCase{"ToonColor", "float4 ToonColor;\n",
                      {{"SelfShadowed/0", "0.5,0.6,0.7,1"}, {"SelfShadowed/1", "0.2,0.3,0.4,1"}, {"Outline/1", "1,1,1,1"}}},
        HostValueCase{"SpcColor", "float4 SpcColor;\n",
                      {{"SelfShadowed/0", "0.1,0.2,0.3,1"}, {"SelfShadowed/1", "0.4,0.5,0.6,1"}}},
        HostValueCase{"DifColor", "float4 DifColor;\n",
                      {{"SelfShadowed/0", "1,0,0,0.5"}, {"SelfShadowed/1", "0,1,0,1"}}},
        HostValueCase{"transp", "bool transp;\n",
                      {{"SelfShadowed/0", "1"}, {"SelfShadowed/1", "0"}, {"Whole/accessory", "0"}}},
        // Read from the host's effect as the draw's pass kind changes.
        HostValueCase{"parthf", "bool parthf;\n",
                      {{"SelfShadowed/0", "1"}, {"Outline/0", "0"}, {"SelfShadowed/1", "1"}, {"Outline/1", "0"}}},
        // The hook library's answers about the draw's material.
        HostValueCase{"ObjectTexture", "texture ObjectTexture : MATERIALTEXTURE;\n",
                      {{"Outline/0", "{texture 1x1}"}, {"Outline/1", "null"}}},
        HostValueCase{"use_texture", "bool use_texture;\n", {{"Outline/0", "1"}, {"Outline/1", "0"}}},
        HostValueCase{"ObjectSphere", "texture ObjectSphere : MATERIALSPHEREMAP;\n",
                      {{"Outline/0", "{texture 2x2}"}, {"Outline/1", "null"}}},
        HostValueCase{"use_spheremap", "bool use_spheremap;\n", {{"Outline/0", "1"}, {"Outline/1", "0"}}},
        HostValueCase{"spadd", "bool spadd;\n", {{"Outline/0", "1"}, {"Outline/1", "0"}}},
        HostValueCase{"use_toon", "bool use_toon;\n", {{"Outline/0", "1"}, {"Outline/1", "0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the object walk at a change of pass kind ---------------------------------------------------

class ObjectWalkTest : public HostValueTest {
 protected:
  // The values of `parameter` printed after each draw of the last frame, by "effect technique".
  std::vector<std::pair<std::string, std::string>> ValuesByDraw(const std::string& parameter) const {
    std::vector<std::pair<std::string, std::string>> values;
    std::string drawn;
    for (const std::string& line : LastFrameTrace()) {
      if (StartsWith(line, "DrawIndexedPrimitive ") && !Has(line, " technique=MainTec ")) {
        const std::string pass = line.substr(line.find(" effect#") + 1);
        drawn = pass.substr(0, pass.find(" pass="));
      } else if (StartsWith(line, "Parameter ") && Has(line, " " + parameter + "=") && !drawn.empty()) {
        values.emplace_back(drawn, line.substr(line.find('=') + 1));
        drawn.clear();
      }
    }
    return values;
  }
};

// Drawn self-shadowed and then as edges, subset after subset, an object's matrices do not change:
// they are written at its first change of pass kind only.
TEST_F(ObjectWalkTest, UnchangedMatricesAreWrittenOncePerPass) {
  Write("model.fx",
        "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
        "technique SelfShadowed < string KvlPass = \"object_ss\"; > { pass P { } }\n"
        "technique Outline < string KvlPass = \"edge\"; > { pass P { } }\n");
  WriteImages();
  winsim::SetTracedParameters({"WorldViewProjection"});
  Start(HostValueScene(Json(Path("model.pmd")), Json(Path("accessory.x"))));
  sim->RunTimeline();
  const std::vector<std::string> trace = LastFrameTrace();
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& line) { return StartsWith(line, "SetParameter ") && Has(line, " WorldViewProjection"); }),
            1);
  const auto values = ValuesByDraw("WorldViewProjection");
  ASSERT_EQ(values.size(), 4u);
  for (const auto& [draw, value] : values) EXPECT_EQ(value, values[0].second) << draw;
  FinishWithoutLeaks();
}

// A parameter shared through the effect pool is written by every effect that declares it, so
// each object writes its own value again at its next change of pass kind.
TEST_F(ObjectWalkTest, ASharedMatrixIsWrittenAgainAtEveryChangeOfPassKind) {
  const std::string effect =
      "shared float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
      "technique Depth < string KvlPass = \"zplot\"; > { pass P { } }\n"
      "technique Whole < string KvlPass = \"object\"; > { pass P { } }\n";
  Write("a.fx", effect);
  Write("b.fx", effect);
  winsim::SetTracedParameters({"WorldViewProjection"});
  Start(R"({"accessories": [
              {"id": 1, "file": ")" + Json(Path("a.x")) + R"(", "world": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1],
               "subsets": [{"draws": ["zplot", "object"]}]},
              {"id": 2, "file": ")" + Json(Path("b.x")) + R"(", "world": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1],
               "subsets": [{"draws": ["zplot", "object"]}]}],
            "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), IsEmpty());
  // Both depths first, then both objects: each draw sees its own object's matrix.
  const auto values = ValuesByDraw("WorldViewProjection");
  ASSERT_EQ(values.size(), 4u);
  std::map<std::string, std::set<std::string>> byEffect;
  for (const auto& [draw, value] : values) byEffect[draw.substr(0, draw.find(' '))].insert(value);
  ASSERT_EQ(byEffect.size(), 2u);
  for (const auto& [effectName, seen] : byEffect) EXPECT_EQ(seen.size(), 1u) << effectName << " saw another object's matrix";
  EXPECT_NE(*byEffect.begin()->second.begin(), *byEffect.rbegin()->second.begin());
  FinishWithoutLeaks();
}

}  // namespace
