// Frames written as pictures through the real plug-in: the back buffer and the targets effects
// hold, read back from the PNG files. A mirror shows what its offscreen target holds, a hidden
// object leaves the background, and only the frames asked for are written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scene/scene_fixture.h"
#include "simhost/png_file.h"
#include "simhost/scene_reader.h"
#include "support/gif_writer.h"

namespace {

using ::testing::ElementsAre;

class PicturesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("fennivar-pictures-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    pictures.directory = folder_.string();
  }
  void TearDown() override {
    SceneTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string File(const std::string& name) const { return (folder_ / name).string(); }
  simhost::Picture Load(const std::string& name) {
    simhost::Picture picture;
    std::string error;
    EXPECT_TRUE(simhost::ReadPng(File(name), picture, error)) << error;
    return picture;
  }
  using Rgb = std::array<int, 3>;
  static Rgb At(const simhost::Picture& picture, uint32_t x, uint32_t y) {
    if (x >= picture.width || y >= picture.height) return {-1, -1, -1};
    const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  static void ExpectNear(const Rgb& got, const Rgb& expected, const std::string& where) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[size_t(k)], expected[size_t(k)], 1) << where << " [" << k << "]";
  }

  std::filesystem::path folder_;
};

// A small back buffer and a camera close to the models' unit quads.
constexpr char kMirrorScene[] = R"({
  "window": {"language": "english"},
  "device": {"backBuffer": [64, 48]},
  "camera": {"eye": [0.5, 0.5, -2.5], "at": [0.5, 0.5, 0]},
  "models": [{"id": 2, "file": "../fixtures/scene/shaded.pmd", "order": 1,
              "subsets": [{"material": {"diffuse": [1, 0, 0, 1]}}]},
             {"id": 1, "file": "../fixtures/scene/mirror.pmd", "order": 2}],
  "timeline": [{"frames": 1}]
})";

TEST_F(PicturesTest, TheMirrorShowsWhatItsOffscreenTargetHolds) {
  Start(kMirrorScene);
  sim->RunTimeline();
  EXPECT_THAT(Printed("picture"), ElementsAre(File("frame-0001.png"), File("frame-0001-mirror-MirrorRT.png")));
  EXPECT_THAT(Printed("render"), ::testing::IsEmpty());
  const simhost::Picture frame = Load("frame-0001.png");
  const simhost::Picture target = Load("frame-0001-mirror-MirrorRT.png");
  ASSERT_EQ(frame.width, 64u);
  ASSERT_EQ(target.width, 128u);
  ASSERT_EQ(target.height, 64u);
  // In the target: the shaded model drawn flat by mirror_object.fx over the declared clear colour.
  ExpectNear(At(target, 64, 32), {51, 102, 153}, "target centre");
  ExpectNear(At(target, 1, 1), {128, 64, 0}, "target corner");
  // On screen: the mirror, drawn last over the shaded model, samples the target's centre; the
  // host's background around it.
  ExpectNear(At(frame, 28, 20), At(target, 64, 32), "mirror");
  ExpectNear(At(frame, 0, 0), {0x40, 0x50, 0x60}, "sky");
  FinishWithoutLeaks();
}

// A sphere the host draws with its own shading, shown in frame 1, hidden in frame 2; only
// frames 1, 2 and 4 of five are written.
constexpr char kSphereScene[] = R"({
  "window": {"language": "english"},
  "device": {"backBuffer": [64, 48]},
  "camera": {"eye": [0, 0, -5], "at": [0, 0, 0]},
  "accessories": [{"id": 1, "file": "ball.x", "mesh": {"shape": "sphere", "radius": 1}}],
  "timeline": [{"frames": 1}, {"hide": 1}, {"frames": 4}]
})";

TEST_F(PicturesTest, AHiddenObjectLeavesTheBackgroundAndOnlyTheFramesAskedForAreWritten) {
  pictures.frames = {1, 2, 4};
  Start(kSphereScene);
  sim->RunTimeline();
  EXPECT_THAT(Printed("picture"), ElementsAre(File("frame-0001.png"), File("frame-0002.png"), File("frame-0004.png")));
  const simhost::Picture shown = Load("frame-0001.png"), hidden = Load("frame-0002.png");
  // The sphere's radius is about 18 pixels around the middle (32, 24), where the host's axis
  // cross is; the background is the same along a row.
  for (uint32_t y : {12u, 20u, 30u}) {
    EXPECT_NE(At(shown, 35, y), At(shown, 0, y)) << "sphere at row " << y;
    EXPECT_EQ(At(hidden, 35, y), At(hidden, 0, y)) << "hidden at row " << y;
    EXPECT_EQ(At(hidden, 0, y), At(shown, 0, y));
  }
  EXPECT_EQ(At(shown, 35, 2), At(shown, 0, 2)) << "above the sphere";
  EXPECT_EQ(At(shown, 35, 45), At(shown, 0, 45)) << "below the sphere";
  FinishWithoutLeaks();
}

