// fennivar-sim --check --describe on every effect file under tests/fixtures/fx: the output is
// the text in check/NAME.txt, and the exit status is 1 exactly when the load showed an error box.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "support/apng_writer.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FENNIVAR_SOURCE_DIR) / "tests" / "fixtures" / "fx";
const std::filesystem::path kExpected =
    std::filesystem::path(FENNIVAR_SOURCE_DIR) / "tests" / "winsim" / "d3dx9" / "check";
const std::filesystem::path kProgram = std::filesystem::path(FENNIVAR_BINARY_DIR) / "bin" / "fennivar-sim";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct CheckRun {
  std::string out;
  int status = -1;
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Runs fennivar-sim in `folder` with a file name relative to it, as a user does. The checker
// loads the file by its full path, which the output names with the folder written <fixtures>
// (in box lines too, where backslashes are doubled). `errors` also keeps standard error.
CheckRun Check(const std::string& arguments, const std::filesystem::path& folder = kFixtures, bool errors = false) {
  const std::string command = "cd '" + folder.string() + "' && '" + kProgram.string() + "' " + arguments +
                              (errors ? " 2>&1" : " 2>/dev/null");
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::string windows = winsim::ToWindowsPath(folder.string());
  run.out = ReplaceAll(run.out, ReplaceAll(windows, "\\", "\\\\"), "<fixtures>");
  run.out = ReplaceAll(run.out, windows, "<fixtures>");
  return run;
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures))
    if (entry.path().extension() == ".fx") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CheckCommand : public testing::TestWithParam<std::string> {};

TEST_P(CheckCommand, PrintsTheMessagesAndWhatTheEffectAnswers) {
  ASSERT_TRUE(std::filesystem::exists(kProgram)) << kProgram;
  const std::filesystem::path expected = kExpected / (GetParam() + ".txt");
  ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
  const CheckRun run = Check("--check " + GetParam() + ".fx --describe");
  const std::string text = ReadFile(expected);
  EXPECT_EQ(run.out, text);
  // A failed load always ends with the plug-in's error box.
  const bool failed = text.find("\nbox ") != std::string::npos;
  EXPECT_EQ(run.status, failed ? 1 : 0);
  if (GetParam().rfind("errors_", 0) == 0) {
    EXPECT_TRUE(failed);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckCommand, testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

TEST(CheckCommandUsage, WithoutDescribeOnlyTheLogAndTheBoxArePrinted) {
  const CheckRun clean = Check("--check japanese.fx");
  EXPECT_EQ(clean.out, "log Loading effect file: <fixtures>\\japanese.fx\nlog done.\nlog \n");
  EXPECT_EQ(clean.status, 0);
  const CheckRun failing = Check("--check errors_unterminated.fx");
  EXPECT_EQ(failing.out,
            "log Loading effect file: <fixtures>\\errors_unterminated.fx\n"
            "log <fixtures>\\errors_unterminated.fx(3,1): error X3000: syntax error: unterminated comment\n"
            "log \n"
            "box none \"Fennivar\" 0x10 Failed to load effect file: <fixtures>\\\\errors_unterminated.fx\\n\\n"
            "<fixtures>\\\\errors_unterminated.fx(3,1): error X3000: syntax error: unterminated comment\\n\n");
  EXPECT_EQ(failing.status, 1);
}

// A bare file name, as the README shows the command: the effect is loaded by its full path, so
// the image beside it is found from the effect's folder.
TEST(CheckCommandUsage, ABareFileNameFindsTheResourcesBesideTheEffect) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fennivar-check-bare-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "my.fx", std::ios::binary)
      << "texture T < string ResourceName = \"rgb.png\"; >;\n"
         "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n"
         "technique Main { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
  std::ofstream(folder / "rgb.png", std::ios::binary) << apngwriter::Write(apngwriter::StillChunks(1, 1, {0xFF336699}));
  const CheckRun run = Check("--check my.fx", folder);
  EXPECT_EQ(run.out, "log Loading effect file: <fixtures>\\my.fx\n"
                     "log Loading texture file: <fixtures>\\rgb.png\n"
                     "log done.\n"
                     "log \n");
  EXPECT_EQ(run.status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Every fault the plug-in finds while registering parameters is a log line of its own, and the
// box repeats them all; a faulty parameter stops the load before the techniques are read, so the
// technique's missing pass is not reported.
TEST(CheckCommandUsage, PrintsEveryLineTheLogWindowShowsForAnEffectWithSeveralFaults) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fennivar-check-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "faults.fx", std::ios::binary)
      << "float2 a : WORLD;\n"
         "float2 b : DIFFUSE;\n"
         "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n"
         "technique T < string Script = \"Pass=Missing;\"; > { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
  const CheckRun run = Check("--check '" + (folder / "faults.fx").string() + "' --describe");
  const std::string path = winsim::ToWindowsPath((folder / "faults.fx").string());
  std::string box = "Failed to load effect file: " + path + "\n\n" +
                    "Error: type of parameter 'a' is invalid (semantic: World).\n"
                    "Error: type of parameter 'b' is invalid (semantic: Diffuse).\n";
  std::string escaped;
  for (char c : box) escaped += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(run.out, "log Loading effect file: " + path + "\n"
                     "log Error: type of parameter 'a' is invalid (semantic: World).\n"
                     "log Error: type of parameter 'b' is invalid (semantic: Diffuse).\n"
                     "log \n"
                     "log Unload effect file: " + path + "\n"
                     "log \n"
                     "box none \"Fennivar\" 0x10 " + escaped + "\n");
  EXPECT_EQ(run.status, 1);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A folder named like an effect, or a pipe, is no effect file: the checker says it cannot read it
// (a folder was checked as nothing at all, and a pipe made it wait for a writer).
TEST(CheckCommandUsage, AFolderOrAPipeIsNoEffectFile) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fennivar-check-kinds-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "dir.fx");
  ASSERT_EQ(mkfifo((folder / "pipe.fx").c_str(), 0600), 0);
  for (const char* name : {"dir.fx", "pipe.fx"}) {
    SCOPED_TRACE(name);
    const CheckRun run = Check(std::string("--check ") + name, folder, true);
    EXPECT_EQ(run.out, std::string("fennivar-sim: cannot read ") + name + " (looked for " + (folder / name).string() +
                           ")\n");
    EXPECT_EQ(run.status, 1);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A missing file is reported with the place it was looked for, when that is not what was typed.
TEST(CheckCommandUsage, AMissingFileOrArgumentFails) {
  const CheckRun missing = Check("--check no_such_file.fx", kFixtures, true);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "fennivar-sim: cannot read no_such_file.fx (looked for " +
                             (kFixtures / "no_such_file.fx").lexically_normal().string() + ")\n");
  const std::string absolute = (kFixtures / "no_such_file.fx").string();
  EXPECT_EQ(Check("--check '" + absolute + "'", kFixtures, true).out, "fennivar-sim: cannot read " + absolute + "\n");
  EXPECT_EQ(Check("--check").status, 2);
}

}  // namespace
