// A long run: an effect rewritten every 50 frames, valid and broken by turns, reloaded by Auto
// Reload, while another object is created and deleted: one box per broken version, the same
// Direct3D objects at the same point of every round, memory flat. The suite plays 2,000 frames;
// FENNIVAR_SOAK_FRAMES=100000 plays the full run and prints its figures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <winsim/control.h>

#include "scene/long_run_measures.h"
#include "scene/scene_fixture.h"

namespace {

using scene_test::ResidentKiB;
using scene_test::SizeFromEnvironment;

std::string JsonPath(const std::filesystem::path& path) {
  std::string text;
  for (char c : winsim::ToWindowsPath(path.string())) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return text;
}

class SoakTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("fennivar-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::ifstream shaded(FENNIVAR_SOURCE_DIR "/tests/fixtures/scene/shaded.fx");
    std::stringstream text;
    text << shaded.rdbuf();
    valid_ = text.str();
    std::ofstream(folder_ / "shaded.fx") << valid_;
  }
  void TearDown() override {
    SceneTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Version n of the rewritten effect: odd versions do not compile. Each has a write time of
  // its own, whatever the file system's resolution.
  void WriteVersion(int n) {
    const std::filesystem::path path = folder_ / "soak.fx";
    std::ofstream(path) << "// version " << n << "\n" << (n % 2 ? "float4 Broken(" : valid_);
    std::filesystem::last_write_time(path, start_ + std::chrono::seconds(n));
  }

  std::filesystem::path folder_;
  std::string valid_;
  std::filesystem::file_time_type start_ = std::filesystem::file_time_type::clock::now();
};

TEST_F(SoakTest, RewrittenEffectsAndObjectsComingAndGoingLeaveNothingBehind) {
  const int frames = SizeFromEnvironment("FENNIVAR_SOAK_FRAMES", 2000);
  WriteVersion(0);
  Start(R"({"window": {"language": "english"}, "models": [{"id": 1, "file": ")" + JsonPath(folder_ / "soak.pmd") +
        R"("}]})");
  // A run this long keeps neither the host's call record nor the printed lines.
  simhost::HostNow().calls.SetEnabled(false);
  output.SetKeepLines(false);
  simhost::SceneObject other;
  other.kind = simhost::ObjectKind::Model;
  other.id = 2;
  other.file = winsim::ToWindowsPath((folder_ / "shaded.pmd").string());
  other.order = 2;
  other.subsets = {simhost::Subset{}};
  int broken = 0;
  size_t liveAtRound = 0;
  long residentAtFirstRound = 0;
  for (int f = 1; f <= frames; ++f) {
    if (f % 50 == 0) {
      WriteVersion(f / 50);
      if ((f / 50) % 2) ++broken;
    }
    if (f % 100 == 25) sim->Create(other);
    if (f % 100 == 75) sim->Delete(2);
    sim->Frame();
    // The same point of every round of 200 frames: a broken version loaded, the other object gone.
    if (f % 200 == 199) {
      const size_t live = winsim::LiveObjects().size();
      if (f == 199) {
        liveAtRound = live;
        residentAtFirstRound = ResidentKiB();
      }
      ASSERT_EQ(live, liveAtRound) << "frame " << f;
    }
  }
  const long residentAtEnd = ResidentKiB();
  const size_t boxes = winsim::MessageBoxes().size();
  std::printf("%d frames, %d broken versions, %zu boxes, %zu live objects each round; resident memory %ld KiB after "
              "200 frames, %ld KiB at the end\n",
              frames, broken, boxes, liveAtRound, residentAtFirstRound, residentAtEnd);
  EXPECT_EQ(boxes, static_cast<size_t>(broken));
  FinishWithoutLeaks();
}

}  // namespace
