// Assembly of the draw's primitives and clipping in homogeneous space (Sutherland-Hodgman over
// seven planes); what clipping adds is interpolated linearly in clip space.
#include "raster/primitive_assembly.h"

#include <algorithm>
#include <cmath>

namespace winsim::raster {
namespace {

// The planes are z >= 0, z <= w, w >= kMinimumW and the four guard band sides. Bit p of a corner's
// outcode is set when the corner is outside plane p.
constexpr int kPlanes = 7;
// Clipping to this floor keeps w positive, so the later divide by w never meets zero or a negative
// value.
constexpr float kMinimumW = 1e-6f;
// Clipped vertices stay within this many pixels of the viewport's middle, so that setup's fixed
// point holds them.
constexpr float kGuardBandPixels = 8192.0f;

bool Finite(const ShadedVertex& v) {
  return std::isfinite(v.position[0]) && std::isfinite(v.position[1]) && std::isfinite(v.position[2]) &&
         std::isfinite(v.position[3]);
}

}  // namespace

void PrimitiveAssembly::Assemble(D3DPRIMITIVETYPE type, UINT primitives, const std::vector<std::uint32_t>& order,
                                 const D3DVIEWPORT9& viewport, std::vector<ShadedVertex>& vertices, int varyings,
                                 std::vector<AssembledTriangle>& out) {
  vertices_ = &vertices;
  out_ = &out;
  varyings_ = varyings;
  // Width and height are at least 1. Normalized coordinates span 2 over the viewport's width, so
  // the band is 2 * 8192 / width: a 1024-pixel width gives guardX_ = 16, clipping at |x| <= 16w.
  const float width = float(std::max<DWORD>(viewport.Width, 1)), height = float(std::max<DWORD>(viewport.Height, 1));
  guardX_ = 2.0f * kGuardBandPixels / width;
  guardY_ = 2.0f * kGuardBandPixels / height;
  pixelX_ = 2.0f / width;
  pixelY_ = 2.0f / height;
  const std::size_t n = order.size();
  // Each case stops the draw at the first primitive whose vertices would run past order. An
  // unknown type produces nothing.
  for (std::size_t p = 0; p < primitives; ++p) {
    switch (type) {
      case D3DPT_TRIANGLELIST:
        if (3 * p + 2 >= n) return;
        Triangle(order[3 * p], order[3 * p + 1], order[3 * p + 2], true);
        break;
      case D3DPT_TRIANGLESTRIP:
        if (p + 2 >= n) return;
        // Every other triangle of a strip runs the other way round; this keeps their winding.
        if (p % 2 == 0) Triangle(order[p], order[p + 1], order[p + 2], true);
        else Triangle(order[p + 1], order[p], order[p + 2], true);
        break;
      case D3DPT_TRIANGLEFAN:
        if (p + 2 >= n) return;
        // Every fan triangle shares the draw's first vertex.
        Triangle(order[0], order[p + 1], order[p + 2], true);
        break;
      case D3DPT_LINELIST:
        if (2 * p + 1 >= n) return;
        Line(order[2 * p], order[2 * p + 1]);
        break;
      case D3DPT_LINESTRIP:
        if (p + 1 >= n) return;
        Line(order[p], order[p + 1]);
        break;
      case D3DPT_POINTLIST:
        if (p >= n) return;
        Point(order[p]);
        break;
      default:
        return;
    }
  }
}

std::uint32_t PrimitiveAssembly::Add(const ShadedVertex& vertex) {
  // push_back can reallocate the pool, so callers copy a vertex or index it again rather than keep
  // a reference across Add.
  vertices_->push_back(vertex);
  return std::uint32_t(vertices_->size() - 1);
}

// Interpolation is linear in clip space. Only the first varyings_ varyings are blended; the rest
// of the new vertex is never set.
std::uint32_t PrimitiveAssembly::Lerp(std::uint32_t a, std::uint32_t b, float t) {
  ShadedVertex v;
  const ShadedVertex& va = (*vertices_)[a];
  const ShadedVertex& vb = (*vertices_)[b];
  for (int k = 0; k < 4; ++k) v.position[k] = va.position[k] + t * (vb.position[k] - va.position[k]);
  v.pointSize = va.pointSize + t * (vb.pointSize - va.pointSize);
  for (int i = 0; i < varyings_; ++i)
    for (int k = 0; k < 4; ++k) v.varyings[i][k] = va.varyings[i][k] + t * (vb.varyings[i][k] - va.varyings[i][k]);
  return Add(v);
}

void PrimitiveAssembly::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool cullable) {
  const std::uint32_t corners[3] = {a, b, c};
  unsigned outside[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const ShadedVertex& v = (*vertices_)[corners[i]];
    if (!Finite(v)) return;
    const float x = v.position[0], y = v.position[1], z = v.position[2], w = v.position[3];
    // A negative distance means the corner is outside that plane.
    const float d[kPlanes] = {z, w - z, w - kMinimumW, guardX_ * w - x, guardX_ * w + x, guardY_ * w - y, guardY_ * w + y};
    for (int p = 0; p < kPlanes; ++p)
      if (d[p] < 0) outside[i] |= 1u << p;
  }
  // Corners with outcodes 0b0001, 0b0011 and 0b0101 share bit 0 (z < 0), so the whole triangle is
  // outside and dropped.
  if (outside[0] & outside[1] & outside[2]) return;  // all beyond one plane
  // A triangle inside every plane is kept as it is, with no new vertices.
  if (!(outside[0] | outside[1] | outside[2])) {
    out_->push_back({{a, b, c}, cullable});
    return;
  }
  polygon_.assign(corners, corners + 3);
  // Clipping stops early once fewer than three vertices remain, and then no triangle is emitted.
  for (int p = 0; p < kPlanes && polygon_.size() >= 3; ++p) {
    clipped_.clear();
    for (std::size_t i = 0; i < polygon_.size(); ++i) {
      const std::uint32_t from = polygon_[i], to = polygon_[(i + 1) % polygon_.size()];
      auto plane = [&](std::uint32_t vertex) {
        const ShadedVertex& v = (*vertices_)[vertex];
        const float x = v.position[0], y = v.position[1], z = v.position[2], w = v.position[3];
        switch (p) {
          case 0: return z;
          case 1: return w - z;
          case 2: return w - kMinimumW;
          case 3: return guardX_ * w - x;
          case 4: return guardX_ * w + x;
          case 5: return guardY_ * w - y;
          default: return guardY_ * w + y;
        }
      };
      const float df = plane(from), dt = plane(to);
      if (df >= 0) clipped_.push_back(from);
      // When an edge crosses the plane, the crossing at t = df / (df - dt) is added: df = 2 and dt
      // = -1 give t = 2/3 along the edge.
      if ((df >= 0) != (dt >= 0)) clipped_.push_back(Lerp(from, to, df / (df - dt)));
    }
    // Swapping reuses both buffers from plane to plane and from triangle to triangle.
    polygon_.swap(clipped_);
  }
  // The clipped convex polygon is split into a fan from its first vertex, which keeps the original
  // winding.
  for (std::size_t i = 1; i + 1 < polygon_.size(); ++i) out_->push_back({{polygon_[0], polygon_[i], polygon_[i + 1]}, cullable});
}

