// Bounds-checked little-endian reads and bit-mask channels for the image decoders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winsim::d3dx9 {

inline uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

// Whether `count` bytes at `offset` lie inside a file of `size` bytes, without overflow.
inline bool Inside(size_t size, uint64_t offset, uint64_t count) { return offset <= size && count <= size - offset; }

// A channel given by a bit mask of a pixel word; 1.0 when the mask is empty, as absent alpha.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  float scale = 0.0f;

  explicit MaskChannel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    scale = 1.0f / float(m >> shift);
  }
  float operator()(uint32_t word, float absent = 1.0f) const {
    return mask ? float((word & mask) >> shift) * scale : absent;
  }
};

}  // namespace winsim::d3dx9
