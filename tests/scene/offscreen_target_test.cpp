// Offscreen render targets through the real plug-in: the first repetition of the scene draws
// into the declared target with its clear values and DefaultEffect rules, the target's mipmaps
// are made, the host's target comes back for the last repetition, and the target follows the
// viewport and survives a device reset.
#include "scene/offscreen_scene_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kMirror[] = "../fixtures/scene/mirror.pmd";
constexpr char kShaded[] = "../fixtures/scene/shaded.pmd";
constexpr char kPlain[] = "../fixtures/scene/plain.pmd";
constexpr char kSubset0[] = "DrawIndexedPrimitive TRIANGLELIST base=0 min=0 vertices=4 start=0 count=2";

// The mirror (declaring the target), a shaded model its rules give their own effect, and a
// plain model that its rules leave to the host's shading.
std::string MirrorScene(const std::string& timeline = R"([{"frames": 2}])") {
  return std::string(R"({"window": {"language": "english"}, "models": [)") + R"({"id": 1, "file": ")" + kMirror +
         R"("}, {"id": 2, "file": ")" + kShaded + R"("}, {"id": 3, "file": ")" + kPlain + R"("}], "timeline": )" +
         timeline + "}";
}

class OffScreenTargetTest : public TargetSceneTest {};

TEST_F(OffScreenTargetTest, TheFirstRepetitionDrawsTheTargetByItsRules) {
  Start(MirrorScene());
  sim->RunTimeline();
  EXPECT_THAT(Printed("log"), Contains("Info: new OffScreen RenderTarget: MirrorRT"));
  EXPECT_THAT(Printed("box"), IsEmpty());
  EXPECT_TRUE(StartsWith(Printed("frame").back(), "2 ")) << Printed("frame").back();
  EXPECT_TRUE(Has(Printed("frame").back(), " reps=2 ")) << Printed("frame").back();

  const std::vector<std::string> frame = LastFrameTrace();
  const std::vector<std::vector<std::string>> scenes = Scenes(frame);
  ASSERT_EQ(scenes.size(), 3u);  // the host's first BeginScene, then the plug-in's two

  // Into the target: its level 0, its own depth buffer, its clear colour and depth.
  const std::vector<std::string> begin = Between(frame, 0);
  ASSERT_EQ(begin.size(), 4u) << ::testing::PrintToString(begin);
  EXPECT_TRUE(StartsWith(begin[0], "SetRenderTarget 0 texture#")) << begin[0];
  EXPECT_TRUE(StartsWith(begin[1], "SetDepthStencilSurface surface#")) << begin[1];
  EXPECT_EQ(begin[2], "SetViewport 0,0 128x64 z=0..1");  // the whole target
  EXPECT_EQ(begin[3], "Clear TARGET|ZBUFFER|STENCIL color=FF7F3F00 z=0.75 stencil=0");
  const std::string level0 = begin[0].substr(std::string("SetRenderTarget 0 ").size());
  const std::string texture = level0.substr(0, level0.find('/'));

  // The first repetition: no background, no mirror (self = hide); the shaded model through the
  // rule's effect, the plain one as the host draws it.
  const std::vector<std::string> draws = Matching(scenes[1], "Draw");
  ASSERT_EQ(draws.size(), 2u) << ::testing::PrintToString(scenes[1]);
  EXPECT_TRUE(Has(draws[0], "technique=MirrorObjectTec pass=Flat")) << draws[0];
  EXPECT_TRUE(Has(draws[1], "technique=MainTec pass=DrawObject")) << draws[1];

  // Then the target's mipmaps and the host's own targets for the last repetition.
  EXPECT_THAT(Between(frame, 1), ElementsAre("GenerateMipSubLevels " + texture, "SetRenderTarget 0 backbuffer",
                                             "SetDepthStencilSurface autodepthstencil",
                                             "SetViewport 0,0 640x480 z=0..1"));
  const std::vector<std::string> mainDraws = Matching(scenes[2], "Draw");
  ASSERT_EQ(mainDraws.size(), 5u) << ::testing::PrintToString(scenes[2]);
  EXPECT_TRUE(Has(mainDraws[1], "technique=MirrorTec pass=Reflect")) << mainDraws[1];
  EXPECT_TRUE(Has(mainDraws[2], "technique=ShadedTec pass=Shade")) << mainDraws[2];
  EXPECT_TRUE(Has(mainDraws[3], "technique=MainTec pass=DrawObject")) << mainDraws[3];

  // The target's texture is the declared size, with every level.
  EXPECT_THAT(LiveWith(texture + " 128x64 "), Not(IsEmpty()));
  FinishWithoutLeaks();
}

