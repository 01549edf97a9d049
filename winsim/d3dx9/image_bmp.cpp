// BMP files: the core and info headers (up to version 5), palettes of 1, 4 and 8 bits, and 16,
// 24 and 32-bit pixels with or without bit fields. Compressed (RLE) bitmaps are not read.
#include <algorithm>
#include <vector>

#include "d3dx9/image_bytes.h"
#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {
namespace {

// Values of the compression field that are told apart; any other value is refused further down.
constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

// Picks the format that the image info reports from the bit depth and masks; the pixels are
// decoded separately. A plain 16-bit file gets the 0x7c00/0x03e0/0x001f masks with no alpha, fails
// every earlier test and reports X1R5G5B5.
D3DFORMAT ReportedFormat(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (bits <= 8) return D3DFMT_P8;
  if (bits == 24) return D3DFMT_R8G8B8;
  if (bits == 16) {
    if (r == 0xf800 && g == 0x07e0 && b == 0x001f) return D3DFMT_R5G6B5;
    if (a == 0x8000) return D3DFMT_A1R5G5B5;
    if (a == 0xf000) return D3DFMT_A4R4G4B4;
    if (r == 0x0f00) return D3DFMT_X4R4G4B4;
    return D3DFMT_X1R5G5B5;
  }
  if (r == 0x3ff00000 || r == 0x000003ff) return r == 0x000003ff ? D3DFMT_A2B10G10R10 : D3DFMT_A2R10G10B10;
  if (r == 0x000000ff) return a ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8;
  return a ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

}  // namespace

HRESULT DecodeBmp(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image) {
  // The 14-byte file header and at least a 12-byte core header must be present before any field is
  // read.
  if (!Inside(size, 0, 14 + 12)) return D3DXERR_INVALIDDATA;
  const uint32_t pixelOffset = Read32(data + 10);
  const uint32_t headerSize = Read32(data + 14);
  const uint8_t* h = data + 14;
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = kRgb, colours = 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t paletteOffset = 0, paletteEntry = 4;
  // A 12-byte core header has 16-bit sizes and no compression field, and three-byte palette
  // entries follow it directly.
  if (headerSize == 12) {
    width = Read16(h + 4);
    height = Read16(h + 6);
    bits = Read16(h + 10);
    paletteOffset = 14 + 12;
    paletteEntry = 3;
  } else if (headerSize >= 40 && Inside(size, 14, headerSize)) {
    width = int32_t(Read32(h + 4));
    height = int32_t(Read32(h + 8));
    bits = Read16(h + 14);
    compression = Read32(h + 16);
    colours = Read32(h + 32);
    paletteOffset = 14 + size_t(headerSize);
    if (compression == kBitFields || compression == kAlphaBitFields) {
      const int count = compression == kAlphaBitFields ? 4 : 3;
      // Headers of 52 bytes or more hold the masks after their first 40 bytes; a 40-byte header is
      // followed by them, where the palette would otherwise start, so the palette start moves past
      // them below.
      const size_t at = headerSize >= 52 ? 14 + 40 : paletteOffset;
      if (!Inside(size, at, 4 * uint64_t(count))) return D3DXERR_INVALIDDATA;
      for (int i = 0; i < count; ++i) masks[i] = Read32(data + at + 4 * i);
      // Headers of 56 bytes or more carry an alpha mask even when the compression names only three
      // masks.
      if (headerSize >= 56) masks[3] = Read32(data + 14 + 52);
      if (headerSize == 40) paletteOffset += 4 * size_t(count);
    }
  } else {
    return D3DXERR_INVALIDDATA;
  }
  // A positive height means rows are stored bottom to top; only the magnitude is kept as the size.
  const bool bottomUp = height > 0;
  height = height < 0 ? -height : height;
  if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff) return D3DXERR_INVALIDDATA;
  const bool paletted = bits == 1 || bits == 4 || bits == 8;
  if (!paletted && bits != 16 && bits != 24 && bits != 32) return D3DXERR_INVALIDDATA;
  if (compression != kRgb && !((compression == kBitFields || compression == kAlphaBitFields) && (bits == 16 || bits == 32)))
    return D3DXERR_INVALIDDATA;
  if (compression == kRgb) {
    // Without bit fields, 16-bit pixels are 5-5-5 and 24 or 32-bit pixels are 8-8-8, all without
    // alpha, so they come out opaque.
    if (bits == 16) masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f, masks[3] = 0;
    if (bits >= 24) masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff, masks[3] = 0;
  }
  if (uint64_t(width) * uint64_t(height) > maxPixels) return E_OUTOFMEMORY;
  // Rows are padded to whole 32-bit words: a 3-pixel 24-bit row has 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes.
  const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  if (!Inside(size, pixelOffset, stride * uint64_t(height))) return D3DXERR_INVALIDDATA;

  PixelBox& box = StartPlainImage(image, UINT(width), UINT(height),
                                  ReportedFormat(int(bits), masks[0], masks[1], masks[2], masks[3]), D3DXIFF_BMP);
  if (headerOnly) return D3D_OK;

  std::vector<float> palette;
  if (paletted) {
    // A colour count of 0 means all 2^bits entries; any count is capped at 256, the most an 8-bit
    // index reaches.
    const uint64_t entries = std::min<uint64_t>(colours ? colours : (1u << bits), 256);
    if (!Inside(size, paletteOffset, entries * paletteEntry)) return D3DXERR_INVALIDDATA;
    palette.assign(256 * 4, 0.0f);  // indices past the palette are black
    for (uint64_t i = 0; i < entries; ++i) {
      const uint8_t* e = data + paletteOffset + i * paletteEntry;
      // Entries are stored blue, green, red; a fourth byte in the larger headers is skipped.
      palette[i * 4 + 0] = e[2] / 255.0f;
      palette[i * 4 + 1] = e[1] / 255.0f;
      palette[i * 4 + 2] = e[0] / 255.0f;
      palette[i * 4 + 3] = 1.0f;
    }
    for (size_t i = entries; i < 256; ++i) palette[i * 4 + 3] = 1.0f;
  }
  const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
  box.Resize(UINT(width), UINT(height), 1);
  for (UINT y = 0; y < box.height; ++y) {
    const uint8_t* row = data + pixelOffset + stride * (bottomUp ? box.height - 1 - y : y);
    for (UINT x = 0; x < box.width; ++x) {
      float* out = box.At(x, y);
      if (paletted) {
        const size_t bit = size_t(x) * bits;
        // Indices are packed from the high bits down: with 4 bits, x = 3 gives bit 12, byte 1,
        // shift 8 - 4 - 4 = 0, the low nibble.
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        std::copy_n(&palette[index * 4], 4, out);
        continue;
      }
      const uint8_t* p = row + size_t(x) * (bits / 8);
      // A 24-bit pixel is built from its three bytes, low first, so the default masks apply as for
      // 32 bits.
      const uint32_t word = bits == 16 ? Read16(p) : bits == 24 ? Read16(p) | (uint32_t(p[2]) << 16) : Read32(p);
      out[0] = r(word), out[1] = g(word), out[2] = b(word), out[3] = a(word);
    }
  }
  return D3D_OK;
}

}  // namespace winsim::d3dx9
