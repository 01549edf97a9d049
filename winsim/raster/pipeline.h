// What the stages of winsim's rasteriser hand each other: a draw call, the vertices the vertex
// stage shades, the triangles setup makes of them, and the state of the draw they all read.
// The stages, in order: vertex_fetch, vertex_shading, primitive_assembly (with clipping),
// triangle_setup (binning), tile_raster, pixel_shading, output_merger.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fx/LaneProgram.h"
#include "winsim/d3d9.h"

namespace winsim::d3d9 {
class Device;
class Surface;
struct DeviceState;
}  // namespace winsim::d3d9

namespace winsim::raster {

using fx::interp::Semantic;
using fx::interp::Usage;
using fx::lane::kLanes;
using fx::lane::Mask;

// A draw as the device received it.
struct DrawCall {
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  UINT primitives = 0;
  bool indexed = false;
  UINT startVertex = 0;    // DrawPrimitive
  INT baseVertex = 0;      // DrawIndexedPrimitive
  UINT startIndex = 0;
  const void* userVertices = nullptr;  // the UP forms: stream 0 from the caller's memory
  UINT userVertexBytes = 0;
  UINT userStride = 0;
  const void* userIndices = nullptr;
  UINT userIndexBytes = 0;
  D3DFORMAT indexFormat = D3DFMT_INDEX16;
};

// Values a vertex hands to the pixels: position and up to this many float4 by semantic.
constexpr int kMaxVaryings = 16;

struct ShadedVertex {
  float position[4];  // clip space: x, y, z, w
  float pointSize;
  float varyings[kMaxVaryings][4];
};

struct VaryingLayout {
  Semantic semantics[kMaxVaryings];
  int count = 0;
  int Find(Semantic semantic) const {
    for (int i = 0; i < count; ++i)
      if (semantics[i] == semantic) return i;
    return -1;
  }
};

// A triangle in screen space (pixel centres at whole coordinates, as Direct3D 9 has them),
// ready for the tiles: its vertices in 1/256 pixel, and the planes of what is interpolated.
struct Triangle {
  std::int64_t x[3], y[3];  // fixed point, 8 fraction bits, clockwise on screen (y down)
  int left, top, right, bottom;  // pixel bounds, inclusive-exclusive
  float anchorX, anchorY;        // where the planes are taken from: vertex 0, in pixels
  bool frontFacing = true;
  std::uint32_t planes = 0;      // index of its first plane in the draw's plane list
};

constexpr int kSubpixelBits = 8;
constexpr std::int64_t kSubpixels = 1 << kSubpixelBits;

// A quantity linear in screen space: q(x, y) = at + dx (x - anchorX) + dy (y - anchorY).
struct Plane {
  float dx, dy, at;
};

}  // namespace winsim::raster
