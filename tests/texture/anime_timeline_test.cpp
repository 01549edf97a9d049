// FindFrame: the frame a time shows, through offset, speed, loop counts, times before the start
// and after the end, and jumps in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "texture/AnimeTimeline.h"

namespace {

// Frames 0, 1, 2 starting at 0, 0.1 and 0.3; one loop lasts 0.6 seconds.
void Fill(AnimeTimeline& timeline, uint32_t loopCount) {
  timeline.frameStarts = {{0.0, 0}, {0.1, 1}, {0.3, 2}};
  timeline.currentFrame = timeline.None();
  timeline.totalTime = 0.6;
  timeline.loopCount = loopCount;
}

// The index FindFrame gives, made current as Update does; -1 for none.
int Show(AnimeTimeline& timeline, double time, double offset = 0.0, double speed = 1.0) {
  const AnimeTimeline::Position p = timeline.FindFrame(time, offset, speed);
  if (p == timeline.None()) return -1;
  timeline.currentFrame = p;
  return int(p->second);
}

struct TimeCase {
  double time;
  double offset;
  double speed;
  uint32_t loopCount;
  int frame;
};

class FindFrameTable : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FindFrameTable, SelectsTheFrameOfTheTime) {
  const TimeCase c = GetParam();
  AnimeTimeline timeline;
  Fill(timeline, c.loopCount);
  EXPECT_EQ(Show(timeline, c.time, c.offset, c.speed), c.frame)
      << "time " << c.time << " offset " << c.offset << " speed " << c.speed << " loops " << c.loopCount;
}

INSTANTIATE_TEST_SUITE_P(
    Times, FindFrameTable,
    ::testing::Values(TimeCase{0.0, 0, 1, 0, 0}, TimeCase{0.05, 0, 1, 0, 0}, TimeCase{0.1, 0, 1, 0, 1},
                      TimeCase{0.29, 0, 1, 0, 1}, TimeCase{0.3, 0, 1, 0, 2}, TimeCase{0.59, 0, 1, 0, 2},
                      TimeCase{0.65, 0, 1, 0, 0},                                 // second loop
                      TimeCase{6.0 + 0.35, 0, 1, 0, 2},                           // many loops on
                      TimeCase{-1.0, 0, 1, 0, 0},                                 // before the start
                      TimeCase{0.5, 1.0, 1, 0, 0},                                // before the offset
                      TimeCase{1.15, 1.0, 1, 0, 1},                               // 0.15 after the offset
                      TimeCase{1.5, 1.0, 2, 0, 2},                                // t = 1.0: 0.4 into the second loop
                      TimeCase{5.0, 1.0, -1, 0, 0},                               // negative speed
                      TimeCase{1.19, 0, 1, 2, 2},                                 // inside the second loop
                      TimeCase{1.2, 0, 1, 2, 2},                                  // two loops done: last frame
                      TimeCase{100.0, 0, 1, 2, 2},                                // and it holds
                      TimeCase{0.65, 0, 1, 1, 2},                                 // one loop: held after 0.6
                      TimeCase{1e300, 0, 1, 0, 2},                                // beyond every loop count
                      TimeCase{std::numeric_limits<double>::infinity(), 0, 1, 0, 2},
                      TimeCase{std::nan(""), 0, 1, 0, 2}));

TEST(FindFrame, SpeedTwoAndOffsetOneShowTheFrameOfTimeOne) {
  // t = (1.5 - 1) * 2 = 1.0; within the loop 1.0 - 0.6 = 0.4: frame 2.
  AnimeTimeline timeline;
  Fill(timeline, 0);
  EXPECT_EQ(Show(timeline, 1.5, 1.0, 2.0), 2);
  // The same t straight: 0.4 seconds in.
  EXPECT_EQ(Show(timeline, 0.4), 2);
}

TEST(FindFrame, WithoutFramesThereIsNoFrame) {
  AnimeTimeline timeline;
  EXPECT_EQ(Show(timeline, 1.0), -1);
}

TEST(FindFrame, TheSameTimeGivesTheCurrentFrameWithoutLooking) {
  AnimeTimeline timeline;
  Fill(timeline, 0);
  EXPECT_EQ(Show(timeline, 0.15), 1);
  // Another frame made current behind FindFrame's back stays as long as the time does not move.
  timeline.currentFrame = timeline.frameStarts.begin();
  EXPECT_EQ(Show(timeline, 0.15), 0);
  EXPECT_EQ(timeline.lastTime, 0.15);
  EXPECT_EQ(Show(timeline, 0.16), 1);
}

TEST(FindFrame, StepsForwardAndJumpsBothWays) {
  AnimeTimeline timeline;
  Fill(timeline, 0);
  const double times[] = {0.0, 0.05, 0.12, 0.31, 0.59, 0.61, 0.2, 0.45, 0.01, 0.35};
  const int frames[] = {0, 0, 1, 2, 2, 0, 1, 2, 0, 2};
  for (size_t i = 0; i < std::size(times); ++i) EXPECT_EQ(Show(timeline, times[i]), frames[i]) << times[i];
}

TEST(FindFrame, ARoundingBelowZeroWithinTheLoopShowsTheFirstFrame) {
  // 0.3 / 0.1 is 2.9999999999999996: two loops, and r a hair below 0.1 rather than 0.
  AnimeTimeline timeline;
  timeline.frameStarts = {{0.0, 0}, {0.05, 1}};
  timeline.currentFrame = timeline.None();
  timeline.totalTime = 0.1;
  EXPECT_GE(Show(timeline, 0.3), 0);
  timeline.totalTime = 0.1 / 3;  // quotients that round up leave r slightly negative
  for (double t = 0.0; t < 2.0; t += 0.0123) EXPECT_GE(Show(timeline, t), 0) << t;
}

}  // namespace
