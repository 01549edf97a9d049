// Surface pixel memory.
#include "d3d9/image.h"

#include <algorithm>
#include <cstring>

namespace winsim::d3d9 {

// Depth formats keep a float depth and a byte stencil per pixel, even when the format has no
// stencil. Their pitch_ is not set. Every other format gets a zeroed byte buffer of pitch times
// row count.
Image::Image(D3DFORMAT format, UINT width, UINT height)
    : info_(FindFormat(format)), width_(width), height_(height) {
  if (IsDepth()) {
    depth_.assign(size_t(width) * height, 0.0f);
    stencil_.assign(size_t(width) * height, 0);
  } else {
    pitch_ = RowPitch(*info_, width);
    bytes_.assign(size_t(pitch_) * RowCount(*info_, height), 0);
  }
}

// Depth images return depth in red and stencil, as a float, in green. Out-of-range coordinates,
// compressed formats and Other formats return false.
bool Image::Read(UINT x, UINT y, float rgba[4]) const {
  if (x >= width_ || y >= height_) return false;
  if (IsDepth()) {
    const size_t i = size_t(y) * width_ + x;
    rgba[0] = depth_[i];
    rgba[1] = float(stencil_[i]);
    rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    return true;
  }
  if (!IsColor()) return false;
  return DecodePixel(Format(), bytes_.data() + size_t(y) * pitch_ + size_t(x) * info_->bytes, rgba);
}

bool Image::Write(UINT x, UINT y, const float rgba[4]) {
  if (x >= width_ || y >= height_) return false;
  if (IsDepth()) {
    const size_t i = size_t(y) * width_ + x;
    depth_[i] = rgba[0];
    // Stencil is written only for stencil formats, clamped to 0..255 and then truncated, so 3.7
    // stores 3.
    if (info_->stencil) stencil_[i] = uint8_t(std::clamp(rgba[1], 0.0f, 255.0f));
    return true;
  }
  if (!IsColor()) return false;
  return EncodePixel(Format(), rgba, bytes_.data() + size_t(y) * pitch_ + size_t(x) * info_->bytes);
}

// The 16-byte buffer holds the widest pixel, A32B32G32R32F. The colour is encoded only once.
void Image::FillColor(const RECT& rect, D3DCOLOR color) {
  if (!IsColor()) return;
  float rgba[4];
  ColorToFloats(color, rgba);
  uint8_t pixel[16];
  EncodePixel(Format(), rgba, pixel);
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  // The first row's span doubles by copying itself; every other row is a copy of that span.
  const size_t bytes = info_->bytes;
  const size_t span = size_t(rect.right - rect.left) * bytes;
  uint8_t* first = bytes_.data() + size_t(rect.top) * pitch_ + size_t(rect.left) * bytes;
  std::memcpy(first, pixel, bytes);
  // For example, a 4-byte pixel with a 40-byte span copies 4, 8 and 16 bytes, then the remaining
  // 12.
  for (size_t filled = bytes; filled < span; filled *= 2)
    std::memcpy(first + filled, first, std::min(filled, span - filled));
  for (LONG y = rect.top + 1; y < rect.bottom; ++y) std::memcpy(first + size_t(y - rect.top) * pitch_, first, span);
}

// There is no clipping here: rect must lie within the image.
void Image::FillDepth(const RECT& rect, float depth) {
  if (!IsDepth()) return;
  for (LONG y = rect.top; y < rect.bottom; ++y)
    std::fill_n(depth_.data() + size_t(y) * width_ + rect.left, rect.right - rect.left, depth);
}

void Image::FillStencil(const RECT& rect, uint8_t stencil) {
  if (!IsDepth() || !info_->stencil) return;
  for (LONG y = rect.top; y < rect.bottom; ++y)
    std::fill_n(stencil_.data() + size_t(y) * width_ + rect.left, rect.right - rect.left, stencil);
}

}  // namespace winsim::d3d9
