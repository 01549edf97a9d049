// Auto reload of effects through the headers they #include, in a running scene: a rewritten,
// broken, deleted or restored header reloads exactly the objects whose effects include it, with
// one error box per broken effect, and never from a compilation of the older header.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/scene_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// An effect that draws with the colour TINT, defined before it.
constexpr char kTintedEffect[] =
    "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
    "float4 Tint = TINT;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
    "float4 PS() : COLOR { return Tint; }\n"
    "technique T < string KvlPass = \"object\"; > { pass P { VertexShader = compile vs_2_0 VS(); "
    "PixelShader = compile ps_2_0 PS(); } }\n";

class IncludeReloadTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("fennivar-include-reload-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    traceDevice = true;
    winsim::SetTracedParameters({"Tint"});
    WriteFile("tint.fxh", "#define TINT float4(1, 0, 0, 1)\n", 1'600'000'000);
    // a.fx and b.fx take TINT from tint.fxh; plain.fx includes nothing.
    const std::string including = "#include \"tint.fxh\"\n" + std::string(kTintedEffect);
    WriteFile("a.fx", including, 1'600'000'000);
    WriteFile("b.fx", including, 1'600'000'000);
    WriteFile("plain.fx", "#define TINT float4(0, 0, 1, 1)\n" + std::string(kTintedEffect), 1'600'000'000);
  }
  void TearDown() override {
    winsim::SetTracedParameters({});
    SceneTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void WriteFile(const std::string& name, const std::string& text, time_t seconds) {
    { std::ofstream(folder_ / name, std::ios::binary) << text; }
    utimbuf times{seconds, seconds};
    ASSERT_EQ(utime((folder_ / name).c_str(), &times), 0);
  }
  std::string WindowsPath(const std::string& name) const { return winsim::ToWindowsPath((folder_ / name).string()); }
  // Backslashes doubled, as JSON strings and box lines write them.
  static std::string EscapeBackslashes(const std::string& text) {
    std::string escaped;
    for (char c : text) {
      if (c == '\\') escaped += '\\';
      escaped += c;
    }
    return escaped;
  }

  // Models 1 and 2 use a.fx, model 3 b.fx, model 4 plain.fx (which includes nothing): each
  // object gets the effect file of its own name.
  void StartScene() {
    std::string models;
    const char* files[] = {"a.pmd", "a.pmd", "b.pmd", "plain.pmd"};
    for (int i = 0; i < 4; ++i) {
      if (i) models += ", ";
      models += R"({"id": )" + std::to_string(i + 1) + R"(, "file": ")" + EscapeBackslashes(WindowsPath(files[i])) + R"("})";
    }
    Start(R"({"window": {"language": "english"}, "models": [)" + models + "]}");
    sim->Frame();
  }

  // The effect files loaded ("Loading effect file: ") since the last call, by file name.
  std::vector<std::string> NewLoads() {
    const std::vector<std::string> log = Printed("log");
    std::vector<std::string> loads;
    for (size_t i = logMark_; i < log.size(); ++i) {
      const std::string prefix = "Loading effect file: ";
      if (log[i].rfind(prefix, 0) == 0) loads.push_back(std::filesystem::path(winsim::ToHostPath(log[i].substr(prefix.size()))).filename().string());
    }
    logMark_ = log.size();
    return loads;
  }

  // The Tint each object's effect drew with in the last frame, in drawing order.
  std::vector<std::string> TintsDrawn() const {
    const std::vector<std::string> trace = Printed("trace");
    auto begin = std::find(trace.rbegin(), trace.rend(), "BeginScene").base();
    std::vector<std::string> tints;
    for (auto it = begin; it != trace.end(); ++it) {
      const size_t at = it->find(" Tint=");
      if (it->rfind("Parameter ", 0) == 0 && at != std::string::npos) tints.push_back(it->substr(at + 6));
    }
    return tints;
  }

  std::filesystem::path folder_;
  size_t logMark_ = 0;
};

TEST_F(IncludeReloadTest, AHeaderRewrittenBetweenFramesReloadsEveryEffectThatIncludesItAndNoOther) {
  StartScene();
  EXPECT_THAT(NewLoads(), ElementsAre("a.fx", "a.fx", "b.fx", "plain.fx"));
  EXPECT_THAT(TintsDrawn(), ElementsAre("1,0,0,1", "1,0,0,1", "1,0,0,1", "0,0,1,1"));

  WriteFile("tint.fxh", "#define TINT float4(0, 1, 0, 1)\n", 1'600'000'100);
  sim->Frame(100);
  EXPECT_THAT(NewLoads(), ElementsAre("a.fx", "a.fx", "b.fx"));
  EXPECT_THAT(TintsDrawn(), ElementsAre("0,1,0,1", "0,1,0,1", "0,1,0,1", "0,0,1,1"));

  sim->Frame(100);
  EXPECT_THAT(NewLoads(), IsEmpty());
  EXPECT_THAT(Printed("box"), IsEmpty());
  FinishWithoutLeaks();
}

TEST_F(IncludeReloadTest, ABrokenHeaderShowsOneBoxPerBrokenEffectAndItsRestoreReloadsThem) {
  StartScene();
  NewLoads();
  WriteFile("tint.fxh", "#define TINT float4(0, 1, 0, 1)\nfloat Broken = ;\n", 1'600'000'100);
  sim->Frame(100);
  const std::vector<std::string> boxes = Printed("box");
  // Two objects share a.fx: its text is shown once in the frame; b.fx has its own box.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_THAT(boxes[0], ::testing::HasSubstr("Failed to load effect file: " + EscapeBackslashes(WindowsPath("a.fx"))));
  EXPECT_THAT(boxes[1], ::testing::HasSubstr("Failed to load effect file: " + EscapeBackslashes(WindowsPath("b.fx"))));
  EXPECT_THAT(TintsDrawn(), ElementsAre("0,0,1,1"));  // only plain.fx still draws

  sim->Frame(100);  // nothing changed: no retry, no box
  EXPECT_EQ(Printed("box").size(), 2u);
  NewLoads();

  WriteFile("tint.fxh", "#define TINT float4(1, 0, 0, 1)\n", 1'600'000'000);  // the old header back
  sim->Frame(100);
  EXPECT_THAT(NewLoads(), ElementsAre("a.fx", "a.fx", "b.fx"));
  EXPECT_THAT(TintsDrawn(), ElementsAre("1,0,0,1", "1,0,0,1", "1,0,0,1", "0,0,1,1"));
  EXPECT_EQ(Printed("box").size(), 2u);
  FinishWithoutLeaks();
}

TEST_F(IncludeReloadTest, ADeletedHeaderDropsItsEffectsQuietlyUntilItIsRestored) {
  StartScene();
  NewLoads();
  std::filesystem::remove(folder_ / "tint.fxh");
  sim->Frame(100);  // first check: tolerated
  EXPECT_EQ(TintsDrawn().size(), 4u);
  sim->Frame(100);  // second check: unloaded
  EXPECT_THAT(TintsDrawn(), ElementsAre("0,0,1,1"));
  const std::vector<std::string> log = Printed("log");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Unload effect file: " + WindowsPath("a.fx")), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Unload effect file: " + WindowsPath("b.fx")), 1);

  WriteFile("tint.fxh", "#define TINT float4(1, 1, 0, 1)\n", 1'600'000'000);
  sim->Frame(100);
  EXPECT_THAT(NewLoads(), ElementsAre("a.fx", "a.fx", "b.fx"));
  EXPECT_THAT(TintsDrawn(), ElementsAre("1,1,0,1", "1,1,0,1", "1,1,0,1", "0,0,1,1"));
  EXPECT_THAT(Printed("box"), IsEmpty());
  FinishWithoutLeaks();
}

TEST_F(IncludeReloadTest, AnObjectCreatedAfterTheHeaderChangedGetsTheNewHeader) {
  StartScene();
  // Before any check sees the change, a new object with a.fx loads: the cached compilation of
  // a.fx was made from the old header and must not be cloned.
  WriteFile("tint.fxh", "#define TINT float4(0, 1, 1, 1)\n", 1'600'000'100);
  simhost::SceneObject object;
  object.id = 5;
  object.file = WindowsPath("a.pmd");
  object.order = 5;
  object.subsets.resize(1);
  sim->Create(object);
  sim->Frame(10);
  EXPECT_THAT(TintsDrawn(), ElementsAre("1,0,0,1", "1,0,0,1", "1,0,0,1", "0,0,1,1", "0,1,1,1"));
  sim->Frame(100);
  EXPECT_THAT(TintsDrawn(), ElementsAre("0,1,1,1", "0,1,1,1", "0,1,1,1", "0,0,1,1", "0,1,1,1"));
  FinishWithoutLeaks();
}

}  // namespace
