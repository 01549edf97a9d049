// Slices converted pixel by pixel, or four rows of blocks at a time for DXT formats.
#include "d3dx9/image_pixels.h"

#include <algorithm>

#include "d3dx9/image_dxt.h"

namespace winsim::d3dx9 {

// Compressed formats are decoded one 4x4 block at a time into a 64-float scratch of 16 RGBA
// texels, and only the texels inside the box are copied out. For a 6x3 level, bx runs 0 to 1 and
// by stays 0, and the second block copies only x 4 to 5, y 0 to 2. Colour formats go pixel by
// pixel and return false at the first pixel DecodePixel rejects.
bool DecodeSlice(const d3d9::FormatInfo& info, const uint8_t* bytes, size_t pitch, UINT z, PixelBox* box) {
  if (info.kind == d3d9::FormatKind::Compressed) {
    float block[64];
    for (UINT by = 0; by * 4 < box->height; ++by)
      for (UINT bx = 0; bx * 4 < box->width; ++bx) {
        // Each block row of the source is `pitch` bytes and each block takes info.bytes, so block
        // (bx, by) starts at pitch * by + bx * info.bytes.
        DecodeDxtBlock(info.format, bytes + pitch * by + size_t(bx) * info.bytes, block);
        for (UINT y = by * 4; y < std::min(box->height, by * 4 + 4); ++y)
          for (UINT x = bx * 4; x < std::min(box->width, bx * 4 + 4); ++x)
            std::copy_n(block + 4 * ((y - by * 4) * 4 + (x - bx * 4)), 4, box->At(x, y, z));
      }
    return true;
  }
  // Any kind other than Compressed or Color gives false before anything is written to the box.
  if (info.kind != d3d9::FormatKind::Color) return false;
  for (UINT y = 0; y < box->height; ++y)
    for (UINT x = 0; x < box->width; ++x)
      if (!d3d9::DecodePixel(info.format, bytes + pitch * y + size_t(x) * info.bytes, box->At(x, y, z))) return false;
  return true;
}

bool EncodeSlice(const d3d9::FormatInfo& info, const PixelBox& box, UINT z, uint8_t* bytes, size_t pitch) {
  if (info.kind == d3d9::FormatKind::Compressed) {
    float block[64];
    for (UINT by = 0; by * 4 < box.height; ++by)
      for (UINT bx = 0; bx * 4 < box.width; ++bx) {
        // Pixels past the edge of a small level repeat the edge.
        for (UINT i = 0; i < 16; ++i) {
          // Clamping repeats the edge: for a 2x2 box, i = 3 (x 3, y 0) reads pixel (1, 0).
          const UINT x = std::min(box.width - 1, bx * 4 + i % 4), y = std::min(box.height - 1, by * 4 + i / 4);
          std::copy_n(box.At(x, y, z), 4, block + 4 * i);
        }
        EncodeDxtBlock(info.format, block, bytes + pitch * by + size_t(bx) * info.bytes);
      }
    return true;
  }
  if (info.kind != d3d9::FormatKind::Color) return false;
  for (UINT y = 0; y < box.height; ++y)
    for (UINT x = 0; x < box.width; ++x)
      if (!d3d9::EncodePixel(info.format, box.At(x, y, z), bytes + pitch * y + size_t(x) * info.bytes)) return false;
  return true;
}

}  // namespace winsim::d3dx9
