// WildcardMatch: the patterns of DefaultEffect rules against object file names, and agreement
// with a plain recursive matcher on random texts and patterns.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "assignment/WildcardMatch.h"

namespace {

struct WildcardCase {
  const char* text;
  const char* pattern;
  bool ignoreCase;
  bool matches;
};

class WildcardMatchCases : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardMatchCases, MatchesAsTheRulesSay) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.ignoreCase), c.matches)
      << "text '" << c.text << "' pattern '" << c.pattern << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, WildcardMatchCases,
    ::testing::Values(WildcardCase{"Stage.X", "*.x", true, true},
                      WildcardCase{"Stage.X", "*.x", false, false},
                      WildcardCase{"mirror1.pmd", "mirror?.pmd", true, true},
                      WildcardCase{"mirror10.pmd", "mirror?.pmd", true, false},
                      WildcardCase{"mirror.pmd", "mirror?.pmd", true, false},
                      WildcardCase{"a*b", "a\\*b", true, true},
                      WildcardCase{"axb", "a\\*b", true, false},
                      WildcardCase{"ab", "a\\*b", true, false},
                      WildcardCase{"a?", "a\\?", true, true},
                      WildcardCase{"ax", "a\\?", true, false},
                      WildcardCase{"a\\", "a\\\\", true, true},
                      WildcardCase{"a\\", "a\\", true, false},  // a trailing backslash never matches
                      WildcardCase{"a", "a\\", true, false},
                      WildcardCase{"anything", "*\\", true, false},
                      WildcardCase{"", "", true, true},
                      WildcardCase{"", "*", true, true},
                      WildcardCase{"", "?", true, false},
                      WildcardCase{"x", "", true, false},
                      WildcardCase{"Hero.pmd", "*", true, true},
                      WildcardCase{"Hero.pmd", "h*", true, true},
                      WildcardCase{"Hero.pmd", "*o.PMD", true, true},
                      WildcardCase{"Hero.pmd", "**e**.pmd", true, true},
                      WildcardCase{"Hero.pmd", "hero", true, false},
                      WildcardCase{"abcabd", "*abd", true, true},
                      WildcardCase{"aXb", "a*\\*b", true, false},
                      WildcardCase{"a*x*b", "a*\\*b", true, true},
                      WildcardCase{"abc", "*?", true, true},
                      WildcardCase{"abc", "a*c*", true, true},
                      // Bytes above 0x7F are compared as they are, case ignored or not.
                      WildcardCase{"\x83\x82\x83\x66\x83\x8B.pmd", "*\x83\x8B.pmd", true, true},
                      WildcardCase{"\x83\x82.pmd", "\x83\x62.pmd", true, false},
                      // A double-byte character is one character: 表 (0x95 0x5C) ends in a byte
                      // that is no backslash, ア (0x83 0x41) in one that is no capital A.
                      WildcardCase{"表示.x", "表*", true, true},
                      WildcardCase{"表示.x", "??.x", true, true},
                      WildcardCase{"表示.x", "???.x", true, false},
                      WildcardCase{"表.x", "表.x", false, true},
                      WildcardCase{"ア.x", "\x83\x61.x", true, false},
                      WildcardCase{"ア\x83", "ア?", true, true},  // a lead byte at the end is a character
                      WildcardCase{"ab表", "*\\表", true, true},
                      WildcardCase{"a表", "a\\表", true, true}));

// The matcher as the rules describe it, recursion and all: the reference for the random test.
bool ReferenceMatch(const char* t, const char* p, bool ignoreCase) {
  auto lower = [ignoreCase](char c) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      const char c = *p;
      while (true) {
        if (c != '?' && c != '\\') {
          while (*t && lower(*t) != lower(c)) ++t;
        }
        if (ReferenceMatch(t, p, ignoreCase)) return true;
        if (!*t) return false;
        ++t;
      }
    }
    if (*p == '?') {
      if (!*t) return false;
    } else if (*p == '\\') {
      if (!p[1]) return false;
      ++p;
      if (lower(*t) != lower(*p)) return false;
    } else if (lower(*t) != lower(*p)) {
      return false;
    }
    ++t;
    ++p;
  }
  return !*t;
}

TEST(WildcardMatchRandom, AgreesWithTheRecursiveMatcher) {
  std::mt19937 random(20240611);
  // A small alphabet makes matches and near misses frequent.
  const std::string textBytes = "abAB.x";
  const std::string patternBytes = "abAB.x*?\\";
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text, pattern;
    const int textSize = static_cast<int>(random() % 9);
    const int patternSize = static_cast<int>(random() % 8);
    for (int i = 0; i < textSize; ++i) text += textBytes[random() % textBytes.size()];
    for (int i = 0; i < patternSize; ++i) pattern += patternBytes[random() % patternBytes.size()];
    const bool ignoreCase = random() % 2 == 0;
    const bool expected = ReferenceMatch(text.c_str(), pattern.c_str(), ignoreCase);
    matches += expected;
    ASSERT_EQ(WildcardMatch(text, pattern, ignoreCase), expected)
        << "text '" << text << "' pattern '" << pattern << "' ignoreCase " << ignoreCase;
  }
  // The cases exercised both answers.
  EXPECT_GT(matches, 500);
  EXPECT_LT(matches, 19000);
}

TEST(WildcardMatchLong, ManyStarsAgainstALongNameFinishWithTheRightAnswer) {
  const std::string name(5000, 'a');
  EXPECT_FALSE(WildcardMatch(name, "*a*a*a*a*a*a*a*a*b", true));
  EXPECT_TRUE(WildcardMatch(name + "b", "*a*a*a*a*a*a*a*a*b", true));
  EXPECT_FALSE(WildcardMatch(name, "*?*?*?*?*?*?*?*\\b", false));
}

}  // namespace
