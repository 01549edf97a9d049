// The Subset annotation grammar: "N", "N-M" and "N-" items separated by ",".
#include "effect/SubsetRange.h"

#include <cstddef>

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Reads a number at pos the way a 32-bit C strtol with base 0 does (optional sign, 0x for hex,
// leading 0 for octal, saturating at the long range). Returns false when no digit was read.
bool ReadNumber(std::string_view text, size_t& pos, int64_t& value) {
  size_t p = pos;
  while (p < text.size() && IsSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  int base = 10;
  if (p < text.size() && text[p] == '0') {
    base = 8;
    if (p + 2 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
        DigitValue(text[p + 2]) < 16) {
      base = 16;
      p += 2;
    }
  }
  const size_t digitsStart = p;
  int64_t v = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  while (p < text.size() && DigitValue(text[p]) < base) {
    v = v * base + DigitValue(text[p]);
    if (v > limit) v = limit;  // strtol saturates; keep reading its digits
    ++p;
  }
  if (p == digitsStart) return false;
  value = negative ? -v : v;
  pos = p;
  return true;
}

void SkipSpace(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
}

}  // namespace

bool ParseSubsetRanges(std::string_view text, std::set<SubsetRange>& ranges) {
  size_t pos = 0;
  SkipSpace(text, pos);
  if (pos == text.size()) {
    ranges.insert({kSubsetOpenEnd, kSubsetOpenEnd});
    return true;
  }
  for (;;) {
    SkipSpace(text, pos);
    if (pos < text.size() && text[pos] == '-') return false;  // negative or no start
    int64_t first = 0;
    if (!ReadNumber(text, pos, first) || first < 0) return false;
    int64_t last = first;
    SkipSpace(text, pos);
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      SkipSpace(text, pos);
      if (pos == text.size() || text[pos] == ',') {
        last = kSubsetOpenEnd;
      } else {
        if (text[pos] == '-') return false;  // N--
        if (!ReadNumber(text, pos, last) || last < 0) return false;
        SkipSpace(text, pos);
        if (pos < text.size() && text[pos] == '-') return false;  // N-M-K
      }
    }
    ranges.insert({static_cast<int32_t>(first), static_cast<int32_t>(last)});
    SkipSpace(text, pos);
    if (pos == text.size()) return true;
    if (text[pos] != ',') return false;
    ++pos;
  }
}

bool SubsetRangesMatch(const std::set<SubsetRange>& ranges, int subset) {
  if (ranges.empty()) return true;
  for (const SubsetRange& r : ranges) {
    if (r.first > subset) return false;
    if (r.last >= subset) return true;
  }
  return false;
}
