// The Subset annotation grammar and the subset match of technique selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/SubsetRange.h"

namespace {

using Ranges = std::vector<SubsetRange>;
constexpr int32_t kOpen = kSubsetOpenEnd;

Ranges Parse(const std::string& text, bool& ok) {
  std::set<SubsetRange> set;
  ok = ParseSubsetRanges(text, set);
  return Ranges(set.begin(), set.end());
}

struct GoodCase {
  const char* text;
  Ranges ranges;
};

TEST(SubsetGrammar, AcceptsItemsRangesAndOpenRanges) {
  const GoodCase cases[] = {
      {"0", {{0, 0}}},
      {"0-2,5", {{0, 2}, {5, 5}}},
      {"3-", {{3, kOpen}}},
      {" 1 - 4 , 7 ,\t9- ", {{1, 4}, {7, 7}, {9, kOpen}}},
      {"3-,1", {{1, 1}, {3, kOpen}}},
      {"0x10", {{16, 16}}},            // strtol base 0: hex
      {"010", {{8, 8}}},               // and octal
      {"+5", {{5, 5}}},                // strtol takes a plus sign
      {"2,2,2", {{2, 2}}},             // duplicates collapse
      {"0-5,2-3", {{0, 5}, {2, 3}}},   // overlaps stay
      {"5-3", {{5, 3}}},               // kept as written; matches nothing
      {"99999999999", {{kOpen, kOpen}}},  // saturates like a 32-bit strtol
      {"", {{kOpen, kOpen}}},          // matches no real subset
      {"  \t ", {{kOpen, kOpen}}},
  };
  for (const GoodCase& c : cases) {
    bool ok = false;
    EXPECT_EQ(Parse(c.text, ok), c.ranges) << c.text;
    EXPECT_TRUE(ok) << c.text;
  }
}

TEST(SubsetGrammar, RejectsMalformedValues) {
  const char* cases[] = {"1-2-3", "-1", "a", "1,", ",1", "1,,2", "1 2", "1-a", "1--", "-", "0x", "08", "1;2", "+-1", "1-+"};
  for (const char* text : cases) {
    bool ok = true;
    Parse(text, ok);
    EXPECT_FALSE(ok) << text;
  }
}

TEST(SubsetGrammar, MatchesSubsetsInsideTheRanges) {
  std::set<SubsetRange> ranges;
  ASSERT_TRUE(ParseSubsetRanges("0-2,5,8-", ranges));
  const std::vector<int> in = {0, 1, 2, 5, 8, 9, 1000000};
  const std::vector<int> out = {3, 4, 6, 7};
  for (int s : in) EXPECT_TRUE(SubsetRangesMatch(ranges, s)) << s;
  for (int s : out) EXPECT_FALSE(SubsetRangesMatch(ranges, s)) << s;

  std::set<SubsetRange> none;
  ASSERT_TRUE(ParseSubsetRanges("", none));
  EXPECT_FALSE(SubsetRangesMatch(none, 0));
  EXPECT_FALSE(SubsetRangesMatch(none, 2147483646));
  EXPECT_TRUE(SubsetRangesMatch({}, 7));  // no Subset annotation: every subset
}

TEST(SubsetGrammar, HandlesHundredThousandRanges) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += std::to_string(2 * i) + (i % 2 ? "-" + std::to_string(2 * i) : "") + ",";
  text += "200000-";
  std::set<SubsetRange> ranges;
  ASSERT_TRUE(ParseSubsetRanges(text, ranges));
  EXPECT_EQ(ranges.size(), 100001u);
  EXPECT_TRUE(SubsetRangesMatch(ranges, 199998));
  EXPECT_FALSE(SubsetRangesMatch(ranges, 199999));

  // A long run of separators or of one item's digits is one error, found in one pass.
  std::set<SubsetRange> bad;
  EXPECT_FALSE(ParseSubsetRanges("1" + std::string(1 << 20, ','), bad));
  EXPECT_FALSE(ParseSubsetRanges(std::string(1 << 20, '7') + "-1-2", bad));
}

}  // namespace
