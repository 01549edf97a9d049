// fennivar-sim --check --describe on every effect file under tests/fixtures/fx: the output is
// the text in check/NAME.txt, and the exit status is 1 exactly for the fixtures named errors_*.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  EXPECT_EQ(run.out, ReadFile(expected));
  EXPECT_EQ(run.status, GetParam().rfind("errors_", 0) == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckCommand, testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

TEST(CheckCommandUsage, WithoutDescribeOnlyMessagesArePrinted) {
  const CheckRun clean = Check("--check object_effect.fx");
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.status, 0);
  const CheckRun failing = Check("--check errors_unterminated.fx");
  EXPECT_EQ(failing.out, "errors_unterminated.fx(3,1): error X3000: syntax error: unterminated comment\n");
  EXPECT_EQ(failing.status, 1);
}

TEST(CheckCommandUsage, AMissingFileOrArgumentFails) {
  EXPECT_EQ(Check("--check no_such_file.fx").status, 1);
  EXPECT_EQ(Check("--check").status, 2);
}

}  // namespace
