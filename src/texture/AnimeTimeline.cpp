// Finding the frame for a time: nearly always the current frame or one of the two after it, so
// those are looked at before the whole timeline is searched.
#include "texture/AnimeTimeline.h"

#include <iterator>

AnimeTimeline::Position AnimeTimeline::FindFrame(double time, double offset, double speed) {
  if (frameStarts.empty()) return None();
  if (time == lastTime && HasCurrent()) return currentFrame;
  lastTime = time;
  const double t = (time - offset) * speed;
  if (t < 0) return frameStarts.begin();

  // Truncated to 32 bits as the loop counter is; a quotient beyond 2^64 (or not a number) counts
  // as the most loops there can be.
  const double quotient = t / totalTime;
  const uint32_t loops = quotient >= 0 && quotient < 18446744073709551616.0 ? uint32_t(uint64_t(quotient)) : UINT32_MAX;
  if (loopCount != 0 && loops >= loopCount) return std::prev(frameStarts.end());
  const double r = t - loops * totalTime;

  if (HasCurrent() && currentFrame->first <= r) {
    const Position next = std::next(currentFrame);
    if (next == frameStarts.end() || r < next->first) return currentFrame;
    const Position after = std::next(next);
    if (after == frameStarts.end() || r < after->first) return next;
  }
  // Rounding can leave r a hair below 0; the first frame is shown then.
  const Position later = frameStarts.upper_bound(r);
  return later == frameStarts.begin() ? later : std::prev(later);
}
