// The running sum of APNG frame delays (fractions of seconds), kept as an exact fraction as long
// as it fits so that every frame start is one division away from exact.
#pragma once

#include <cstdint>

class DelayAccumulator {
 public:
  // Adds num / den seconds; den must not be 0.
  void Add(uint32_t num, uint32_t den);
  // The sum so far: the fraction, or the running double sum once the fraction grew too large.
  double Value() const;
  bool Inexact() const { return inexact; }

 private:
  uint64_t denominator = 1;
  uint64_t numerator = 0;
  double approximateSum = 0.0;
  bool inexact = false;
};
