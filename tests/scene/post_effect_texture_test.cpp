// A texture loaded from an image file and shared through the texture cache by a post-processing
// effect and an object effect: loaded once, read again after "Reload All", kept through a
// device reset.
#include "scene/offscreen_scene_fixture.h"
#include "support/apng_writer.h"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// Both effects written by WriteScene declare the same texture with ResourceName "stamp.png", so
// the tests can count how often that file is read and how many such textures are alive.
class PostEffectTextureTest : public TargetSceneTest {
 protected:
  void WriteScene() {
    // The image is a 2x2 still PNG, and that size is what the " 2x2 " filter of LiveWith picks out
    // among the live objects below.
    Write("stamp.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF})));
    // Both effects use these declarations word for word, so each asks for the same resource name;
    // the pixel shader only samples the stamp at (0, 0).
    const std::string stamp = "texture Stamp < string ResourceName = \"stamp.png\"; >;\n"
                              "sampler StampSamp = sampler_state { texture = <Stamp>; };\n"
                              "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
                              "float4 PS() : COLOR { return tex2D(StampSamp, float2(0, 0)); }\n";
    // The STANDARDSGLOBAL annotations with ScriptClass "scene" and ScriptOrder "postprocess" make
    // this a post effect: its script lets the scene draw (ScriptExternal=Color), then runs pass P
    // once over the buffer.
    Write("overlay.fx", "float Script : STANDARDSGLOBAL < string ScriptOutput = \"color\"; string ScriptClass = "
                        "\"scene\"; string ScriptOrder = \"postprocess\"; > = 0.8;\n" +
                            stamp +
                            "technique Overlay < string Script = \"ScriptExternal=Color; Pass=P;\"; > {\n"
                            "  pass P < string Script = \"Draw=Buffer;\"; > {\n"
                            "    VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n");
    // KvlPass "object" makes this an effect for the model's objects, the second user of the same
    // texture.
    Write("stamped.fx", stamp + "technique Stamped < string KvlPass = \"object\"; > {\n"
                                "  pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n");
  }
  std::string SceneText(const std::string& timeline) {
    return R"({"window": {"language": "english"}, "models": [{"id": 1, "file": ")" + Json(Path("stamped.pmd")) +
           R"("}], "accessories": [{"id": 2, "file": ")" + Json(Path("overlay.x")) + R"(", "order": 2}],
           "timeline": )" + timeline + "}";
  }
};

TEST_F(PostEffectTextureTest, TwoEffectsShareOneLoadOfTheFile) {
  WriteScene();
  Start(SceneText(R"([{"frames": 2}])"));
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), IsEmpty());
  // There is a single load across two frames and two effects, so the second effect is handed the
  // cached texture instead of reading the file again.
  EXPECT_EQ(LogCount("Loading texture file: " + winsim::AnsiToUtf8(Path("stamp.png"))), 1u);
  const std::vector<std::string> frame = LastFrameTrace();
  EXPECT_NE(EffectOf(frame, "Overlay"), "");
  EXPECT_NE(EffectOf(frame, "Stamped"), "");
  // One texture, 2 x 2, in the managed pool, for both effects.
  EXPECT_EQ(LiveWith(" 2x2 ").size(), 1u) << ::testing::PrintToString(winsim::LiveObjects());
  FinishWithoutLeaks();
}

TEST_F(PostEffectTextureTest, ReloadAllReadsTheFileAgainAndAResetKeepsIt) {
  WriteScene();
  Start(SceneText(R"([{"frames": 1}, {"command": "reloadAll"}, {"frames": 1}, {"resetDevice": true},
                      {"frames": 1}])"));
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), IsEmpty());
  // There are two loads, the first and the one forced by reloadAll; the device reset between the
  // later frames reads nothing.
  EXPECT_EQ(LogCount("Loading texture file: " + winsim::AnsiToUtf8(Path("stamp.png"))), 2u);
  EXPECT_THAT(Printed("log"), Contains("done."));
  const std::vector<std::string> frame = LastFrameTrace();
  EXPECT_NE(EffectOf(frame, "Overlay"), "");
  EXPECT_NE(EffectOf(frame, "Stamped"), "");
  EXPECT_EQ(LiveWith(" 2x2 ").size(), 1u) << ::testing::PrintToString(winsim::LiveObjects());
  FinishWithoutLeaks();
}

}  // namespace
