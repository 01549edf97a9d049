// A post-processing effect with its own render and depth-stencil targets through the real
// plug-in: the scene is redirected into its texture (through multisampled copies while the
// device antialiases) and one full-screen quad draws the result to the restored target.
#include <winsim/dxerr9.h>

#include "scene/offscreen_scene_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kPost[] = "../fixtures/scene/post_copy.x";
constexpr char kShaded[] = "../fixtures/scene/shaded.pmd";
constexpr char kBackground[] = "DrawPrimitive TRIANGLELIST start=0 count=2";
constexpr char kOverlay[] = "DrawPrimitive LINELIST start=0 count=2";
constexpr char kQuad[] = "DrawPrimitiveUP TRIANGLEFAN count=2 stride=32";

// The carrier's effect is loaded in the first frame and runs from the second on.
std::string PostScene(const std::string& device, int frames = 2) {
  return R"({"window": {"language": "english"}, "device": )" + device + R"(, "models": [{"id": 1, "file": ")" +
         kShaded + R"("}], "accessories": [{"id": 2, "file": ")" + kPost + R"(", "order": 2}],
         "timeline": [{"frames": )" + std::to_string(frames) + "}]}";
}

class PostEffectTargetTest : public TargetSceneTest {
 protected:
  // The surface after "SetRenderTarget 0 " and "SetDepthStencilSurface " in `lines`, in order.
  static std::vector<std::string> Targets(const std::vector<std::string>& lines) {
    std::vector<std::string> targets;
    for (const std::string& line : lines) {
      if (StartsWith(line, "SetRenderTarget 0 ") || StartsWith(line, "SetDepthStencilSurface ") ||
          StartsWith(line, "Clear ") || StartsWith(line, "StretchRect ") || StartsWith(line, "Draw"))
        targets.push_back(line);
    }
    return targets;
  }
};

TEST_F(PostEffectTargetTest, WithoutAntialiasingTheSceneGoesStraightIntoTheTexture) {
  Start(PostScene(R"({"antialias": false})"));
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), IsEmpty());
  const std::vector<std::string> frame = LastFrameTrace();
  const std::string effect = EffectOf(frame, "PostCopy");
  ASSERT_NE(effect, "");
  const std::vector<std::string> lines = Targets(frame);
  // The host's clear, then the effect's targets and clears, the scene, the restore and the quad.
  ASSERT_GE(lines.size(), 10u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(StartsWith(lines[1], "SetRenderTarget 0 texture#")) << lines[1];
  EXPECT_TRUE(StartsWith(lines[2], "SetDepthStencilSurface surface#")) << lines[2];
  EXPECT_EQ(lines[3], "Clear TARGET color=FF007FFF z=1 stencil=0");
  EXPECT_EQ(lines[4], "Clear ZBUFFER|STENCIL color=00000000 z=1 stencil=0");
  EXPECT_TRUE(StartsWith(lines[5], kBackground)) << lines[5];
  EXPECT_TRUE(Has(lines[6], "technique=ShadedTec pass=Shade")) << lines[6];
  EXPECT_EQ(lines[7], "SetRenderTarget 0 backbuffer");
  EXPECT_EQ(lines[8], "SetDepthStencilSurface autodepthstencil");
  EXPECT_EQ(lines[9], std::string(kQuad) + " " + effect + " technique=PostCopy pass=Copy");
  EXPECT_TRUE(StartsWith(lines.back(), kOverlay)) << lines.back();
  EXPECT_THAT(Matching(frame, "StretchRect"), IsEmpty());
  FinishWithoutLeaks();
}

