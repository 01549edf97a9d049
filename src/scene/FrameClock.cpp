// Advances the frame clock once per frame.
#include "scene/FrameClock.h"

FrameClock& CurrentFrameClock() {
  static FrameClock clock;
  return clock;
}

void FrameClock::Reset(uint32_t nowMilliseconds) {
  originMilliseconds = nowMilliseconds;
  Time = 0.0f;
  initialised = false;
}

void FrameClock::Update(uint32_t now, float t, bool editMode) {
  if (!initialised) {
    initialised = true;
    originMilliseconds = now;
    Time = editMode ? 0.0f : t;
    ElapsedTime = 1.0f / 30.0f;
    Time2 = t;
    ElapsedTime2 = 0.0f;
  } else {
    // Unsigned differences survive the millisecond counter's wrap.
    const float sincePrevious = static_cast<float>(static_cast<uint32_t>(now - previousMilliseconds)) / 1000.0f;
    if (editMode) {
      if (!previousEditMode) originMilliseconds = now;
      ElapsedTime = sincePrevious;
      Time = static_cast<float>(static_cast<uint32_t>(now - originMilliseconds)) / 1000.0f;
    } else {
      ElapsedTime = previousEditMode ? sincePrevious : t - Time;
      Time = t;
    }
    ElapsedTime2 = t - Time2;
    Time2 = t;
  }
  previousEditMode = editMode;
  previousMilliseconds = now;
}
