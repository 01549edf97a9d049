// fennivar-sim as a command: what it prints for the demo scene and its exit status for a
// malformed scene or a plug-in it cannot load.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "simhost/png_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The outcome of one fennivar-sim run: its exit status and its output split into lines.
struct SimRun {
  int status = -1;
  std::vector<std::string> lines;  // standard output and standard error, in that order
};

// Runs the program through the shell with 2>&1, so both streams arrive through one pipe. The
// status stays -1 when popen fails or when the process did not end through exit.
SimRun RunSim(const std::string& arguments) {
  const std::string command =
      std::string(FENNIVAR_BINARY_DIR "/bin/fennivar-sim ") + arguments + " 2>&1";
  SimRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::string text;
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t start = 0;
  // Splitting keeps empty lines in the middle but adds none for a final newline: "a\n\nb\n" gives
  // "a", "", "b". This is why the banner's blank line reads as "log ".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    run.lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return run;
}

std::string WriteScene(const std::string& name, const std::string& json) {
  // The process id in the name keeps concurrent runs of the suite from writing the same file.
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  std::ofstream(path) << json;
  return path;
}

TEST(CommandLineTest, DemoStartsWithTheBannerAndEndsClean) {
  SimRun run = RunSim(FENNIVAR_SOURCE_DIR "/examples/demo/scene.json");
  EXPECT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 5u);
  EXPECT_EQ(run.lines[0], "log Fennivar  ver.0.22");
  EXPECT_EQ(run.lines[1], "log ");
  // The device and shader-version lines are checked by their prefix only.
  EXPECT_EQ(run.lines[2].rfind("log Device: HAL: ", 0), 0u) << run.lines[2];
  EXPECT_EQ(run.lines[3].rfind("log ShaderVersion: ", 0), 0u) << run.lines[3];
  EXPECT_THAT(run.lines, ::testing::Contains(::testing::StartsWith("frame 1 ")));
  // A "leak " line would mean the run ended with objects still alive.
  EXPECT_THAT(run.lines, ::testing::Not(::testing::Contains(::testing::StartsWith("leak "))));
}

TEST(CommandLineTest, DemoDrawsAsterThroughItsEffectAndShowsFollowedParameters) {
  // --parameter asks for trace lines of the named parameter. The expected value must appear on an
  // effect's Parameter line, and no error box may be printed.
  SimRun run = RunSim("--parameter MaterialDiffuse " FENNIVAR_SOURCE_DIR "/examples/demo/scene.json");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.lines, ::testing::Contains(::testing::AllOf(::testing::StartsWith("trace DrawIndexedPrimitive "),
                                                              ::testing::EndsWith(" technique=ShadeSelfShadow pass=Shade"))));
  EXPECT_THAT(run.lines, ::testing::Contains(::testing::AllOf(::testing::StartsWith("trace Parameter effect#"),
                                                              ::testing::EndsWith(" MaterialDiffuse=1,0.9,0.8,1"))));
  EXPECT_THAT(run.lines, ::testing::Not(::testing::Contains(::testing::StartsWith("box "))));
}

TEST(CommandLineTest, MalformedSceneNamesThePathAndExitsWith2) {
  // A string where an integer is expected. The single line names the file and the JSON path
  // models[0].order, and the run exits with 2.
  std::string path = WriteScene("bad_scene.json", R"({"models": [{"id": 1, "file": "a", "order": "x"}]})");
  SimRun run = RunSim(path);
  EXPECT_EQ(run.status, 2);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], "fennivar-sim: " + path + ": models[0].order: expected an integer, found string");
}

TEST(CommandLineTest, UsageErrorsExitWith2) {
  // No arguments, an unknown option, --dump with nothing after it, a reversed frame range, a
  // non-numeric range and --parameter without a name each exit with 2.
  for (const char* arguments : {"", "--bogus x.json", "--dump", "--dump-frames 3-1 x.json", "--dump-frames x x.json", "--parameter"}) {
    EXPECT_EQ(RunSim(arguments).status, 2) << arguments;
  }
}

TEST(CommandLineTest, APreviewDrawsTheEffectOnASphereAndWritesOnePicture) {
  // shaded.fx gives every pixel of an object its material's diffuse colour.
  const std::string out = ::testing::TempDir() + std::to_string(getpid()) + "_preview.png";
  SimRun run = RunSim("--preview " FENNIVAR_SOURCE_DIR "/tests/fixtures/scene/shaded.fx --size 64x48 --out " + out);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.lines, ::testing::Contains("picture " + out));
  EXPECT_THAT(run.lines, ::testing::Not(::testing::Contains(::testing::StartsWith("box "))));
  simhost::Picture picture;
  std::string error;
  ASSERT_TRUE(simhost::ReadPng(out, picture, error)) << error;
  EXPECT_EQ(picture.width, 64u);
  EXPECT_EQ(picture.height, 48u);
  // Beside the host's axis cross in the middle, on the sphere.
  const uint8_t* p = &picture.pixels[(20 * 64 + 28) * 4];
  EXPECT_NEAR(p[0], 230, 1);
  EXPECT_NEAR(p[1], 217, 1);
  EXPECT_NEAR(p[2], 204, 1);
  std::filesystem::remove(out);
  // Each of these --preview argument sets exits with the usage status 2.
  for (const char* arguments : {"--preview", "--preview /nonexistent/x.fx", "--preview a.fx --size 8x8"}) {
    EXPECT_EQ(RunSim(arguments).status, 2) << arguments;
  }
}

TEST(CommandLineTest, APluginThatCannotBeLoadedExitsWith3) {
  std::string path = WriteScene("empty_scene.json", "{}");
  // A plug-in path that does not exist makes the run exit with 3 and print a line containing
  // "cannot load the plug-in".
  SimRun run = RunSim("--plugin /nonexistent/libfennivar.so " + path);
  EXPECT_EQ(run.status, 3);
  EXPECT_THAT(run.lines, ::testing::Contains(::testing::HasSubstr("cannot load the plug-in")));
}

}  // namespace
