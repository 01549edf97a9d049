// DXT block decoding and encoding.
#include "d3dx9/image_dxt.h"

#include <algorithm>
#include <cmath>

#include "d3dx9/image_bytes.h"

namespace winsim::d3dx9 {
namespace {

// Unpacks 5-6-5 bits to floats in [0, 1]: 0xf800 gives red 1, green 0, blue 0.
void Expand565(uint32_t c, float* out) {
  out[0] = ((c >> 11) & 31) / 31.0f;
  out[1] = ((c >> 5) & 63) / 63.0f;
  out[2] = (c & 31) / 31.0f;
}

// NaN becomes 0 and values are clamped before rounding; red 0.5 gives lround(15.5) = 16.
uint32_t To565(const float* c) {
  auto q = [](float v, int max) { return uint32_t(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * max)); };
  return (q(c[0], 31) << 11) | (q(c[1], 63) << 5) | q(c[2], 31);
}

// The four colours of a colour block; `threeColour` is DXT1's mode with transparent black.
void Palette(uint32_t c0, uint32_t c1, bool allowThree, float palette[4][4]) {
  Expand565(c0, palette[0]);
  Expand565(c1, palette[1]);
  palette[0][3] = palette[1][3] = 1.0f;
  // DXT1 uses three colours when c0 <= c1; the colour half of DXT2-5 always uses four.
  const bool four = c0 > c1 || !allowThree;
  for (int i = 0; i < 3; ++i) {
    if (four) {
      palette[2][i] = (2 * palette[0][i] + palette[1][i]) / 3.0f;
      palette[3][i] = (palette[0][i] + 2 * palette[1][i]) / 3.0f;
    } else {
      palette[2][i] = (palette[0][i] + palette[1][i]) / 2.0f;
      palette[3][i] = 0.0f;
    }
  }
  palette[2][3] = 1.0f;
  palette[3][3] = four ? 1.0f : 0.0f;
}

void DecodeColours(const uint8_t* block, bool allowThree, float rgba[64]) {
  float palette[4][4];
  Palette(Read16(block), Read16(block + 2), allowThree, palette);
  const uint32_t indices = Read32(block + 4);
  for (int i = 0; i < 16; ++i) std::copy_n(palette[(indices >> (2 * i)) & 3], 4, rgba + 4 * i);
}

// With a0 > a1 six values are interpolated between the end points; otherwise four are, and indices
// 6 and 7 are 0 and 1. For a0 = 255, a1 = 0, index 2 is 6 * 255 / 7 / 255, about 0.857.
void AlphaPalette(uint32_t a0, uint32_t a1, float alpha[8]) {
  alpha[0] = a0 / 255.0f;
  alpha[1] = a1 / 255.0f;
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7.0f / 255.0f;
  } else {
    for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5.0f / 255.0f;
    alpha[6] = 0.0f;
    alpha[7] = 1.0f;
  }
}

// Compares RGB only, by squared distance; on ties the lower index is kept.
int Nearest(const float* colour, const float palette[4][4], int count) {
  int best = 0;
  float bestDistance = 1e30f;
  for (int i = 0; i < count; ++i) {
    float d = 0.0f;
    for (int c = 0; c < 3; ++c) d += (colour[c] - palette[i][c]) * (colour[c] - palette[i][c]);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

void EncodeColours(const float rgba[64], bool dxt1, uint8_t* block) {
  // The box starts inverted so the first opaque pixel sets both corners.
  float low[3] = {1, 1, 1}, high[3] = {0, 0, 0};
  bool transparent = false;
  for (int i = 0; i < 16; ++i) {
    const float* p = rgba + 4 * i;
    // In DXT1 a pixel with alpha below one half is transparent and stays out of the box.
    if (dxt1 && p[3] < 0.5f) {
      transparent = true;
      continue;
    }
    for (int c = 0; c < 3; ++c) low[c] = std::min(low[c], p[c]), high[c] = std::max(high[c], p[c]);
  }
  uint32_t c0 = To565(high), c1 = To565(low);
  if (transparent) std::swap(c0, c1);  // c0 <= c1: three colours and transparent black
  else if (c0 < c1) std::swap(c0, c1);
  float palette[4][4];
  Palette(c0, c1, dxt1, palette);
  const bool four = c0 > c1 || !dxt1;
  uint32_t indices = 0;
  for (int i = 0; i < 16; ++i) {
    const float* p = rgba + 4 * i;
    int index = 0;
    if (transparent && p[3] < 0.5f) index = 3;
    else if (c0 != c1 || transparent) index = Nearest(p, palette, four ? 4 : 3);
    indices |= uint32_t(index) << (2 * i);
  }
  block[0] = uint8_t(c0), block[1] = uint8_t(c0 >> 8), block[2] = uint8_t(c1), block[3] = uint8_t(c1 >> 8);
  for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(indices >> (8 * i));
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// DXT1 blocks are 8 colour bytes; DXT2-5 blocks put 8 alpha bytes before the 8 colour bytes.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, float rgba[64]) {
  if (format == D3DFMT_DXT1) {
    DecodeColours(block, true, rgba);
    return;
  }
  DecodeColours(block + 8, false, rgba);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    // Four bits per pixel, two pixels per byte, the even pixel in the low nibble: a byte 0xf0
    // gives alphas 0 and 1.
    for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = ((block[i / 2] >> (4 * (i % 2))) & 15) / 15.0f;
    return;
  }
  float alpha[8];
  AlphaPalette(block[0], block[1], alpha);
  uint64_t bits = 0;
  // Six bytes hold 16 three-bit indices into the alpha palette, pixel 0 lowest.
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = alpha[(bits >> (3 * i)) & 7];
}

void EncodeDxtBlock(D3DFORMAT format, const float rgba[64], uint8_t* block) {
  if (format == D3DFMT_DXT1) {
    EncodeColours(rgba, true, block);
    return;
  }
  EncodeColours(rgba, false, block + 8);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 8; ++i) block[i] = 0;
    for (int i = 0; i < 16; ++i)
      block[i / 2] |= uint8_t(((Byte(rgba[4 * i + 3]) * 15 + 127) / 255) << (4 * (i % 2)));
    return;
  }
  uint8_t low = 255, high = 0;
  for (int i = 0; i < 16; ++i) low = std::min(low, Byte(rgba[4 * i + 3])), high = std::max(high, Byte(rgba[4 * i + 3]));
  // Writing the larger value first selects the eight-value palette; when all alphas are equal the
  // six-value one is used, with exact end points.
  block[0] = high, block[1] = low;
  float alpha[8];
  AlphaPalette(high, low, alpha);
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0;
    for (int k = 1; k < 8; ++k)
      if (std::fabs(alpha[k] - rgba[4 * i + 3]) < std::fabs(alpha[best] - rgba[4 * i + 3])) best = k;
    bits |= uint64_t(best) << (3 * i);
  }
  for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
}

}  // namespace winsim::d3dx9
