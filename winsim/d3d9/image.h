// The pixel memory of one surface: bytes in the surface's format, or for depth formats one float
// of depth and one byte of stencil per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/formats.h"

namespace winsim::d3d9 {

class Image {
 public:
  Image(D3DFORMAT format, UINT width, UINT height);

  const FormatInfo& Info() const { return *info_; }
  D3DFORMAT Format() const { return info_->format; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  bool IsDepth() const { return info_->kind == FormatKind::Depth; }
  bool IsColor() const { return info_->kind == FormatKind::Color; }

  // Byte storage (everything but depth formats).
  UINT Pitch() const { return pitch_; }
  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  size_t ByteSize() const { return bytes_.size(); }

  // Depth formats.
  float* Depth() { return depth_.data(); }
  const float* Depth() const { return depth_.data(); }
  uint8_t* Stencil() { return stencil_.data(); }
  const uint8_t* Stencil() const { return stencil_.data(); }

  // One pixel as four floats: colour formats decode; depth formats give depth in red and
  // stencil in green. False for formats winsim does not decode.
  bool Read(UINT x, UINT y, float rgba[4]) const;
  bool Write(UINT x, UINT y, const float rgba[4]);

  // Fills of a clipped rectangle (right and bottom exclusive).
  void FillColor(const RECT& rect, D3DCOLOR color);
  void FillDepth(const RECT& rect, float depth);
  void FillStencil(const RECT& rect, uint8_t stencil);

 private:
  const FormatInfo* info_;
  UINT width_, height_, pitch_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<float> depth_;
  std::vector<uint8_t> stencil_;
};

}  // namespace winsim::d3d9
