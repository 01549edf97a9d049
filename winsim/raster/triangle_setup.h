// Triangle setup and binning: clip-space triangles to screen space (viewport transform, snapping
// to 1/256 pixel), culling by winding, the planes of 1/w, depth and every value the pixels read
// (over w, for perspective-correct interpolation), and the list of triangles of each tile.
#pragma once

#include <vector>

#include "raster/pipeline.h"

namespace winsim::raster {

constexpr int kTileSize = 64;

struct SetupState {
  D3DVIEWPORT9 viewport{};
  RECT area{};           // the pixels a draw may touch
  DWORD cullMode = D3DCULL_CCW;
  float depthBias = 0, slopeScaleDepthBias = 0;
  // The values of the vertices that are interpolated: (varying, component) pairs. The planes of
  // a triangle are 1/w, depth, then these over w.
  std::vector<std::pair<int, int>> components;
};

class TriangleSetup {
 public:
  void Begin(const SetupState& state);
  void Add(const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c, bool cullable);
  // The triangles of each tile, in draw order.
  void Bin();

  const SetupState& State() const { return state_; }
  const std::vector<Triangle>& Triangles() const { return triangles_; }
  const std::vector<Plane>& Planes() const { return planes_; }
  int PlanesPerTriangle() const { return 2 + int(state_.components.size()); }
  int TilesAcross() const { return tilesAcross_; }
  int TileCount() const { return tilesAcross_ * tilesDown_; }
  const std::vector<std::uint32_t>& TileTriangles(int tile) const { return tiles_[std::size_t(tile)]; }
  RECT TileRect(int tile) const;

 private:
  SetupState state_;
  std::vector<Triangle> triangles_;
  std::vector<Plane> planes_;
  std::vector<std::vector<std::uint32_t>> tiles_;
  int tilesAcross_ = 0, tilesDown_ = 0;
};

}  // namespace winsim::raster
