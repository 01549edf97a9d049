// Advances the frame clock once per frame.
#include "scene/FrameClock.h"

FrameClock& CurrentFrameClock() {
  static FrameClock clock;
  return clock;
}

// Clearing initialised makes the next Update re-seed every value.
void FrameClock::Reset(uint32_t nowMilliseconds) {
  originMilliseconds = nowMilliseconds;
  Time = 0.0f;
  initialised = false;
}

namespace {

// Seconds between two timeGetTime readings; the unsigned difference survives the counter's wrap.
float SecondsBetween(uint32_t earlier, uint32_t later) {
  // Across the wrap, earlier 4294967000 and later 200 differ by 496 ms, giving 0.496 s.
  return static_cast<float>(static_cast<double>(static_cast<uint32_t>(later - earlier)) / 1000.0);
}

}  // namespace

void FrameClock::Update(uint32_t now, float t, bool editMode) {
  if (!initialised) {
    initialised = true;
    originMilliseconds = now;
    // The first update takes Time as 0 in edit mode, otherwise t, and assumes one frame at 30 per
    // second.
    Time = editMode ? 0.0f : t;
    ElapsedTime = 1.0f / 30.0f;
    Time2 = t;
    ElapsedTime2 = 0.0f;
  } else {
    if (editMode) {
      // Entering edit mode restarts the wall-clock origin, so Time counts seconds from then.
      if (!previousEditMode) originMilliseconds = now;
      ElapsedTime = SecondsBetween(previousMilliseconds, now);
      Time = SecondsBetween(originMilliseconds, now);
    } else {
      // On leaving edit mode, t - Time would compare against edit-mode seconds, so that step is
      // measured by the wall clock.
      ElapsedTime = previousEditMode ? SecondsBetween(previousMilliseconds, now) : t - Time;
      Time = t;
    }
    ElapsedTime2 = t - Time2;
    Time2 = t;
  }
  previousEditMode = editMode;
  previousMilliseconds = now;
}
