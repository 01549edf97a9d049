// Setup of screen-space triangles and their planes, and their binning into 64x64 tiles.
#include "raster/triangle_setup.h"

#include <algorithm>
#include <cmath>

namespace winsim::raster {

void TriangleSetup::Begin(const SetupState& state) {
  state_ = state;
  triangles_.clear();
  planes_.clear();
  const RECT& area = state_.area;
  // The tile grid starts at 0, not at area.left, so tile indices come straight from pixel
  // coordinates. With area.right = 130, there are 3 tiles across.
  tilesAcross_ = area.right > 0 ? int((area.right + kTileSize - 1) / kTileSize) : 0;
  tilesDown_ = area.bottom > 0 ? int((area.bottom + kTileSize - 1) / kTileSize) : 0;
  tiles_.resize(std::size_t(tilesAcross_ * tilesDown_));
  for (auto& tile : tiles_) tile.clear();
}

RECT TriangleSetup::TileRect(int tile) const {
  const LONG x = LONG(tile % tilesAcross_) * kTileSize, y = LONG(tile / tilesAcross_) * kTileSize;
  const RECT& area = state_.area;
  // Tiles on the edge are clipped to the area.
  return RECT{std::max(x, area.left), std::max(y, area.top), std::min(x + kTileSize, area.right),
              std::min(y + kTileSize, area.bottom)};
}

void TriangleSetup::Add(const ShadedVertex& a, const ShadedVertex& b, const ShadedVertex& c, bool cullable) {
  const ShadedVertex* v[3] = {&a, &b, &c};
  const D3DVIEWPORT9& vp = state_.viewport;
  double sx[3], sy[3], sz[3], rw[3];
  Triangle t;
  for (int i = 0; i < 3; ++i) {
    const float* p = v[i]->position;
    rw[i] = 1.0 / double(p[3]);
    // Divides by w, flips y so it grows downward, maps z into [MinZ, MaxZ], then snaps x and y to
    // subpixel fixed point.
    sx[i] = double(vp.X) + (double(p[0]) * rw[i] + 1.0) * 0.5 * double(vp.Width);
    sy[i] = double(vp.Y) + (1.0 - double(p[1]) * rw[i]) * 0.5 * double(vp.Height);
    sz[i] = double(vp.MinZ) + double(p[2]) * rw[i] * double(vp.MaxZ - vp.MinZ);
    t.x[i] = std::llround(sx[i] * kSubpixels);
    t.y[i] = std::llround(sy[i] * kSubpixels);
  }
  const std::int64_t area = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
  // The sign of the doubled signed area gives the winding; a zero area has no pixels and is
  // dropped.
  if (area == 0) return;
  // Clockwise on screen is front-facing unless clockwise triangles are the ones culled.
  const bool clockwise = area > 0;
  if (cullable && ((state_.cullMode == D3DCULL_CW && clockwise) || (state_.cullMode == D3DCULL_CCW && !clockwise))) return;
  t.frontFacing = state_.cullMode == D3DCULL_CW ? !clockwise : clockwise;
  int order[3] = {0, 1, 2};
  // Counter-clockwise triangles are reordered so that Coverage always sees clockwise vertices.
  // order records which original vertex now sits in each slot, so the planes still match.
  if (!clockwise) {
    std::swap(order[1], order[2]);
    std::swap(t.x[1], t.x[2]);
    std::swap(t.y[1], t.y[2]);
  }
  const std::int64_t minX = std::min({t.x[0], t.x[1], t.x[2]}), maxX = std::max({t.x[0], t.x[1], t.x[2]});
  const std::int64_t minY = std::min({t.y[0], t.y[1], t.y[2]}), maxY = std::max({t.y[0], t.y[1], t.y[2]});
  // Pixel centres are at whole coordinates.
  auto up = [](std::int64_t v) { return (v + kSubpixels - 1) >> kSubpixelBits; };
  auto down = [](std::int64_t v) { return v >> kSubpixelBits; };
  const RECT& area2 = state_.area;
  t.left = int(std::max<std::int64_t>(up(minX), area2.left));
  t.right = int(std::min<std::int64_t>(down(maxX) + 1, area2.right));
  t.top = int(std::max<std::int64_t>(up(minY), area2.top));
  t.bottom = int(std::min<std::int64_t>(down(maxY) + 1, area2.bottom));
  if (t.left >= t.right || t.top >= t.bottom) return;

  // Planes from the snapped positions, anchored at vertex 0.
  const double x0 = double(t.x[0]) / kSubpixels, y0 = double(t.y[0]) / kSubpixels;
  const double x1 = double(t.x[1]) / kSubpixels - x0, y1 = double(t.y[1]) / kSubpixels - y0;
  const double x2 = double(t.x[2]) / kSubpixels - x0, y2 = double(t.y[2]) / kSubpixels - y0;
  const double det = x1 * y2 - x2 * y1;
  t.anchorX = float(x0);
  t.anchorY = float(y0);
  t.planes = std::uint32_t(planes_.size());
  auto plane = [&](double q0, double q1, double q2) {
    const double d1 = q1 - q0, d2 = q2 - q0;
    // Solves the value's gradient from the two edge vectors out of vertex 0. A pixel's value is at
    // + dx * (px - anchorX) + dy * (py - anchorY).
    const double dx = (d1 * y2 - d2 * y1) / det, dy = (d2 * x1 - d1 * x2) / det;
    planes_.push_back({float(dx), float(dy), float(q0)});
  };
  const int i0 = order[0], i1 = order[1], i2 = order[2];
  // Plane order matters: 1/w comes first, depth is index 1 (RasterTile reads own[1]), then one
  // plane per varying component, stored as value / w for perspective-correct interpolation.
  plane(rw[i0], rw[i1], rw[i2]);
  plane(sz[i0], sz[i1], sz[i2]);
  Plane& depth = planes_.back();
  const float slope = std::max(std::fabs(depth.dx), std::fabs(depth.dy));
  // The bias adds a constant plus the slope scale times the steeper of the two depth gradients.
  depth.at += state_.depthBias + state_.slopeScaleDepthBias * slope;
  for (const auto& [varying, component] : state_.components)
    plane(v[i0]->varyings[varying][component] * rw[i0], v[i1]->varyings[varying][component] * rw[i1],
          v[i2]->varyings[varying][component] * rw[i2]);
  triangles_.push_back(t);
}

void TriangleSetup::Bin() {
  // Triangles are binned by index, in draw order, into every tile their pixel bounds touch, so
  // each tile's list keeps the draw order.
  for (std::uint32_t i = 0; i < triangles_.size(); ++i) {
    const Triangle& t = triangles_[i];
    for (int ty = t.top / kTileSize; ty <= (t.bottom - 1) / kTileSize; ++ty)
      for (int tx = t.left / kTileSize; tx <= (t.right - 1) / kTileSize; ++tx)
        tiles_[std::size_t(ty * tilesAcross_ + tx)].push_back(i);
  }
}

}  // namespace winsim::raster