void PrimitiveAssembly::Line(std::uint32_t a, std::uint32_t b) {
  if (!Finite((*vertices_)[a]) || !Finite((*vertices_)[b])) return;
  // The segment in front of the camera first, then widened to a quad one pixel wide.
  for (int p = 0; p < 2; ++p) {
    auto distance = [&](std::uint32_t vertex) {
      const float* position = (*vertices_)[vertex].position;
      return p == 0 ? position[2] : position[3] - kMinimumW;
    };
    const float da = distance(a), db = distance(b);
    if (da < 0 && db < 0) return;
    // The endpoint outside is replaced by the crossing, so the next plane tests the shortened
    // segment.
    if (da < 0) a = Lerp(a, b, da / (da - db));
    else if (db < 0) b = Lerp(b, a, db / (db - da));
  }
  const ShadedVertex va = (*vertices_)[a], vb = (*vertices_)[b];
  const float ax = va.position[0] / va.position[3], ay = va.position[1] / va.position[3];
  const float bx = vb.position[0] / vb.position[3], by = vb.position[1] / vb.position[3];
  // Dividing by one pixel's size in normalized coordinates turns the direction into pixels, so
  // length is in pixels.
  const float dx = (bx - ax) / pixelX_, dy = (by - ay) / pixelY_;  // in pixels
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length segment, or one whose length is not a number, is dropped.
  if (!(length > 0)) return;
  // The unit normal in pixels, scaled to half a pixel and turned back into normalized coordinates
  // per axis.
  const float nx = -dy / length * 0.5f * pixelX_, ny = dx / length * 0.5f * pixelY_;
  ShadedVertex corners[4] = {va, va, vb, vb};
  const float sides[4] = {1, -1, -1, 1};
  for (int i = 0; i < 4; ++i) {
    const float w = corners[i].position[3];
    // The offset is multiplied by w, so after the divide each side lies half a pixel off the line
    // and the quad is one pixel wide.
    corners[i].position[0] += sides[i] * nx * w;
    corners[i].position[1] += sides[i] * ny * w;
  }
  Quad(corners);
}

void PrimitiveAssembly::Quad(const ShadedVertex (&corners)[4]) {
  const std::uint32_t first = Add(corners[0]);
  Add(corners[1]);
  Add(corners[2]);
  Add(corners[3]);
  Triangle(first, first + 1, first + 2, false);
  Triangle(first, first + 2, first + 3, false);
}

void PrimitiveAssembly::Point(std::uint32_t a) {
  const ShadedVertex v = (*vertices_)[a];
  if (!Finite(v) || !(v.position[3] > kMinimumW)) return;
  // Sizes are clamped to [1, 256] pixels, and a size that is not finite becomes 1. Size 4 on an
  // 800-pixel-wide viewport gives hx = 0.5 * 4 * (2 / 800) * w = 0.005w.
  const float size = std::isfinite(v.pointSize) ? std::clamp(v.pointSize, 1.0f, 256.0f) : 1.0f;
  const float hx = 0.5f * size * pixelX_ * v.position[3], hy = 0.5f * size * pixelY_ * v.position[3];
  ShadedVertex corners[4] = {v, v, v, v};
  const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
  // The corners run (-x, +y), (+x, +y), (+x, -y), (-x, -y), in order round the square.
  for (int i = 0; i < 4; ++i) corners[i].position[0] += sx[i] * hx, corners[i].position[1] += sy[i] * hy;
  Quad(corners);
}

}  // namespace winsim::raster
