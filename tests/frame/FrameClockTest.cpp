// The frame clock: wall-clock Time while the host edits, animation time while it plays.
#include <gtest/gtest.h>

#include "scene/FrameClock.h"

namespace {

// The first edit-mode frame has no earlier tick to measure against, even after Reset(1000): Time
// starts at 0 and ElapsedTime is 1/30 s rather than the 4 s since Reset. Time2 takes the animation
// time 7 with no step.
TEST(FrameClockTest, FirstFrameInEditModeStartsAtZero) {
  FrameClock clock;
  clock.Reset(1000);
  clock.Update(5000, 7.0f, true);
  EXPECT_EQ(clock.Time, 0.0f);
  EXPECT_FLOAT_EQ(clock.ElapsedTime, 1.0f / 30.0f);
  EXPECT_EQ(clock.Time2, 7.0f);
  EXPECT_EQ(clock.ElapsedTime2, 0.0f);
}

TEST(FrameClockTest, FirstFramePlayingFollowsTheAnimation) {
  FrameClock clock;
  clock.Update(5000, 7.0f, false);
  EXPECT_EQ(clock.Time, 7.0f);
}

// 5000 to 5250 ms gives Time 0.25 s; 6000 ms gives Time 1.0 s and a step of 0.75 s from the
// previous frame.
TEST(FrameClockTest, EditModeCountsWallClockSeconds) {
  FrameClock clock;
  clock.Update(5000, 7.0f, true);
  clock.Update(5250, 7.0f, true);
  EXPECT_FLOAT_EQ(clock.Time, 0.25f);
  EXPECT_FLOAT_EQ(clock.ElapsedTime, 0.25f);
  clock.Update(6000, 7.0f, true);
  EXPECT_FLOAT_EQ(clock.Time, 1.0f);
  EXPECT_FLOAT_EQ(clock.ElapsedTime, 0.75f);
}

// Playback gives Time 2.1 and a step near 0.1. The edit frame at 5300 restarts Time at 0 with the
// 200 ms wall step, and 500 ms later Time is 0.5.
TEST(FrameClockTest, SwitchingFromPlaybackToEditRestartsAtZero) {
  FrameClock clock;
  clock.Update(5000, 2.0f, false);
  clock.Update(5100, 2.1f, false);
  EXPECT_FLOAT_EQ(clock.Time, 2.1f);
  EXPECT_NEAR(clock.ElapsedTime, 0.1f, 1e-6f);  // t - Time in floats
  clock.Update(5300, 2.1f, true);
  EXPECT_EQ(clock.Time, 0.0f);
  EXPECT_FLOAT_EQ(clock.ElapsedTime, 0.2f);
  clock.Update(5800, 2.1f, true);
  EXPECT_FLOAT_EQ(clock.Time, 0.5f);
}

// The wall-clock step of 400 ms goes to ElapsedTime, while the animation jump from 0 to 3 goes to
// ElapsedTime2, and Time follows the animation.
TEST(FrameClockTest, LeavingEditModeTakesTheWallClockStepOnce) {
  FrameClock clock;
  clock.Update(5000, 0.0f, true);
  clock.Update(5400, 3.0f, false);
  EXPECT_FLOAT_EQ(clock.ElapsedTime, 0.4f);
  EXPECT_EQ(clock.Time, 3.0f);
  EXPECT_FLOAT_EQ(clock.ElapsedTime2, 3.0f);
  EXPECT_EQ(clock.Time2, 3.0f);
}

// Unsigned subtraction spans the wrap: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32, which is 512 ms.
TEST(FrameClockTest, MillisecondCounterWrapIsHarmless) {
  FrameClock clock;
  clock.Update(0xFFFFFF00u, 0.0f, true);
  clock.Update(0x00000100u, 0.0f, true);  // 512 ms later, across the wrap
  EXPECT_FLOAT_EQ(clock.Time, 0.512f);
  EXPECT_FLOAT_EQ(clock.ElapsedTime, 0.512f);
}

}  // namespace
