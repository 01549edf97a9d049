// fennivar-sim --fault-sweep over the demo and the rich scene, sampled: every failed call ends
// without a crash, a hang, a leak or a silence where the user must be told. The sample keeps the
// suite quick; `fennivar-sim --fault-sweep SCENE` without a sample fails every call site.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/rich_scene.h"

namespace {

using ::testing::HasSubstr;

struct SweepRun {
  int status = -1;
  std::string text;
};

SweepRun Sweep(const std::string& arguments) {
  const std::string command = std::string(FENNIVAR_BINARY_DIR "/bin/fennivar-sim --fault-sweep-jobs 1 ") + arguments + " 2>&1";
  SweepRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.text.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class FaultSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("fennivar-sweep-" + std::to_string(getpid()));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
};

TEST_F(FaultSweepTest, TheDemoSurvivesFailedCalls) {
  const SweepRun run = Sweep("--fault-sweep-sample 25 --fault-sweep " FENNIVAR_SOURCE_DIR "/examples/demo/scene.json");
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_THAT(run.text, HasSubstr("25 calls, 25 survived, 0 findings\n")) << run.text;
}

TEST_F(FaultSweepTest, TheRichSceneSurvivesFailedCalls) {
  const std::string scene = WriteRichScene(folder_);
  const SweepRun run = Sweep("--fault-sweep-sample 40 --fault-sweep " + scene);
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_THAT(run.text, HasSubstr("40 calls, 40 survived, 0 findings\n")) << run.text;
}

}  // namespace

