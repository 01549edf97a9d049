// The per-tile loop: coverage, early depth, the pixel shader, alpha test, late depth and stencil,
// and the colour writes, for each 4x4 block a triangle touches.
#include "raster/tile_raster.h"

#include <algorithm>

namespace winsim::raster {

Mask Coverage(const Triangle& t, int x, int y, const RECT& rect) {
  // Edge i runs from vertex i to vertex i + 1; inside is where every edge function is positive,
  // or zero on a top edge (horizontal, inside below it) or a left edge (going up).
  std::int64_t dx[3], dy[3], bias[3];
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    dx[i] = t.x[j] - t.x[i];
    dy[i] = t.y[j] - t.y[i];
    const bool topLeft = (dy[i] == 0 && dx[i] > 0) || dy[i] < 0;
    bias[i] = topLeft ? 0 : -1;
  }
  Mask mask = 0;
  for (int l = 0; l < kLanes; ++l) {
    const int px = x + kLaneX[l], py = y + kLaneY[l];
    if (px < rect.left || px >= rect.right || py < rect.top || py >= rect.bottom) continue;
    const std::int64_t fx = std::int64_t(px) * kSubpixels, fy = std::int64_t(py) * kSubpixels;
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) inside = dx[i] * (fy - t.y[i]) - dy[i] * (fx - t.x[i]) + bias[i] >= 0;
    mask |= Mask(inside) << l;
  }
  return mask;
}

bool RasterTile(const TileWork& work, int tile, Worker& worker) {
  const TriangleSetup& setup = *work.setup;
  const PixelStage& stage = *work.pixels;
  const OutputMerger& merger = *work.merger;
  const RECT tileRect = setup.TileRect(tile);
  const std::vector<Plane>& planes = setup.Planes();
  PixelResult& pixels = worker.pixels;
  const bool early = merger.EarlyDepth();
  stage.Load(worker.pixelMachine);
  for (std::uint32_t index : setup.TileTriangles(tile)) {
    const Triangle& t = setup.Triangles()[index];
    const RECT rect{std::max<LONG>(tileRect.left, t.left), std::max<LONG>(tileRect.top, t.top),
                    std::min<LONG>(tileRect.right, t.right), std::min<LONG>(tileRect.bottom, t.bottom)};
    if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
    const Plane* own = planes.data() + t.planes;
    for (int y = int(rect.top) & ~3; y < rect.bottom; y += 4) {
      for (int x = int(rect.left) & ~3; x < rect.right; x += 4) {
        Mask mask = Coverage(t, x, y, rect);
        if (!mask) continue;
        if (early) {
          // Depth before shading: the plane's depth is what the test will see.
          float depth[kLanes];
          for (int l = 0; l < kLanes; ++l)
            depth[l] = own[1].at + own[1].dx * (float(x + kLaneX[l]) - t.anchorX) + own[1].dy * (float(y + kLaneY[l]) - t.anchorY);
          mask = merger.DepthStencil(x, y, mask, depth, t.frontFacing, false);
          if (!mask) continue;
        }
        if (!stage.Shade(t, own, x, y, worker.pixelMachine, worker.pixelTextures, pixels, worker.error)) return false;
        mask &= ~pixels.killed;
        mask = merger.AlphaTest(mask, pixels.color[0][3]);
        if (!mask) continue;
        if (early) merger.WriteDepth(x, y, mask, pixels.depth);
        else mask = merger.DepthStencil(x, y, mask, pixels.depth, t.frontFacing, true);
        if (mask) merger.WriteColors(x, y, mask, pixels);
      }
    }
  }
  return true;
}

}  // namespace winsim::raster
