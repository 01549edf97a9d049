// Device loss and reset over and over with the rich scene (the demo's effect, an offscreen
// target, a post effect over a multisampled back buffer, animated textures): after every
// OnLostDevice no default-pool object is left, after every reset the same objects are back, and
// a reset that fails at any of its creation calls is followed by one that brings everything
// back. The suite plays 50 cycles; FENNIVAR_ENDURANCE_CYCLES=1000 plays the full run and prints
// its figures (resident memory included).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/long_run_measures.h"
#include "scene/rich_scene.h"
#include "scene/scene_fixture.h"
#include "simhost/fault_sites.h"

namespace {

using scene_test::ResidentKiB;
using scene_test::SizeFromEnvironment;

using ::testing::IsEmpty;

std::vector<std::string> DefaultPoolObjects() {
  std::vector<std::string> found;
  for (const std::string& object : winsim::LiveObjects()) {
    if (object.find(" DEFAULT") != std::string::npos) found.push_back(object);
  }
  return found;
}

class DeviceEnduranceTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("fennivar-endurance-" + std::to_string(getpid()));
    WriteRichScene(folder_);
  }
  void TearDown() override {
    SceneTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void StartRichScene() {
    Start("{" + RichSceneObjects(folder_) + "}");
    // The record of every host call would grow with the run; these tests do not read it.
    simhost::HostNow().calls.SetEnabled(false);
    sim->Frame();
    sim->Frame();
    ASSERT_THAT(Printed("box"), IsEmpty());
  }
  IDirect3DDevice9* Device() { return sim->Device().Get(); }
  void Lose() { sim->PluginModule().OnLostDevice(Device()); }
  HRESULT Restore() {
    EXPECT_EQ(sim->Device().Reset({}, {}), S_OK);
    return sim->PluginModule().OnResetDevice(Device());
  }

  std::filesystem::path folder_;
};

TEST_F(DeviceEnduranceTest, EveryResetBringsBackTheSameObjectsAndNothingMore) {
  const int cycles = SizeFromEnvironment("FENNIVAR_ENDURANCE_CYCLES", 50);
  StartRichScene();
  size_t afterFirstReset = 0;
  long residentAfterTen = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    Lose();
    ASSERT_THAT(DefaultPoolObjects(), IsEmpty()) << "cycle " << cycle;
    ASSERT_EQ(Restore(), S_OK) << "cycle " << cycle;
    const size_t live = winsim::LiveObjects().size();
    if (cycle == 1) afterFirstReset = live;
    ASSERT_EQ(live, afterFirstReset) << "cycle " << cycle;
    // Frames between resets: the animations move on, the post effect makes its multisampled copies.
    sim->Frame(100);
    sim->Frame(100);
    if (cycle == 10) residentAfterTen = ResidentKiB();
  }
  const long residentAtEnd = ResidentKiB();
  std::printf("%d cycles: %zu live objects after every reset; resident memory %ld KiB after 10 cycles, %ld KiB at the end\n",
              cycles, afterFirstReset, residentAfterTen, residentAtEnd);
  EXPECT_THAT(Printed("box"), IsEmpty());
  // Memory is only held to its bound in the full run: 50 cycles are too few to tell.
  if (cycles >= 1000) {
    EXPECT_LE(residentAtEnd - residentAfterTen, 1024);
  }
  FinishWithoutLeaks();
}

// Every fallible call of the reset fails once, each in its own reset; the reset says so, and the
// next one brings back what a reset always brings back.
TEST_F(DeviceEnduranceTest, AResetThatFailsAtAnyCallIsFollowedByOneThatWorks) {
  StartRichScene();
  Lose();
  simhost::CountFaultSites(PluginPath());
  ASSERT_EQ(Restore(), S_OK);
  simhost::StopWatchingFaultSites();
  const std::vector<simhost::FaultSite> sites = simhost::CountedFaultSites();
  const size_t live = winsim::LiveObjects().size();
  sim->Frame();
  ASSERT_GT(sites.size(), 10u);

  int failedResets = 0;
  for (const simhost::FaultSite& site : sites) {
    SCOPED_TRACE(site.Key());
    const size_t boxes = Printed("box").size();
    Lose();
    simhost::FailFaultSite(PluginPath(), site, simhost::PlatformFailureFor(site.method));
    const HRESULT failed = Restore();
    simhost::StopWatchingFaultSites();
    EXPECT_TRUE(simhost::FaultSiteReached());
    if (failed != S_OK) {
      ++failedResets;
      EXPECT_EQ(Printed("box").size(), boxes + 1);
    }
    sim->Frame();
    Lose();
    EXPECT_THAT(DefaultPoolObjects(), IsEmpty());
    ASSERT_EQ(Restore(), S_OK);
    EXPECT_EQ(winsim::LiveObjects().size(), live);
    sim->Frame();
  }
  std::printf("%zu fallible calls in a reset, %d of them fail the reset\n", sites.size(), failedResets);
  EXPECT_GT(failedResets, 0);
  FinishWithoutLeaks();
}

}  // namespace
