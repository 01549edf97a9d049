// The frame clock as effects see it: each frame the clock is advanced from the host's animation
// time, edit mode and the millisecond counter, and TIME, ELAPSEDTIME, TIME2 and ELAPSEDTIME2
// receive its values.
#include <string>
#include <vector>

#include "render/param_fixture.h"
#include "scene/EffectFrameParamSetter.h"
#include "scene/ParameterDispatch.h"

namespace {

// Inputs the simulated host gives for one frame, followed by the four floats the effect must hold
// after that frame's parameters are applied.
struct ClockFrame {
  uint32_t milliseconds;  // timeGetTime
  float animation;        // GetCurrentFrameTime
  bool editMode;
  float time, elapsed, time2, elapsed2;  // what the effect receives
};

// Frames are fed in order to one clock that is reset before the first frame. `what` names the case
// in test output and in every failure message.
struct ClockCase {
  const char* what;
  std::vector<ClockFrame> frames;
};

// googletest finds this overload by argument-dependent lookup, so a failing case prints its
// description rather than raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.what; }

// The first update after a reset has no previous counter value to subtract, so ElapsedTime is a
// thirtieth of a second while ElapsedTime2 is 0.
const float kFirstElapsed = 1.0f / 30.0f;

// Read across the rows: in edit mode Time counts counter seconds from 0, starting when edit mode
// is entered. While playing, Time and ElapsedTime follow the animation, so a step back from 2.5 to
// 2.25 gives -0.25. Time2 follows the animation in every row. Counter steps are taken modulo 2^32:
// 0xFFFFFF00 to 0x100 is 0x200 ms, which gives 0.512 s.
const ClockCase kCases[] = {
    {"the first frame in edit mode starts at 0 with a thirtieth of a second",
     {{5000, 7.0f, true, 0.0f, kFirstElapsed, 7.0f, 0.0f}}},
    {"the first frame while playing follows the animation",
     {{5000, 7.0f, false, 7.0f, kFirstElapsed, 7.0f, 0.0f}}},
    {"edit mode counts wall-clock seconds; Time2 stays with the animation",
     {{5000, 7.0f, true, 0.0f, kFirstElapsed, 7.0f, 0.0f},
      {5250, 7.0f, true, 0.25f, 0.25f, 7.0f, 0.0f},
      {6000, 8.0f, true, 1.0f, 0.75f, 8.0f, 1.0f}}},
    {"playing follows the animation",
     {{5000, 2.0f, false, 2.0f, kFirstElapsed, 2.0f, 0.0f},
      {5100, 2.5f, false, 2.5f, 0.5f, 2.5f, 0.5f},
      {5200, 2.25f, false, 2.25f, -0.25f, 2.25f, -0.25f}}},
    {"switching from playback to edit mode restarts Time at 0 and counts on",
     {{5000, 2.0f, false, 2.0f, kFirstElapsed, 2.0f, 0.0f},
      {5300, 2.0f, true, 0.0f, 0.3f, 2.0f, 0.0f},
      {5800, 2.0f, true, 0.5f, 0.5f, 2.0f, 0.0f}}},
    {"leaving edit mode takes the wall-clock step once",
     {{5000, 0.0f, true, 0.0f, kFirstElapsed, 0.0f, 0.0f},
      {5400, 3.0f, false, 3.0f, 0.4f, 3.0f, 3.0f},
      {5500, 3.5f, false, 3.5f, 0.5f, 3.5f, 0.5f}}},
    {"the millisecond counter wraps",
     {{0xFFFFFF00u, 0.0f, true, 0.0f, kFirstElapsed, 0.0f, 0.0f},
      {0x00000100u, 0.0f, true, 0.512f, 0.512f, 0.0f, 0.0f},
      {0x00000200u, 0.0f, true, 0.768f, 0.256f, 0.0f, 0.0f}}},
    {"a playback started before the wrap and edited after it",
     {{0xFFFFFFF0u, 1.0f, false, 1.0f, kFirstElapsed, 1.0f, 0.0f},
      {0x00000010u, 1.0f, true, 0.0f, 0.032f, 1.0f, 0.0f},
      {0x00000410u, 1.0f, true, 1.024f, 1.024f, 1.0f, 0.0f}}},
};

// Each frame first sets the simulated counter and host answers, then runs the same clock update a
// real frame start performs.
class FrameClockParamTest : public ParamTest, public ::testing::WithParamInterface<ClockCase> {
 protected:
  // What the frame start does first: the clock from the host's answers.
  void StartFrame(const ClockFrame& f) {
    // This must come before Update, which reads the counter through timeGetTime instead of taking
    // the value from the row.
    winsim::SetClock(f.milliseconds);
    TheHost().frameTime = f.animation;
    TheHost().editMode = f.editMode;
    CurrentFrameClock().Update(timeGetTime(), Host().GetCurrentFrameTime(), Host().IsEditMode());
  }
};

TEST_P(FrameClockParamTest, EffectsReceiveTheClock) {
  const ClockCase& c = GetParam();
  // One effect with all four semantics is reused across frames, so each frame's values overwrite
  // the previous frame's values.
  EffectData& e = LoadParams("float t : TIME; float et : ELAPSEDTIME; float t2 : TIME2; float et2 : ELAPSEDTIME2;\n");
  ASSERT_TRUE(e.effect);
  ObjectNameIndex none;
  // Resetting to the counter's current value makes the first row behave as a first frame, whatever
  // clock state earlier tests left behind.
  CurrentFrameClock().Reset(winsim::Clock());
  int frame = 0;
  for (const ClockFrame& f : c.frames) {
    StartFrame(f);
    // A fresh setter is made per frame, with no owner object and an empty name index, because only
    // frame-wide values are read.
    EffectFrameParamSetter setter(Device(), nullptr, nullptr, none);
    ApplyFrameParams(e, setter);
    const std::string where = std::string(c.what) + ", frame " + std::to_string(frame++);
    // The 1e-5 tolerance absorbs float rounding in millisecond-to-second values such as 0.032.
    EXPECT_NEAR(Floats(e, "t", 1)[0], f.time, 1e-5f) << where;
    EXPECT_NEAR(Floats(e, "et", 1)[0], f.elapsed, 1e-5f) << where;
    EXPECT_NEAR(Floats(e, "t2", 1)[0], f.time2, 1e-5f) << where;
    EXPECT_NEAR(Floats(e, "et2", 1)[0], f.elapsed2, 1e-5f) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameClockParamTest, ::testing::ValuesIn(kCases));

TEST_F(ParamTest, TheFirstElapsedTimeIsExactlyAThirtiethInSinglePrecision) {
  FrameClock clock;
  clock.Update(1000, 0.0f, true);
  // 0.033333335f is 1/30 rounded to single precision. EXPECT_EQ compares exactly, so any other
  // rounding fails.
  EXPECT_EQ(clock.ElapsedTime, 0.033333335f);
}

TEST_F(ParamTest, ClockResetMakesTheNextUpdateTheFirst) {
  FrameClock clock;
  clock.Update(1000, 4.0f, true);
  // 2000 ms in edit mode since the first update gives Time 2.0.
  clock.Update(3000, 4.0f, true);
  EXPECT_EQ(clock.Time, 2.0f);
  // After the reset, the update at 4000 is a first frame: Time is 0, ElapsedTime is 1/30, and
  // ElapsedTime2 is 0 even though the animation moved from 4 to 6.
  clock.Reset(3500);
  clock.Update(4000, 6.0f, true);
  EXPECT_EQ(clock.Time, 0.0f);
  EXPECT_EQ(clock.ElapsedTime, 1.0f / 30.0f);
  EXPECT_EQ(clock.ElapsedTime2, 0.0f);
}

TEST_F(ParamTest, LongEditSessionsKeepMillisecondsInTime) {
  // Five hours in: a float of the millisecond count alone would have lost the odd millisecond.
  FrameClock clock;
  clock.Update(0, 0.0f, true);
  // 18,000,001 exceeds 2^24 (16,777,216), where floats are spaced by 2, so the milliseconds must
  // be kept apart from the whole count.
  clock.Update(18'000'001u, 0.0f, true);
  EXPECT_EQ(clock.Time, 18000.001f);
}

}  // namespace