TEST_F(PostEffectTargetTest, WhileAntialiasingTheSceneIsDrawnMultisampledAndResolved) {
  // A multisampled back buffer, and one without samples (the state is on by default).
  for (const char* device : {R"({"multisample": 4})", R"({})"}) {
    SCOPED_TRACE(device);
    Start(PostScene(device));
    sim->RunTimeline();
    EXPECT_THAT(Printed("box"), IsEmpty());
    const std::vector<std::string> frame = LastFrameTrace();
    const std::string effect = EffectOf(frame, "PostCopy");
    ASSERT_NE(effect, "");
    const std::vector<std::string> lines = Targets(frame);
    ASSERT_GE(lines.size(), 14u) << ::testing::PrintToString(lines);
    // The effect binds and clears its own targets ...
    const std::string texture = lines[1].substr(std::string("SetRenderTarget 0 ").size());
    const std::string depth = lines[2].substr(std::string("SetDepthStencilSurface ").size());
    EXPECT_TRUE(StartsWith(texture, "texture#")) << lines[1];
    EXPECT_EQ(lines[3], "Clear TARGET color=FF007FFF z=1 stencil=0");
    EXPECT_EQ(lines[4], "Clear ZBUFFER|STENCIL color=00000000 z=1 stencil=0");
    // ... which the scene then replaces by multisampled copies, cleared the same way.
    EXPECT_TRUE(StartsWith(lines[5], "SetRenderTarget 0 surface#")) << lines[5];
    EXPECT_TRUE(StartsWith(lines[6], "SetDepthStencilSurface surface#")) << lines[6];
    const std::string color = lines[5].substr(std::string("SetRenderTarget 0 ").size());
    const std::string colorDepth = lines[6].substr(std::string("SetDepthStencilSurface ").size());
    EXPECT_EQ(lines[7], "Clear TARGET|ZBUFFER|STENCIL color=FF007FFF z=1 stencil=0");
    EXPECT_TRUE(StartsWith(lines[8], kBackground)) << lines[8];
    EXPECT_TRUE(Has(lines[9], "technique=ShadedTec pass=Shade")) << lines[9];
    // Resolved into the effect's targets, which are bound again for the rest of its script.
    EXPECT_EQ(lines[10], "StretchRect " + color + " -> " + texture + " filter=NONE");
    EXPECT_EQ(lines[11], "StretchRect " + colorDepth + " -> " + depth + " filter=NONE");
    EXPECT_EQ(lines[12], "SetRenderTarget 0 " + texture);
    EXPECT_EQ(lines[13], "SetDepthStencilSurface " + depth);
    EXPECT_THAT(lines, Contains(std::string(kQuad) + " " + effect + " technique=PostCopy pass=Copy"));
    EXPECT_TRUE(StartsWith(lines.back(), kOverlay)) << lines.back();
    EXPECT_THAT(LiveWith(color + " 640x480 A8R8G8B8 DEFAULT"), Not(IsEmpty()));
    FinishWithoutLeaks();
  }
}

TEST_F(PostEffectTargetTest, AMultisampledSurfaceThatCannotBeMadeIsReportedOnce) {
  Start(PostScene(R"({"multisample": 4})", 1));
  sim->RunTimeline();
  winsim::InjectFault("IDirect3DDevice9::CreateRenderTarget", 1, E_OUTOFMEMORY);
  sim->Frame();
  sim->Frame();
  const std::string text = "DirectX Error: " + std::string(DXGetErrorDescription9A(E_OUTOFMEMORY)) + " [8007000E]";
  EXPECT_THAT(Printed("box"), ElementsAre("main \"Fennivar\" 0x10 Failed to process post effect:\\n" + text + "\\n"));
  EXPECT_THAT(Printed("log"), Contains(text));
  // Later frames draw the scene straight into the effect's texture.
  const std::vector<std::string> lines = Targets(LastFrameTrace());
  ASSERT_GE(lines.size(), 6u);
  EXPECT_TRUE(StartsWith(lines[1], "SetRenderTarget 0 texture#")) << lines[1];
  EXPECT_TRUE(StartsWith(lines[5], kBackground)) << lines[5];
  EXPECT_THAT(Matching(LastFrameTrace(), "StretchRect"), IsEmpty());
  FinishWithoutLeaks();
}

}  // namespace
