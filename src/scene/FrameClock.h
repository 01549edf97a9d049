// The time values effects receive: Time runs on the wall clock while the host edits and follows
// the animation while it plays; Time2 always follows the animation.
#pragma once

#include <cstdint>

struct FrameClock {
  float Time = 0.0f;
  float ElapsedTime = 0.0f;
  float Time2 = 0.0f;
  float ElapsedTime2 = 0.0f;
  uint32_t originMilliseconds = 0;    // timeGetTime when the wall-clock Time was 0
  uint32_t previousMilliseconds = 0;  // timeGetTime at the previous update
  bool previousEditMode = false;
  bool initialised = false;

  // Start-up: a new origin, Time 0, and the next update counts as the first.
  void Reset(uint32_t nowMilliseconds);
  // Once per frame, first thing in OnBeginScene.
  void Update(uint32_t nowMilliseconds, float animationTime, bool editMode);
};

// The plug-in's one clock.
FrameClock& CurrentFrameClock();
