// Tile rasterisation: the triangles of one tile, in draw order, walked in 4x4 blocks aligned to
// even pixels; coverage by edge functions in fixed point with the top-left rule (a pixel centre
// on a shared edge belongs to exactly one of the triangles), then depth, shading and merging.
#pragma once

#include <string>

#include "raster/output_merger.h"
#include "raster/pixel_shading.h"
#include "raster/texture_sampler.h"
#include "raster/triangle_setup.h"

namespace winsim::raster {

// What one thread keeps for itself during a draw.
struct Worker {
  fx::lane::LaneMachine vertexMachine, pixelMachine;
  TextureSampler vertexTextures, pixelTextures;
  PixelResult pixels;
  std::string error;  // the first failure of this thread in the draw
};

struct TileWork {
  const TriangleSetup* setup = nullptr;
  const PixelStage* pixels = nullptr;
  const OutputMerger* merger = nullptr;
};

// The pixels of triangle `t` inside `rect` covered, block by block: mask of block (x, y).
Mask Coverage(const Triangle& t, int x, int y, const RECT& rect);

// Rasterises the triangles binned to `tile`. False (with worker.error) when the pixel shader
// ran past a limit; the rest of the tile is then left.
bool RasterTile(const TileWork& work, int tile, Worker& worker);

}  // namespace winsim::raster
