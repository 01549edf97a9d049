// The frame timing both animated textures share: when each frame starts within one loop, how many
// loops play, and which frame a time shows.
#pragma once

#include <cstdint>
#include <map>

class AnimeTimeline {
 public:
  using FrameMap = std::map<double, uint32_t>;
  using Position = FrameMap::const_iterator;

  AnimeTimeline() = default;
  // currentFrame points into frameStarts, so a timeline is never copied.
  AnimeTimeline(const AnimeTimeline&) = delete;
  AnimeTimeline& operator=(const AnimeTimeline&) = delete;

  // The frame to show at `time` seconds, the clock first moved back by `offset` and scaled by
  // `speed`; None() without frames. Remembers `time` but not the result: the caller makes it
  // current once it shows it.
  Position FindFrame(double time, double offset, double speed);

  Position None() const { return frameStarts.end(); }
  bool HasCurrent() const { return currentFrame != frameStarts.end(); }

  FrameMap frameStarts;         // start within the loop (seconds) -> frame index
  double totalTime = 0.0;       // length of one loop, seconds
  uint32_t loopCount = 0;       // loops played; 0 without end
  double lastTime = 0.0;        // the time of the previous FindFrame
  Position currentFrame = frameStarts.end();  // none until a frame is shown
};