TEST_F(OffScreenTargetTest, ClearFlagsFollowTheDeclaration) {
  struct Case {
    const char* annotations;
    const char* clear;
  };
  const Case cases[] = {
      {"", "Clear STENCIL color=00000000 z=1 stencil=0"},
      {"float4 ClearColor = {0, 0, 1, 0.5};", "Clear TARGET|STENCIL color=7F0000FF z=1 stencil=0"},
      {"float ClearDepth = 0.25;", "Clear ZBUFFER|STENCIL color=00000000 z=0.25 stencil=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotations);
    Write("owner.fx", std::string("texture T : OFFSCREENRENDERTARGET < int Width = 16; int Height = 16; ") +
                          c.annotations + " >;\ntechnique Empty < string KvlPass = \"object\"; > { }\n");
    Start(R"({"models": [{"id": 1, "file": ")" + Json(Path("owner.pmd")) + R"("}, {"id": 2, "file": "plain.pmd"}],
              "timeline": [{"frames": 1}]})");
    sim->RunTimeline();
    const std::vector<std::string> begin = Between(LastFrameTrace(), 0);
    ASSERT_EQ(begin.size(), 4u) << ::testing::PrintToString(begin);
    EXPECT_EQ(begin[3], c.clear);
    FinishWithoutLeaks();
  }
}

TEST_F(OffScreenTargetTest, AViewportRelativeTargetIsRecreatedAfterAViewportChange) {
  Write("owner.fx", "texture T : OFFSCREENRENDERTARGET < float2 ViewportRatio = {0.5, 0.5}; >;\n"
                    "technique Empty < string KvlPass = \"object\"; > { }\n");
  Start(R"({"models": [{"id": 1, "file": ")" + Json(Path("owner.pmd")) + R"("}],
            "timeline": [{"frames": 1}, {"viewport": {"width": 400, "height": 300}}, {"frames": 1}]})");
  sim->Run(sim->SceneData().timeline[0].action);
  const std::string before = Between(LastFrameTrace(), 0).at(0);
  EXPECT_THAT(LiveWith(" 320x240 A8R8G8B8 DEFAULT"), Not(IsEmpty()));

  sim->Run(sim->SceneData().timeline[1].action);
  sim->Run(sim->SceneData().timeline[2].action);
  const std::string after = Between(LastFrameTrace(), 0).at(0);
  EXPECT_TRUE(StartsWith(after, "SetRenderTarget 0 texture#")) << after;
  EXPECT_NE(after, before);
  EXPECT_THAT(LiveWith(" 200x150 A8R8G8B8 DEFAULT"), Not(IsEmpty()));
  EXPECT_THAT(LiveWith(" 320x240 A8R8G8B8 DEFAULT"), IsEmpty());
  EXPECT_THAT(Printed("box"), IsEmpty());
  FinishWithoutLeaks();
}

TEST_F(OffScreenTargetTest, TheTargetKeepsWorkingAfterADeviceReset) {
  Start(MirrorScene(R"([{"frames": 1}, {"resetDevice": true}, {"frames": 1}])"));
  sim->RunTimeline();
  EXPECT_THAT(Printed("log"), Contains("done."));
  EXPECT_THAT(Printed("box"), IsEmpty());
  const std::vector<std::string> frame = LastFrameTrace();
  ASSERT_EQ(Scenes(frame).size(), 3u);
  const std::vector<std::string> begin = Between(frame, 0);
  ASSERT_EQ(begin.size(), 4u) << ::testing::PrintToString(begin);
  EXPECT_TRUE(StartsWith(begin[0], "SetRenderTarget 0 texture#")) << begin[0];
  EXPECT_TRUE(StartsWith(begin[1], "SetDepthStencilSurface surface#")) << begin[1];
  const std::vector<std::string> draws = Matching(Scenes(frame)[1], "Draw");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_TRUE(Has(draws[0], "technique=MirrorObjectTec pass=Flat")) << draws[0];
  FinishWithoutLeaks();
}