// A model whose mesh is an OBJ file of two quads side by side, one material each: each subset's
// colour where its quad is (the host's shading, lit from the front), the background around.
TEST_F(PicturesTest, AMeshFileIsDrawnSubsetBySubsetAsItsMaterialsSplitIt) {
  std::filesystem::create_directories(folder_);
  std::ofstream(folder_ / "two.mtl") << "newmtl left\nKd 1 1 1\nnewmtl right\nKd 1 1 1\n";
  std::ofstream(folder_ / "two.obj") << "mtllib two.mtl\nv 0 0 0\nv 0.5 0 0\nv 1 0 0\nv 0 1 0\nv 0.5 1 0\nv 1 1 0\n"
                                        "usemtl left\nf 1 2 5 4\nusemtl right\nf 2 3 6 5\n";
  Start(R"({
    "window": {"language": "english"},
    "device": {"backBuffer": [64, 48]},
    "camera": {"eye": [0.5, 0.5, -2.5], "at": [0.5, 0.5, 0]},
    "light": {"direction": [0, 0, 1]},
    "models": [{"id": 1, "file": "two.pmd", "mesh": {"file": "two.obj"},
                "subsets": [{"material": {"diffuse": [1, 0, 0, 1]}}, {"material": {"diffuse": [0, 0, 1, 1]}}]}],
    "timeline": [{"frames": 1}]
  })", PluginPath(), folder_.string());
  sim->RunTimeline();
  const simhost::Picture frame = Load("frame-0001.png");
  const Rgb left = At(frame, 26, 18), right = At(frame, 38, 18), outside = At(frame, 4, 18);
  EXPECT_GT(left[0], left[2] + 64) << "the first subset (red) on the left";
  EXPECT_GT(right[2], right[0] + 64) << "the second subset (blue) on the right";
  EXPECT_NE(left, outside);
  EXPECT_EQ(outside, At(frame, 60, 18)) << "background on both sides";
  FinishWithoutLeaks();
}

// The post effect is loaded in the first frame and runs from the second on: the second frame is
// the first one's colours inverted, at every pixel but the host's overlay.
constexpr char kPostScene[] = R"({
  "window": {"language": "english"},
  "device": {"backBuffer": [40, 30]},
  "camera": {"eye": [0.5, 0.5, -2.5], "at": [0.5, 0.5, 0]},
  "models": [{"id": 1, "file": "../fixtures/scene/shaded.pmd", "subsets": [{"material": {"diffuse": [1, 0.5, 0, 1]}}]}],
  "accessories": [{"id": 2, "file": "../fixtures/scene/post_invert.x"}],
  "timeline": [{"frames": 2}]
})";

TEST_F(PicturesTest, APostEffectChangesEveryPixelAsItsFormulaSays) {
  Start(kPostScene);
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), ::testing::IsEmpty());
  EXPECT_THAT(Printed("render"), ::testing::IsEmpty());
  const simhost::Picture before = Load("frame-0001.png"), after = Load("frame-0002.png");
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  ExpectNear(At(before, 17, 11), {255, 128, 0}, "the model");
  // The host's axis cross (two lines of 16 pixels crossing in the middle) is drawn after the post effect
  // and stays white.
  const Rgb white{255, 255, 255};
  int cross = 0;
  for (uint32_t y = 0; y < before.height; ++y)
    for (uint32_t x = 0; x < before.width; ++x) {
      const Rgb a = At(before, x, y);
      if (a == white && At(after, x, y) == white && (x == 20 || y == 15)) {
        ++cross;
        continue;
      }
      ExpectNear(At(after, x, y), {255 - a[0], 255 - a[1], 255 - a[2]}, std::to_string(x) + "," + std::to_string(y));
    }
  EXPECT_EQ(cross, 31);
  FinishWithoutLeaks();
}

// A model drawn through an effect that shows the middle texel of an animated GIF: red for half a
// second, green for a second, blue for half a second, looping. Each frame is drawn at the time
// the timeline gives it, so its picture shows the GIF's frame of that time.
constexpr char kAnimatedEffect[] = R"(
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
texture Clip : ANIMATEDTEXTURE < string ResourceName = "clip.gif"; >;
sampler ClipSampler = sampler_state { texture = <Clip>; MinFilter = POINT; MagFilter = POINT; MipFilter = NONE; };
float4 Clip_VS(float4 Pos : POSITION) : POSITION { return mul(Pos, WorldViewProjection); }
float4 Clip_PS() : COLOR { return tex2D(ClipSampler, float2(0.5, 0.5)); }
technique ClipTec < string KvlPass = "object"; > {
    pass Show {
        VertexShader = compile vs_2_0 Clip_VS();
        PixelShader  = compile ps_2_0 Clip_PS();
    }
}
)";

