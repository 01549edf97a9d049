// The pixel formats winsim's surfaces hold: one table of sizes and kinds, and the conversion of a
// pixel between its bytes and four floats (red, green, blue, alpha).
#pragma once

#include <cstdint>

#include "winsim/d3d9types.h"

namespace winsim::d3d9 {

enum class FormatKind {
  Color,       // pixels that decode to RGBA
  Depth,       // depth (and stencil) surfaces; winsim keeps their depth as floats
  Compressed,  // 4x4 blocks (DXTn); stored, not decoded
  Other,       // vertex/index data, palettes, video formats: stored only
};

struct FormatInfo {
  D3DFORMAT format;
  const char* name;  // without the D3DFMT_ prefix
  FormatKind kind;
  UINT bytes;         // per pixel, or per 4x4 block for compressed formats
  bool renderTarget;  // usable as a render target
  bool stencil;       // depth formats with stencil bits
  UINT depthBits;
};

// Null for values that are not formats winsim knows.
const FormatInfo* FindFormat(D3DFORMAT format);
// "X8R8G8B8", or the number for an unknown value.
const char* FormatName(D3DFORMAT format);

// Bytes of one row and number of rows of a surface of this format.
UINT RowPitch(const FormatInfo& info, UINT width);
UINT RowCount(const FormatInfo& info, UINT height);

// Colour formats only; false for the others.
bool DecodePixel(D3DFORMAT format, const uint8_t* pixel, float rgba[4]);
bool EncodePixel(D3DFORMAT format, const float rgba[4], uint8_t* pixel);

void ColorToFloats(D3DCOLOR color, float rgba[4]);
D3DCOLOR FloatsToColor(const float rgba[4]);

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);

}  // namespace winsim::d3d9
