// DelayAccumulator: exact sums of fractions, and the double sum once the fraction grows too big.
#include <gtest/gtest.h>

#include "texture/DelayAccumulator.h"

namespace {

TEST(DelayAccumulator, SumsFractionsExactly) {
  DelayAccumulator sum;
  EXPECT_EQ(sum.Value(), 0.0);
  sum.Add(1, 10);
  EXPECT_EQ(sum.Value(), 0.1);
  sum.Add(1, 3);
  EXPECT_EQ(sum.Value(), 13.0 / 30.0);  // one division of the exact fraction
  sum.Add(1, 30);
  EXPECT_EQ(sum.Value(), 7.0 / 15.0);
  EXPECT_FALSE(sum.Inexact());
}

TEST(DelayAccumulator, IsExactWhereAddingDoublesIsNot) {
  DelayAccumulator sum;
  sum.Add(1, 10);
  sum.Add(2, 10);
  EXPECT_EQ(sum.Value(), 0.3);
  EXPECT_NE(0.1 + 0.2, 0.3);
}

TEST(DelayAccumulator, FallsBackToTheDoubleSumWhenTheFractionOutgrows48Bits) {
  DelayAccumulator sum;
  // Prime denominators multiply up: 65521 * 65519 * 65497 is just below 2^48, times 7 past it.
  sum.Add(1, 65521);
  sum.Add(1, 65519);
  sum.Add(1, 65497);
  EXPECT_FALSE(sum.Inexact());
  sum.Add(1, 7);
  EXPECT_TRUE(sum.Inexact());
  const double expected = 1.0 / 65521 + 1.0 / 65519 + 1.0 / 65497 + 1.0 / 7;
  EXPECT_EQ(sum.Value(), expected);
  sum.Add(1, 2);  // stays inexact
  EXPECT_TRUE(sum.Inexact());
  EXPECT_EQ(sum.Value(), expected + 0.5);
}

TEST(DelayAccumulator, LargeNumeratorsOverflowIntoTheDoubleSum) {
  DelayAccumulator sum;
  for (int i = 0; i < 100000; ++i) sum.Add(65535, 1);
  EXPECT_FALSE(sum.Inexact());
  EXPECT_EQ(sum.Value(), 65535.0 * 100000);
  DelayAccumulator odd;
  for (uint32_t den = 65535; den > 65000; --den) odd.Add(65535, den);
  EXPECT_TRUE(odd.Inexact());
  EXPECT_GT(odd.Value(), 500.0);
}

}  // namespace
