// A subset's material texture and sphere map as the host loads them: they reach GetTexture and
// GetSphereMapTexture, the host binds the texture for the draw, and the plug-in hands them to
// effects, picks techniques by them and reads the toon colour from the bound texture.
#include "scene/offscreen_scene_fixture.h"
#include "support/apng_writer.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class MaterialTextureTest : public TargetSceneTest {
 protected:
  void TearDown() override {
    winsim::SetTracedParameters({});
    TargetSceneTest::TearDown();
  }

  // The values of `parameter` after each draw of the last frame, in order.
  std::vector<std::string> Values(const std::string& parameter) const {
    std::vector<std::string> values;
    for (const std::string& line : LastFrameTrace()) {
      const size_t at = line.find(" " + parameter + "=");
      if (StartsWith(line, "Parameter ") && at != std::string::npos) values.push_back(line.substr(at + parameter.size() + 2));
    }
    return values;
  }
};

TEST_F(MaterialTextureTest, TexturesReachTheEffectTheTechniqueChoiceAndTheToonColour) {
  // The bottom-left texel of the texture is the toon colour of a model drawn without the host's effect.
  Write("tex.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFF336699, 0xFFFF0000})));
  Write("sphere.png", apngwriter::Write(apngwriter::StillChunks(1, 1, {0xFF00FF00})));
  Write("model.fx",
        "texture ObjectTexture : MATERIALTEXTURE;\n"
        "texture ObjectSphere : MATERIALSPHEREMAP;\n"
        "float4 Toon : TOONCOLOR;\n"
        "bool use_texture;\n"
        "bool use_spheremap;\n"
        "technique Textured < string KvlPass = \"object\"; bool UseTexture = true; > { pass P { } }\n"
        "technique Bare < string KvlPass = \"object\"; bool UseTexture = false; > { pass P { } }\n");
  winsim::SetTracedParameters({"ObjectTexture", "ObjectSphere", "Toon", "use_texture", "use_spheremap"});
  Start(R"({"models": [{"id": 1, "file": ")" + Json(Path("model.pmd")) + R"(", "subsets": [
              {"material": {"texture": "tex.png", "sphere": "sphere.png"}, "sphereMode": 1, "hostEffect": false},
              {"hostEffect": false}]}],
            "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), ::testing::IsEmpty());
  const std::vector<std::string> draws = Matching(LastFrameTrace(), "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_TRUE(Has(draws[0], "technique=Textured pass=P")) << draws[0];
  EXPECT_TRUE(Has(draws[1], "technique=Bare pass=P")) << draws[1];

  const std::vector<std::string> textures = Values("ObjectTexture");
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_TRUE(StartsWith(textures[0], "texture#")) << textures[0];
  EXPECT_TRUE(Has(textures[0], " 2x2 A8R8G8B8 MANAGED ")) << textures[0];
  EXPECT_EQ(textures[1], "null");
  const std::vector<std::string> spheres = Values("ObjectSphere");
  ASSERT_EQ(spheres.size(), 2u);
  EXPECT_TRUE(Has(spheres[0], " 1x1 A8R8G8B8 MANAGED ")) << spheres[0];
  EXPECT_EQ(spheres[1], "null");
  EXPECT_THAT(Values("use_texture"), ElementsAre("1", "0"));
  EXPECT_THAT(Values("use_spheremap"), ElementsAre("1", "0"));
  // The toon colour comes from the texture the host bound to stage 0 for the draw.
  EXPECT_THAT(Values("Toon"), ElementsAre("0.2,0.4,0.6,1", "1,1,1,1"));
  FinishWithoutLeaks();
}

TEST_F(MaterialTextureTest, AnImageTheHostCannotLoadIsNoTextureAndSaysWhereItWasLookedFor) {
  Start(R"({"models": [{"id": 1, "file": ")" + Json(Path("model.pmd")) +
        R"(", "subsets": [{"material": {"texture": "missing.png"}}]}], "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  EXPECT_THAT(Printed("event"),
              Contains("texture missing.png cannot be loaded (looked for " + Path("missing.png") + ")"));
  EXPECT_THAT(Printed("frame"), Contains(HasSubstr("reps=1")));
  FinishWithoutLeaks();
}

}  // namespace
