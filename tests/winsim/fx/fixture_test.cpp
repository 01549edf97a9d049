// The effect files under tests/fixtures/fx: each X.fx parses to the description and error lines
// in X.expected beside it. Files are named relative to that folder, as in the expected text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fx/EffectDescription.h"
#include "fx/FrontEnd.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FENNIVAR_SOURCE_DIR) / "tests" /
                                        "fixtures" / "fx";

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings as they are, so the comparison is byte for byte.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    if (entry.path().extension() == ".fx") names.push_back(entry.path().stem().string());
  }
  // directory_iterator gives no fixed order; sorting keeps the test list stable between runs.
  std::sort(names.begin(), names.end());
  return names;
}

class Fixture : public testing::TestWithParam<std::string> {};

TEST_P(Fixture, GivesItsExpectedText) {
  const std::filesystem::path expectedPath = kFixtures / (GetParam() + ".expected");
  ASSERT_TRUE(std::filesystem::exists(expectedPath)) << expectedPath;

  winsim::fx::ParseOptions options;
  // Each requested path, the main file and anything it includes, is joined to the fixtures folder;
  // a path that is not a regular file there makes the read fail.
  options.reader = [](const std::string& path, std::string& text) {
    const std::filesystem::path file = kFixtures / path;
    if (!std::filesystem::is_regular_file(file)) return false;
    text = ReadFile(file);
    return true;
  };
  const winsim::fx::ParseResult result =
      winsim::fx::ParseEffectFile(GetParam() + ".fx", options);
  EXPECT_EQ(winsim::fx::DescribeEffect(result.effect) +
                winsim::fx::FormatDiagnostics(result.errors),
            ReadFile(expectedPath));
  // Fixtures named errors_* are the ones that must fail.
  EXPECT_EQ(result.succeeded, GetParam().rfind("errors_", 0) != 0);
}

// The stem is used as the test name, so fixture names must be valid googletest names made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Files, Fixture, testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });

TEST(Fixtures, ThereIsAnExpectedTextForEveryEffectAndNoOther) {
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() == ".expected") {
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path).replace_extension(".fx")))
          << path;
    }
  }
}

}  // namespace
