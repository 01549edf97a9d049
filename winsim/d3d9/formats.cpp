// Pixel format table and per-format pixel conversion.
#include "d3d9/formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace winsim::d3d9 {
namespace {

using K = FormatKind;

// Each row gives format, name, kind, bytes (per 4x4 block for Compressed), render-target flag,
// stencil flag and depth bits. FindFormat scans in order and takes the first match. DecodePixel
// and EncodePixel have no case for the Other rows, such as palettes, video formats and L6V5U5.
constexpr FormatInfo kFormats[] = {
    {D3DFMT_R8G8B8, "R8G8B8", K::Color, 3, false, false, 0},
    {D3DFMT_A8R8G8B8, "A8R8G8B8", K::Color, 4, true, false, 0},
    {D3DFMT_X8R8G8B8, "X8R8G8B8", K::Color, 4, true, false, 0},
    {D3DFMT_R5G6B5, "R5G6B5", K::Color, 2, true, false, 0},
    {D3DFMT_X1R5G5B5, "X1R5G5B5", K::Color, 2, true, false, 0},
    {D3DFMT_A1R5G5B5, "A1R5G5B5", K::Color, 2, true, false, 0},
    {D3DFMT_A4R4G4B4, "A4R4G4B4", K::Color, 2, true, false, 0},
    {D3DFMT_R3G3B2, "R3G3B2", K::Color, 1, false, false, 0},
    {D3DFMT_A8, "A8", K::Color, 1, false, false, 0},
    {D3DFMT_A8R3G3B2, "A8R3G3B2", K::Color, 2, false, false, 0},
    {D3DFMT_X4R4G4B4, "X4R4G4B4", K::Color, 2, true, false, 0},
    {D3DFMT_A2B10G10R10, "A2B10G10R10", K::Color, 4, true, false, 0},
    {D3DFMT_A8B8G8R8, "A8B8G8R8", K::Color, 4, true, false, 0},
    {D3DFMT_X8B8G8R8, "X8B8G8R8", K::Color, 4, true, false, 0},
    {D3DFMT_G16R16, "G16R16", K::Color, 4, true, false, 0},
    {D3DFMT_A2R10G10B10, "A2R10G10B10", K::Color, 4, true, false, 0},
    {D3DFMT_A16B16G16R16, "A16B16G16R16", K::Color, 8, true, false, 0},
    {D3DFMT_A8P8, "A8P8", K::Other, 2, false, false, 0},
    {D3DFMT_P8, "P8", K::Other, 1, false, false, 0},
    {D3DFMT_L8, "L8", K::Color, 1, false, false, 0},
    {D3DFMT_A8L8, "A8L8", K::Color, 2, false, false, 0},
    {D3DFMT_A4L4, "A4L4", K::Color, 1, false, false, 0},
    {D3DFMT_V8U8, "V8U8", K::Color, 2, false, false, 0},
    {D3DFMT_L6V5U5, "L6V5U5", K::Other, 2, false, false, 0},
    {D3DFMT_X8L8V8U8, "X8L8V8U8", K::Other, 4, false, false, 0},
    {D3DFMT_Q8W8V8U8, "Q8W8V8U8", K::Color, 4, false, false, 0},
    {D3DFMT_V16U16, "V16U16", K::Color, 4, false, false, 0},
    {D3DFMT_A2W10V10U10, "A2W10V10U10", K::Other, 4, false, false, 0},
    {D3DFMT_UYVY, "UYVY", K::Other, 2, false, false, 0},
    {D3DFMT_R8G8_B8G8, "R8G8_B8G8", K::Other, 2, false, false, 0},
    {D3DFMT_YUY2, "YUY2", K::Other, 2, false, false, 0},
    {D3DFMT_G8R8_G8B8, "G8R8_G8B8", K::Other, 2, false, false, 0},
    {D3DFMT_DXT1, "DXT1", K::Compressed, 8, false, false, 0},
    {D3DFMT_DXT2, "DXT2", K::Compressed, 16, false, false, 0},
    {D3DFMT_DXT3, "DXT3", K::Compressed, 16, false, false, 0},
    {D3DFMT_DXT4, "DXT4", K::Compressed, 16, false, false, 0},
    {D3DFMT_DXT5, "DXT5", K::Compressed, 16, false, false, 0},
    {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE", K::Depth, 2, false, false, 16},
    {D3DFMT_D32, "D32", K::Depth, 4, false, false, 32},
    {D3DFMT_D15S1, "D15S1", K::Depth, 2, false, true, 15},
    {D3DFMT_D24S8, "D24S8", K::Depth, 4, false, true, 24},
    {D3DFMT_D24X8, "D24X8", K::Depth, 4, false, false, 24},
    {D3DFMT_D24X4S4, "D24X4S4", K::Depth, 4, false, true, 24},
    {D3DFMT_D16, "D16", K::Depth, 2, false, false, 16},
    {D3DFMT_D32F_LOCKABLE, "D32F_LOCKABLE", K::Depth, 4, false, false, 32},
    {D3DFMT_D24FS8, "D24FS8", K::Depth, 4, false, true, 24},
    {D3DFMT_L16, "L16", K::Color, 2, false, false, 0},
    {D3DFMT_VERTEXDATA, "VERTEXDATA", K::Other, 1, false, false, 0},
    {D3DFMT_INDEX16, "INDEX16", K::Other, 2, false, false, 0},
    {D3DFMT_INDEX32, "INDEX32", K::Other, 4, false, false, 0},
    {D3DFMT_Q16W16V16U16, "Q16W16V16U16", K::Color, 8, false, false, 0},
    {D3DFMT_MULTI2_ARGB8, "MULTI2_ARGB8", K::Other, 4, false, false, 0},
    {D3DFMT_R16F, "R16F", K::Color, 2, true, false, 0},
    {D3DFMT_G16R16F, "G16R16F", K::Color, 4, true, false, 0},
    {D3DFMT_A16B16G16R16F, "A16B16G16R16F", K::Color, 8, true, false, 0},
    {D3DFMT_R32F, "R32F", K::Color, 4, true, false, 0},
    {D3DFMT_G32R32F, "G32R32F", K::Color, 8, true, false, 0},
    {D3DFMT_A32B32G32R32F, "A32B32G32R32F", K::Color, 16, true, false, 0},
    {D3DFMT_CxV8U8, "CxV8U8", K::Other, 2, false, false, 0},
};

// std::clamp passes NaN through unchanged, so NaN is mapped to 0 explicitly before the value
// reaches lround.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
float ClampSigned(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); }

// An unsigned normalised field of `bits` bits at `shift`.
float Unorm(uint64_t word, int shift, int bits) {
  // max is the all-ones mask of the field. For example, a 5-bit field holding 16 decodes to 16/31,
  // about 0.516. bits must stay below 64 for the shift.
  const uint64_t max = (uint64_t{1} << bits) - 1;
  return float((word >> shift) & max) / float(max);
}
uint64_t ToUnorm(float v, int shift, int bits) {
  const uint64_t max = (uint64_t{1} << bits) - 1;
  // Rounds to nearest after clamping. For example, 0.5 in a 5-bit field gives lround(15.5) = 16,
  // which is then shifted into place.
  return uint64_t(std::lround(Clamp01(v) * float(max))) << shift;
}
// Both -128 and -127 decode to -1.0, because -128/127 is clamped by the max.
float Snorm8(uint8_t v) { return std::max(float(int8_t(v)) / 127.0f, -1.0f); }
// The encoding is symmetric: 1.0 gives 127 and -1.0 gives -127 (0x81), so -128 is never produced.
uint8_t ToSnorm8(float v) { return uint8_t(int8_t(std::lround(ClampSigned(v) * 127.0f))); }
float Snorm16(uint16_t v) { return std::max(float(int16_t(v)) / 32767.0f, -1.0f); }
uint16_t ToSnorm16(float v) { return uint16_t(int16_t(std::lround(ClampSigned(v) * 32767.0f))); }

// memcpy allows unaligned pointers and reads in host byte order, unlike LoadWord, which assembles
// bytes explicitly.
template <class T>
T Load(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
template <class T>
void Store(uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// A packed format: a little-endian word with fields of red, green, blue, alpha (bits 0 = absent).
struct Packed {
  D3DFORMAT format;
  int bytes;
  // Shifts count from bit 0 of the little-endian word. For example, A8R8G8B8 red occupies bits 16
  // to 23 and alpha bits 24 to 31.
  int rShift, rBits, gShift, gBits, bShift, bBits, aShift, aBits;
};
// For example, R5G6B5 has red at 11/5, green at 5/6 and blue at 0/5. G16R16 has zero blue bits, so
// blue decodes as 1.0 and is never written.
constexpr Packed kPacked[] = {
    {D3DFMT_R8G8B8, 3, 16, 8, 8, 8, 0, 8, 0, 0},
    {D3DFMT_A8R8G8B8, 4, 16, 8, 8, 8, 0, 8, 24, 8},
    {D3DFMT_X8R8G8B8, 4, 16, 8, 8, 8, 0, 8, 0, 0},
    {D3DFMT_R5G6B5, 2, 11, 5, 5, 6, 0, 5, 0, 0},
    {D3DFMT_X1R5G5B5, 2, 10, 5, 5, 5, 0, 5, 0, 0},
    {D3DFMT_A1R5G5B5, 2, 10, 5, 5, 5, 0, 5, 15, 1},
    {D3DFMT_A4R4G4B4, 2, 8, 4, 4, 4, 0, 4, 12, 4},
    {D3DFMT_R3G3B2, 1, 5, 3, 2, 3, 0, 2, 0, 0},
    {D3DFMT_A8R3G3B2, 2, 5, 3, 2, 3, 0, 2, 8, 8},
    {D3DFMT_X4R4G4B4, 2, 8, 4, 4, 4, 0, 4, 0, 0},
    {D3DFMT_A2B10G10R10, 4, 0, 10, 10, 10, 20, 10, 30, 2},
    {D3DFMT_A8B8G8R8, 4, 0, 8, 8, 8, 16, 8, 24, 8},
    {D3DFMT_X8B8G8R8, 4, 0, 8, 8, 8, 16, 8, 0, 0},
    {D3DFMT_G16R16, 4, 0, 16, 16, 16, 0, 0, 0, 0},
    {D3DFMT_A2R10G10B10, 4, 20, 10, 10, 10, 0, 10, 30, 2},
    {D3DFMT_A16B16G16R16, 8, 0, 16, 16, 16, 32, 16, 48, 16},
};

// A null result means the format is not packed, so the callers fall through to their switch.
const Packed* FindPacked(D3DFORMAT format) {
  for (const Packed& p : kPacked)
    if (p.format == format) return &p;
  return nullptr;
}

// Assembles bytes little-endian whatever the host order. For example, bytes {0x34, 0x12} give
// 0x1234. Up to 8 bytes fit the 64-bit word.
uint64_t LoadWord(const uint8_t* pixel, int bytes) {
  uint64_t word = 0;
  for (int i = 0; i < bytes; ++i) word |= uint64_t(pixel[i]) << (8 * i);
  return word;
}
// Writes exactly `bytes` bytes, so bits above them are dropped.
void StoreWord(uint8_t* pixel, int bytes, uint64_t word) {
  for (int i = 0; i < bytes; ++i) pixel[i] = uint8_t(word >> (8 * i));
}

}  // namespace

// Returns a pointer into the static table, valid for the whole run.
const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// D3DFMT_UNKNOWN is not in the table, so it gets its name here. Any other unknown value is printed
// into a thread-local string; for example, 12345 becomes "12345". The pointer stays valid only
// until the next unknown-format call on the same thread.
const char* FormatName(D3DFORMAT format) {
  if (const FormatInfo* info = FindFormat(format)) return info->name;
  if (format == D3DFMT_UNKNOWN) return "UNKNOWN";
  static thread_local std::string number;
  number = std::to_string(uint32_t(format));
  return number.c_str();
}

// Compressed widths round up to whole 4-pixel blocks, with at least one block. For example, DXT1
// width 10 gives 3 blocks x 8 = 24 bytes, and width 0 still gives 8. Rows carry no padding.
UINT RowPitch(const FormatInfo& info, UINT width) {
  if (info.kind == FormatKind::Compressed) return std::max(1u, (width + 3) / 4) * info.bytes;
  return width * info.bytes;
}

UINT RowCount(const FormatInfo& info, UINT height) {
  // For example, a compressed height of 5 gives 2 block rows, and 0 gives 1.
  if (info.kind == FormatKind::Compressed) return std::max(1u, (height + 3) / 4);
  return height;
}

// Missing channels read as 1.0, except A8, whose colour reads as 0. Compressed, depth and Other
// formats return false with rgba untouched.
bool DecodePixel(D3DFORMAT format, const uint8_t* p, float rgba[4]) {
  if (const Packed* k = FindPacked(format)) {
    uint64_t w = LoadWord(p, k->bytes);
    // For example, X8R8G8B8 has no alpha field, so alpha is 1.0 whatever its top byte holds.
    rgba[0] = k->rBits ? Unorm(w, k->rShift, k->rBits) : 1.0f;
    rgba[1] = k->gBits ? Unorm(w, k->gShift, k->gBits) : 1.0f;
    rgba[2] = k->bBits ? Unorm(w, k->bShift, k->bBits) : 1.0f;
    rgba[3] = k->aBits ? Unorm(w, k->aShift, k->aBits) : 1.0f;
    return true;
  }
  switch (format) {
    case D3DFMT_A8:
      rgba[0] = rgba[1] = rgba[2] = 0.0f;
      rgba[3] = p[0] / 255.0f;
      return true;
    case D3DFMT_L8:
      rgba[0] = rgba[1] = rgba[2] = p[0] / 255.0f;
      rgba[3] = 1.0f;
      return true;
    case D3DFMT_A8L8:
      rgba[0] = rgba[1] = rgba[2] = p[0] / 255.0f;
      rgba[3] = p[1] / 255.0f;
      return true;
    case D3DFMT_A4L4:
      // The low nibble is luminance and the high nibble is alpha. For example, 0xF3 gives
      // luminance 0.2 and alpha 1.0.
      rgba[0] = rgba[1] = rgba[2] = (p[0] & 15) / 15.0f;
      rgba[3] = (p[0] >> 4) / 15.0f;
      return true;
    case D3DFMT_L16:
      rgba[0] = rgba[1] = rgba[2] = Load<uint16_t>(p) / 65535.0f;
      rgba[3] = 1.0f;
      return true;
    case D3DFMT_V8U8:
      rgba[0] = Snorm8(p[0]);
      rgba[1] = Snorm8(p[1]);
      rgba[2] = rgba[3] = 1.0f;
      return true;
    case D3DFMT_Q8W8V8U8:
      for (int i = 0; i < 4; ++i) rgba[i] = Snorm8(p[i]);
      return true;
    case D3DFMT_V16U16:
      rgba[0] = Snorm16(Load<uint16_t>(p));
      rgba[1] = Snorm16(Load<uint16_t>(p + 2));
      rgba[2] = rgba[3] = 1.0f;
      return true;
    case D3DFMT_Q16W16V16U16:
      for (int i = 0; i < 4; ++i) rgba[i] = Snorm16(Load<uint16_t>(p + 2 * i));
      return true;
    case D3DFMT_R16F:
      // Half and full float channels are neither clamped nor normalised, so infinities and values
      // above 1 pass through.
      rgba[0] = HalfToFloat(Load<uint16_t>(p));
      rgba[1] = rgba[2] = rgba[3] = 1.0f;
      return true;
    case D3DFMT_G16R16F:
      rgba[0] = HalfToFloat(Load<uint16_t>(p));
      rgba[1] = HalfToFloat(Load<uint16_t>(p + 2));
      rgba[2] = rgba[3] = 1.0f;
      return true;
    case D3DFMT_A16B16G16R16F:
      for (int i = 0; i < 4; ++i) rgba[i] = HalfToFloat(Load<uint16_t>(p + 2 * i));
      return true;
    case D3DFMT_R32F:
      rgba[0] = Load<float>(p);
      rgba[1] = rgba[2] = rgba[3] = 1.0f;
      return true;
    case D3DFMT_G32R32F:
      rgba[0] = Load<float>(p);
      rgba[1] = Load<float>(p + 4);
      rgba[2] = rgba[3] = 1.0f;
      return true;
    case D3DFMT_A32B32G32R32F:
      for (int i = 0; i < 4; ++i) rgba[i] = Load<float>(p + 4 * i);
      return true;
    default:
      return false;
  }
}

// Uses the same dispatch as DecodePixel. Channels the format lacks are ignored, and unsupported
// formats return false without writing. The caller must supply as many bytes as the format uses,
// up to 16.
bool EncodePixel(D3DFORMAT format, const float rgba[4], uint8_t* p) {
  if (const Packed* k = FindPacked(format)) {
    uint64_t w = 0;
    if (k->rBits) w |= ToUnorm(rgba[0], k->rShift, k->rBits);
    if (k->gBits) w |= ToUnorm(rgba[1], k->gShift, k->gBits);
    if (k->bBits) w |= ToUnorm(rgba[2], k->bShift, k->bBits);
    if (k->aBits) w |= ToUnorm(rgba[3], k->aShift, k->aBits);
    // Unused X bits read back as ones, as hardware writes them.
    if (!k->aBits && k->bytes == 4 && (format == D3DFMT_X8R8G8B8 || format == D3DFMT_X8B8G8R8))
      w |= uint64_t{0xff} << 24;
    StoreWord(p, k->bytes, w);
    return true;
  }
  // For example, 0.5 rounds to lround(127.5) = 128.
  auto u8 = [](float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); };
  // Luminance takes the Rec. 601 weights of the colour.
  auto luminance = [&](void) { return 0.299f * rgba[0] + 0.587f * rgba[1] + 0.114f * rgba[2]; };
  switch (format) {
    case D3DFMT_A8:
      p[0] = u8(rgba[3]);
      return true;
    case D3DFMT_L8:
      // L8 drops alpha. For example, pure red (1, 0, 0) has luminance 0.299, which stores as 76.
      p[0] = u8(luminance());
      return true;
    case D3DFMT_A8L8:
      p[0] = u8(luminance());
      p[1] = u8(rgba[3]);
      return true;
    case D3DFMT_A4L4:
      // Matches the decode layout. For example, opaque white packs as 15 | 15 << 4 = 0xFF.
      p[0] = uint8_t(std::lround(Clamp01(luminance()) * 15.0f) | (std::lround(Clamp01(rgba[3]) * 15.0f) << 4));
      return true;
    case D3DFMT_L16:
      Store<uint16_t>(p, uint16_t(std::lround(Clamp01(luminance()) * 65535.0f)));
      return true;
    case D3DFMT_V8U8:
      // Only the first two channels are stored, and the rest are dropped.
      p[0] = ToSnorm8(rgba[0]);
      p[1] = ToSnorm8(rgba[1]);
      return true;
    case D3DFMT_Q8W8V8U8:
      for (int i = 0; i < 4; ++i) p[i] = ToSnorm8(rgba[i]);
      return true;
    case D3DFMT_V16U16:
      Store<uint16_t>(p, ToSnorm16(rgba[0]));
      Store<uint16_t>(p + 2, ToSnorm16(rgba[1]));
      return true;
    case D3DFMT_Q16W16V16U16:
      for (int i = 0; i < 4; ++i) Store<uint16_t>(p + 2 * i, ToSnorm16(rgba[i]));
      return true;
    case D3DFMT_R16F:
      Store<uint16_t>(p, FloatToHalf(rgba[0]));
      return true;
    case D3DFMT_G16R16F:
      Store<uint16_t>(p, FloatToHalf(rgba[0]));
      Store<uint16_t>(p + 2, FloatToHalf(rgba[1]));
      return true;
    case D3DFMT_A16B16G16R16F:
      for (int i = 0; i < 4; ++i) Store<uint16_t>(p + 2 * i, FloatToHalf(rgba[i]));
      return true;
    case D3DFMT_R32F:
      Store<float>(p, rgba[0]);
      return true;
    case D3DFMT_G32R32F:
      Store<float>(p, rgba[0]);
      Store<float>(p + 4, rgba[1]);
      return true;
    case D3DFMT_A32B32G32R32F:
      for (int i = 0; i < 4; ++i) Store<float>(p + 4 * i, rgba[i]);
      return true;
    default:
      return false;
  }
}

// D3DCOLOR is read as ARGB from the high byte down. For example, 0x80FF0000 gives r 1, g 0, b 0
// and a 128/255.
void ColorToFloats(D3DCOLOR color, float rgba[4]) {
  rgba[0] = ((color >> 16) & 0xff) / 255.0f;
  rgba[1] = ((color >> 8) & 0xff) / 255.0f;
  rgba[2] = (color & 0xff) / 255.0f;
  rgba[3] = ((color >> 24) & 0xff) / 255.0f;
}

// The inverse of ColorToFloats, clamping each channel and rounding. For example, alpha 0.5 becomes
// 128.
D3DCOLOR FloatsToColor(const float rgba[4]) {
  auto c = [](float v) { return DWORD(std::lround(Clamp01(v) * 255.0f)); };
  return (c(rgba[3]) << 24) | (c(rgba[0]) << 16) | (c(rgba[1]) << 8) | c(rgba[2]);
}

// The half has 1 sign bit, 5 exponent bits and 10 mantissa bits. The sign is moved to float bit 31
// and ORed in last, so -0 and negative infinity keep their sign.
float HalfToFloat(uint16_t half) {
  const uint32_t sign = uint32_t(half & 0x8000) << 16;
  const int exponent = (half >> 10) & 0x1f;
  const uint32_t mantissa = half & 0x3ff;
  float magnitude;
  if (exponent == 0) {
    // A subnormal is mantissa x 2^-24. For example, 0x0001 gives 2^-24.
    magnitude = std::ldexp(float(mantissa), -24);
  } else if (exponent == 31) {
    magnitude = mantissa ? std::nanf("") : INFINITY;
  } else {
    // The implicit leading bit is restored by OR 0x400. For example, 0x3C00 has exponent 15 and
    // gives 1024 x 2^-10 = 1.0.
    magnitude = std::ldexp(float(mantissa | 0x400), exponent - 25);
  }
  uint32_t bits;
  std::memcpy(&bits, &magnitude, 4);
  bits |= sign;
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

uint16_t FloatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
  // NaN becomes the quiet half NaN 0x7e00, keeping the sign bit.
  if (std::isnan(value)) return sign | 0x7e00;
  float magnitude = std::fabs(value);
  if (magnitude >= 65520.0f) return sign | 0x7c00;  // rounds past the largest half
  // Values below 2^-25, half the smallest subnormal, flush to signed zero. Exactly 2^-25 continues
  // on and, under default ties-to-even rounding, still rounds to zero below.
  if (magnitude < std::ldexp(1.0f, -25)) return sign;
  int exponent;
  std::frexp(magnitude, &exponent);  // magnitude = m * 2^exponent, m in [0.5, 1)
  // For example, 1.0 = 0.5 x 2^1, so exponent is 1 and halfExponent is 15.
  int halfExponent = exponent - 1 + 15;
  if (halfExponent <= 0) {  // subnormal: units of 2^-24
    // For example, 2^-20 scales to 16 and stores as 0x0010.
    return sign | uint16_t(std::lrint(std::ldexp(magnitude, 24)));
  }
  // 11 significant bits, rounded to nearest even; a carry into the exponent is still correct.
  uint32_t significand = uint32_t(std::lrint(std::ldexp(magnitude, 11 - exponent)));
  // Subtracting 0x400 removes the implicit bit. For 1.0 the significand is 1024, so the result is
  // (15 << 10) + 0 = 0x3C00. A rounded significand of 2048 adds 0x400, which lands in the
  // exponent.
  uint32_t result = (uint32_t(halfExponent) << 10) + (significand - 0x400);
  return sign | uint16_t(result);
}

}  // namespace winsim::d3d9
