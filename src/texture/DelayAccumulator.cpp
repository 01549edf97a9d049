// DelayAccumulator: fractions added over their least common denominator; past 48 bits (or on an
// overflow) the double sum takes over for good.
#include "texture/DelayAccumulator.h"

namespace {

uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b) {
  while (b != 0) {
    const uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

constexpr uint64_t kHigh16 = 0xFFFF000000000000ull;

}  // namespace

// The denominator becomes the least common multiple of both denominators, and each numerator is
// scaled to it without reducing the fraction. For example, a sum of 1/10 plus 1/4 gives g = 2 and
// m = 2, so the numerator is 1·2 + 1·5 = 7 and the denominator is 20, which is 0.35.
void DelayAccumulator::Add(uint32_t num, uint32_t den) {
  const uint64_t g = GreatestCommonDivisor(denominator, den);
  const uint64_t m = den / g;
  uint64_t scaled = 0;
  uint64_t added = 0;
  uint64_t newNumerator = 0;
  uint64_t newDenominator = 0;
  // Any overflow, or either part reaching the top 16 bits, sets inexact for good. From then on
  // Value reads approximateSum, which is updated on every call so it is ready when needed.
  bool overflow = __builtin_mul_overflow(numerator, m, &scaled);
  overflow |= __builtin_mul_overflow(uint64_t(num), denominator / g, &added);
  overflow |= __builtin_add_overflow(scaled, added, &newNumerator);
  overflow |= __builtin_mul_overflow(denominator, m, &newDenominator);
  numerator = newNumerator;
  denominator = newDenominator;
  if (overflow || (numerator & kHigh16) != 0 || (denominator & kHigh16) != 0) inexact = true;
  approximateSum += double(num) / double(den);
}

double DelayAccumulator::Value() const {
  return inexact ? approximateSum : double(numerator) / double(denominator);
}
