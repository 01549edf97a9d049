// The clock: GetTickCount and timeGetTime read the control surface's clock.
#include <gtest/gtest.h>

#include "winsim/control.h"
#include "winsim/windows.h"

namespace {

TEST(Clock, BothClocksReadTheControlledTime) {
  winsim::SetClock(1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(timeGetTime(), 1000u);
  winsim::AdvanceClock(16);
  EXPECT_EQ(timeGetTime(), 1016u);
  EXPECT_EQ(winsim::Clock(), 1016u);
}

TEST(Clock, WrapsAroundAsADword) {
  winsim::SetClock(0xFFFFFFF0u);
  winsim::AdvanceClock(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
}

}  // namespace
