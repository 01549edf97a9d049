// Glob matching with two cursors: on a mismatch only the last '*' is retried one byte further
// on, which finds every match an exhaustive search finds, without its exponential cost.
#include "assignment/WildcardMatch.h"

#include "effect/AsciiCase.h"

bool WildcardMatch(std::string_view text, std::string_view pattern, bool ignoreCase) {
  auto same = [ignoreCase](char a, char b) {
    return ignoreCase ? ToLowerAscii(a) == ToLowerAscii(b) : a == b;
  };
  size_t t = 0, p = 0;
  size_t starPattern = std::string_view::npos;  // pattern position after the last '*'
  size_t starText = 0;                          // text position that '*' was last tried at
  while (true) {
    bool advanced = false;
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        while (p < pattern.size() && pattern[p] == '*') ++p;
        if (p == pattern.size()) return true;
        starPattern = p;
        starText = t;
        continue;
      }
      if (c == '\\' && p + 1 == pattern.size()) return false;  // every way through ends here
      if (t < text.size()) {
        if (c == '?') {
          advanced = true;
          p += 1;
        } else if (c == '\\') {
          advanced = same(text[t], pattern[p + 1]);
          if (advanced) p += 2;
        } else {
          advanced = same(text[t], c);
          if (advanced) p += 1;
        }
        if (advanced) ++t;
      }
    } else if (t == text.size()) {
      return true;
    }
    if (advanced) continue;
    // Mismatch: let the last '*' swallow one more byte, or fail when there is none.
    if (starPattern == std::string_view::npos || starText >= text.size()) return false;
    t = ++starText;
    p = starPattern;
  }
}
