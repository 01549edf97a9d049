// fennivar-sim --check --describe on every effect file under tests/fixtures/fx: the output is
// the text in check/NAME.txt, and the exit status is 1 exactly when the load showed an error box.
#include <gtest/gtest.h>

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

// Runs fennivar-sim in the fixture folder, so that messages name the files as given.
CheckRun Check(const std::string& arguments) {
  const std::string command =
      "cd '" + kFixtures.string() + "' && '" + kProgram.string() + "' " + arguments + " 2>/dev/null";
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  EXPECT_EQ(clean.out, "log Loading effect file: japanese.fx\nlog done.\nlog \n");
  EXPECT_EQ(clean.status, 0);
  const CheckRun failing = Check("--check errors_unterminated.fx");
  EXPECT_EQ(failing.out,
            "log Loading effect file: errors_unterminated.fx\n"
            "log errors_unterminated.fx(3,1): error X3000: syntax error: unterminated comment\n"
            "log \n"
            "box none \"Fennivar\" 0x10 Failed to load effect file: errors_unterminated.fx\\n\\n"
            "errors_unterminated.fx(3,1): error X3000: syntax error: unterminated comment\\n\n");
  EXPECT_EQ(failing.status, 1);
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

TEST(CheckCommandUsage, AMissingFileOrArgumentFails) {
  EXPECT_EQ(Check("--check no_such_file.fx").status, 1);
  EXPECT_EQ(Check("--check").status, 2);
}

}  // namespace
