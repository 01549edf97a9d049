// DXT1-5 blocks: decoding to RGBA floats and a plain encoder (the bounding box of each block's
// colours as its end points) for textures that D3DX must compress.
#pragma once

#include <cstdint>

#include "winsim/d3d9types.h"

namespace winsim::d3dx9 {

// One 4x4 block: `rgba` holds 16 pixels of four floats, row by row.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, float rgba[64]);
void EncodeDxtBlock(D3DFORMAT format, const float rgba[64], uint8_t* block);

}  // namespace winsim::d3dx9
