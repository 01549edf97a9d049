// One slice of pixels between a format's bytes and RGBA floats, for every colour format winsim
// decodes and the DXT formats.
#pragma once

#include <cstddef>

#include "d3d9/formats.h"
#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {

// Slice `z` of `box` from or into rows of `pitch` bytes (block rows for compressed formats).
// False for formats without a conversion (depth, palettes, video formats).
bool DecodeSlice(const d3d9::FormatInfo& info, const uint8_t* bytes, size_t pitch, UINT z, PixelBox* box);
bool EncodeSlice(const d3d9::FormatInfo& info, const PixelBox& box, UINT z, uint8_t* bytes, size_t pitch);

}  // namespace winsim::d3dx9