// A target whose texture could not be made again after a reset is left out of the frame: the
// host is not asked to draw the scene for it, and nothing meant for it reaches the back buffer.
TEST_F(OffScreenTargetTest, ATargetWithoutItsTextureAfterAFailedResetIsSkipped) {
  Start(MirrorScene(R"([{"frames": 1}, {"fault": "IDirect3DDevice9::CreateTexture"}, {"resetDevice": true},
                        {"frames": 1}])"));
  sim->RunTimeline();
  ASSERT_THAT(Printed("box"), Contains("main \"Fennivar\" 0x10 Failed to reset Fennivar"));
  EXPECT_TRUE(Has(Printed("frame").back(), " reps=1 ")) << Printed("frame").back();
  const std::vector<std::string> frame = LastFrameTrace();
  EXPECT_EQ(Scenes(frame).size(), 1u) << ::testing::PrintToString(frame);
  EXPECT_THAT(Matching(frame, "SetRenderTarget"), IsEmpty());
  for (const std::string& draw : Matching(frame, "Draw"))
    EXPECT_FALSE(Has(draw, "MirrorObjectTec")) << draw;  // the target's effect draws nothing
  FinishWithoutLeaks();
}

// A host that does not repeat the scene reports no repetition left at the first draw: the
// target is finished without having been drawn, nothing is restored, and the frame is drawn
// once on the host's own target.
TEST_F(OffScreenTargetTest, AHostThatReportsNoRepetitionsSkipsTheTargets) {
  std::string scene = MirrorScene();
  scene.insert(1, R"("repeatScene": false, )");
  Start(scene);
  sim->RunTimeline();
  EXPECT_EQ(Calls().Only({"ExpSetRenderRepeatCount"}).size(), 2u) << "asked in both frames";
  EXPECT_TRUE(Has(Printed("frame").back(), " reps=1 ")) << Printed("frame").back();
  const std::vector<std::string> frame = LastFrameTrace();
  ASSERT_EQ(Scenes(frame).size(), 2u) << ::testing::PrintToString(frame);
  const std::vector<std::string> between = Between(frame, 0);
  ASSERT_EQ(between.size(), 1u) << ::testing::PrintToString(between);
  EXPECT_TRUE(StartsWith(between[0], "GenerateMipSubLevels texture#")) << between[0];
  EXPECT_THAT(Matching(frame, "SetRenderTarget"), IsEmpty());
  const std::vector<std::string> draws = Matching(Scenes(frame)[1], "Draw");
  ASSERT_EQ(draws.size(), 5u) << ::testing::PrintToString(draws);
  EXPECT_TRUE(Has(draws[1], "technique=MirrorTec pass=Reflect")) << draws[1];
  for (const std::string& draw : draws) EXPECT_FALSE(Has(draw, "MirrorObjectTec")) << draw;
  FinishWithoutLeaks();
}

TEST_F(OffScreenTargetTest, AnAntialiasedTargetIsResolvedOnlyWhileTheDeviceAntialiases) {
  Write("owner.fx", "texture T : OFFSCREENRENDERTARGET < int Width = 32; int Height = 32; bool AntiAlias = true; >;\n"
                    "technique Empty < string KvlPass = \"object\"; > { }\n");
  for (bool antialias : {true, false}) {
    SCOPED_TRACE(antialias);
    Start(R"({"device": {"multisample": 4, "antialias": )" + std::string(antialias ? "true" : "false") +
          R"(}, "models": [{"id": 1, "file": ")" + Json(Path("owner.pmd")) + R"("}], "timeline": [{"frames": 1}]})");
    sim->RunTimeline();
    const std::vector<std::string> frame = LastFrameTrace();
    const std::vector<std::string> begin = Between(frame, 0);
    ASSERT_FALSE(begin.empty());
    const std::vector<std::string> finish = Between(frame, 1);
    ASSERT_FALSE(finish.empty());
    if (antialias) {
      // Drawn into the multisampled surface, then resolved into level 0.
      EXPECT_TRUE(StartsWith(begin[0], "SetRenderTarget 0 surface#")) << begin[0];
      const std::string surface = begin[0].substr(std::string("SetRenderTarget 0 ").size());
      EXPECT_TRUE(StartsWith(finish[0], "StretchRect " + surface + " -> texture#")) << finish[0];
      EXPECT_THAT(LiveWith(surface + " 32x32 A8R8G8B8 DEFAULT"), Not(IsEmpty()));
    } else {
      EXPECT_TRUE(StartsWith(begin[0], "SetRenderTarget 0 texture#")) << begin[0];
      EXPECT_TRUE(StartsWith(finish[0], "GenerateMipSubLevels texture#")) << finish[0];
    }
    FinishWithoutLeaks();
  }
}

}  // namespace