constexpr char kAnimatedScene[] = R"({
  "window": {"language": "english"},
  "device": {"backBuffer": [64, 48]},
  "camera": {"eye": [0.5, 0.5, -2.5], "at": [0.5, 0.5, 0]},
  "models": [{"id": 1, "file": "clip.pmd"}],
  "timeline": [{"frames": 1, "time": 0}, {"frames": 1, "time": 0.4}, {"frames": 1, "time": 0.6},
               {"frames": 1, "time": 1.4}, {"frames": 1, "time": 1.6}, {"frames": 1, "time": 2.1}]
})";

TEST_F(PicturesTest, AnAnimatedGifShowsTheFrameOfTheScenesTime) {
  const std::filesystem::path files = folder_ / "files";
  std::filesystem::create_directories(files);
  gifwriter::Gif gif;
  gif.width = 2;
  gif.height = 2;
  gif.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  gif.loopCount = 0;
  gif.frames = {gifwriter::SolidFrame(2, 2, 0, 50), gifwriter::SolidFrame(2, 2, 1, 100),
                gifwriter::SolidFrame(2, 2, 2, 50)};
  std::ofstream(files / "clip.gif", std::ios::binary) << gifwriter::Write(gif);
  std::ofstream(files / "clip.fx", std::ios::binary) << kAnimatedEffect;

  Start(kAnimatedScene, PluginPath(), files.string());
  sim->RunTimeline();
  EXPECT_THAT(Printed("box"), ::testing::IsEmpty());
  EXPECT_THAT(Printed("render"), ::testing::IsEmpty());
  const struct {
    const char* frame;
    Rgb colour;
  } kCases[] = {
      {"frame-0001.png", {255, 0, 0}},  // 0 s: the first frame
      {"frame-0002.png", {255, 0, 0}},  // 0.4 s: still the first
      {"frame-0003.png", {0, 255, 0}},  // 0.6 s: the second, shown from 0.5 s
      {"frame-0004.png", {0, 255, 0}},  // 1.4 s: still the second
      {"frame-0005.png", {0, 0, 255}},  // 1.6 s: the third, shown from 1.5 s
      {"frame-0006.png", {255, 0, 0}},  // 2.1 s: the first again, the loop being 2 s long
  };
  for (const auto& c : kCases) {
    const simhost::Picture picture = Load(c.frame);
    ExpectNear(At(picture, 28, 20), c.colour, c.frame);
    EXPECT_NE(At(picture, 1, 1), c.colour) << c.frame << ": the background around the model";
  }
  FinishWithoutLeaks();
}

// The demo drawn at 160x120, its first and last frames compared with the pictures kept in
// tests/fixtures/pictures: every channel of every pixel within kTolerance of 255 (float
// arithmetic another compiler or CPU orders differently may round a step apart). A picture that
// differs leaves a difference picture (each pixel's largest channel difference times 16, as grey)
// in the temporary folder, named in the failure. FENNIVAR_UPDATE_PICTURES=1 writes the kept
// pictures instead.
constexpr int kTolerance = 2;

TEST_F(PicturesTest, TheDemoLooksAsItsKeptPictures) {
  simhost::Scene scene;
  std::string error;
  ASSERT_TRUE(simhost::ReadSceneFile(FENNIVAR_SOURCE_DIR "/examples/demo/scene.json", scene, error)) << error;
  scene.device.backBufferWidth = scene.window.width = 160;
  scene.device.backBufferHeight = scene.window.height = 120;
  pictures.frames = {1, 4};
  Start(std::move(scene));
  sim->RunTimeline();
  EXPECT_THAT(Printed("render"), ::testing::IsEmpty());
  const bool update = std::getenv("FENNIVAR_UPDATE_PICTURES") != nullptr;
  for (const char* name : {"frame-0001.png", "frame-0004.png"}) {
    const std::string kept = std::string(FENNIVAR_SOURCE_DIR "/tests/fixtures/pictures/demo-") + name;
    if (update) {
      std::filesystem::copy_file(File(name), kept, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    const simhost::Picture drawn = Load(name);
    simhost::Picture expected;
    ASSERT_TRUE(simhost::ReadPng(kept, expected, error)) << error;
    ASSERT_EQ(drawn.width, expected.width);
    ASSERT_EQ(drawn.height, expected.height);
    simhost::Picture difference{drawn.width, drawn.height, 1, std::vector<uint8_t>(size_t(drawn.width) * drawn.height)};
    int largest = 0, differing = 0;
    for (size_t i = 0; i < difference.pixels.size(); ++i) {
      int worst = 0;
      for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(drawn.pixels[i * 4 + k]) - int(expected.pixels[i * 4 + k])));
      difference.pixels[i] = uint8_t(std::min(255, worst * 16));
      largest = std::max(largest, worst);
      differing += worst > kTolerance;
    }
    if (differing > 0) {
      const std::string path = ::testing::TempDir() + "fennivar-demo-" + std::to_string(getpid()) + "-difference-" + name;
      EXPECT_TRUE(simhost::WritePng(path, difference, error)) << error;
      ADD_FAILURE() << name << ": " << differing << " pixels differ by more than " << kTolerance << " (at most "
                    << largest << "); the differences: " << path;
    }
  }
  FinishWithoutLeaks();
}

}  // namespace
