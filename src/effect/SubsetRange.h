// The subset (material) ranges a technique is written for: the value of its Subset annotation,
// e.g. "0-2,5,7-" (ranges inclusive, "7-" open to the end).
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

struct SubsetRange {
  int32_t first = 0;
  int32_t last = 0;  // kSubsetOpenEnd for an open upper end
  auto operator<=>(const SubsetRange&) const = default;
};

inline constexpr int32_t kSubsetOpenEnd = 0x7FFFFFFF;

// Adds the ranges of a Subset value to `ranges` (duplicates collapse, overlaps are kept).
// Items are N, N-M or N- separated by ","; numbers read as C strtol with base 0; white space
// around numbers and separators is skipped. An empty or blank value adds the one range
// (kSubsetOpenEnd, kSubsetOpenEnd), which matches no real subset. Returns false at the first
// malformed item; ranges added before it stay. Linear in the text, no recursion.
bool ParseSubsetRanges(std::string_view text, std::set<SubsetRange>& ranges);

// True when `subset` lies in one of the ranges; an empty set matches every subset.
bool SubsetRangesMatch(const std::set<SubsetRange>& ranges, int subset);
