// Filling texture levels from decoded pixels: resizing with the D3DX filters, the colour key,
// and writing into (or reading from) the memory of winsim's surfaces and volumes.
#pragma once

#include <vector>

#include "d3d9/texture.h"
#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {

// D3DX_DEFAULT or one of D3DX_FILTER_NONE..BOX with known flags.
bool ValidFilter(DWORD filter);

// `source` resized to width x height x depth. NONE copies what overlaps and leaves the rest
// transparent black; POINT takes the nearest pixel; LINEAR, TRIANGLE and BOX average the area
// each pixel covers (a 2x2 box for a halving).
void Resample(const PixelBox& source, UINT width, UINT height, UINT depth, DWORD filter, PixelBox* out);

// Pixels whose colour as A8R8G8B8 equals the key become transparent black.
void ApplyColorKey(D3DCOLOR key, PixelBox* box);

// A level's pixels; false for formats without a conversion.
bool WriteLevel(d3d9::Surface* surface, const PixelBox& box);
bool ReadLevel(d3d9::Surface* surface, PixelBox* box);
bool WriteLevel(d3d9::Volume* volume, const PixelBox& box);
bool ReadLevel(d3d9::Volume* volume, PixelBox* box);
// Bytes already in the level's format and layout.
bool CopyLevelBytes(d3d9::Surface* surface, const std::vector<uint8_t>& bytes);
bool CopyLevelBytes(d3d9::Volume* volume, const std::vector<uint8_t>& bytes);

}  // namespace winsim::d3dx9
