// Pixel work of GDI+ graphics: copying and blending non-premultiplied ARGB, clipped to the target.
#include <algorithm>

#include "gdiplus/objects.h"

namespace winsim::gdiplus {
namespace {

// The part of a w x h rectangle at (x, y) that lies inside the target, in target coordinates.
struct Span {
  // Clip only stores values between 0 and the target's width or height, so these can be used
  // directly as row and column indices.
  uint32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};

// Works in 64 bits so x + width cannot overflow for any INT input. For example x = -3 and width 10
// on a 5-wide target give left 0 and right 5, and the caller reads from source column 3.
Span Clip(int64_t x, int64_t y, int64_t width, int64_t height, const PixelBuffer& target) {
  Span span;
  if (width <= 0 || height <= 0) return span;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + width, target.width);
  const int64_t bottom = std::min<int64_t>(y + height, target.height);
  if (left >= right || top >= bottom) return span;
  span.left = uint32_t(left);
  span.top = uint32_t(top);
  span.right = uint32_t(right);
  span.bottom = uint32_t(bottom);
  return span;
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

// This is source-over for non-premultiplied pixels: each colour channel is weighted by its alpha,
// and the sum is divided by the result alpha, rounded to nearest. For example 0x80FF0000 over
// 0xFF0000FF gives alpha 255, red 128 and blue 127, so 0xFF80007F. Each weighted sum is at most
// 255 cubed, so it fits in 32 bits.
uint32_t BlendOver(uint32_t source, uint32_t target) {
  const uint32_t sa = source >> 24;
  if (sa == 255) return source;
  // Returning early for zero alpha keeps outAlpha at 255 or more below, so the division never
  // divides by zero.
  if (sa == 0) return target;
  const uint32_t da = target >> 24;
  // Alpha of the result, scaled by 255 * 255.
  const uint32_t outAlpha = sa * 255 + da * (255 - sa);
  uint32_t result = ((outAlpha + 127) / 255) << 24;
  // Shifts 0, 8 and 16 are blue, green and red; alpha was set above.
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t value = Channel(source, shift) * sa * 255 + Channel(target, shift) * da * (255 - sa);
    result |= ((value + outAlpha / 2) / outAlpha) << shift;
  }
  return result;
}

void DrawPixels(const PixelBuffer& source, PixelBuffer& target, int64_t x, int64_t y, Gdiplus::CompositingMode mode) {
  const Span span = Clip(x, y, source.width, source.height, target);
  if (span.Empty()) return;
  for (uint32_t ty = span.top; ty < span.bottom; ++ty) {
    // ty - y and span.left - x map the clipped span back into source coordinates. They are never
    // negative, because the span starts at or after (x, y).
    const uint32_t* from = source.Row(uint32_t(ty - y)) + (span.left - x);
    uint32_t* to = target.Row(ty) + span.left;
    const uint32_t count = span.right - span.left;
    // SourceCopy copies alpha as well, so transparent source pixels replace the target instead of
    // leaving it.
    if (mode == Gdiplus::CompositingModeSourceCopy) {
      std::copy(from, from + count, to);
    } else {
      for (uint32_t i = 0; i < count; ++i) to[i] = BlendOver(from[i], to[i]);
    }
  }
}

void FillPixels(PixelBuffer& target, int64_t x, int64_t y, int64_t width, int64_t height, Gdiplus::ARGB color,
                Gdiplus::CompositingMode mode) {
  const Span span = Clip(x, y, width, height, target);
  if (span.Empty()) return;
  for (uint32_t ty = span.top; ty < span.bottom; ++ty) {
    uint32_t* row = target.Row(ty);
    // The mode is chosen per pixel; an opaque colour gives the same result in both modes.
    for (uint32_t tx = span.left; tx < span.right; ++tx)
      row[tx] = mode == Gdiplus::CompositingModeSourceCopy ? color : BlendOver(color, row[tx]);
  }
}

}  // namespace winsim::gdiplus
