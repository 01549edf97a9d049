// Primitive assembly and clipping: lists, strips and fans of triangles, lines and points made
// of shaded vertices; lines and points widened into quads; every triangle clipped in homogeneous
// space against the near and far planes, w > 0 and a guard band around the viewport. Primitives
// with a position that is not a finite number are dropped.
#pragma once

#include <array>
#include <vector>

#include "raster/pipeline.h"

namespace winsim::raster {

struct AssembledTriangle {
  std::array<std::uint32_t, 3> v;  // into the vertex pool
  bool cullable = true;            // lines and points are never culled
};

class PrimitiveAssembly {
 public:
  // `vertices` is the pool: the shaded vertices, to which clipping and widening add.
  // `order` names the pool's vertex of each vertex of the draw, in the draw's order.
  void Assemble(D3DPRIMITIVETYPE type, UINT primitives, const std::vector<std::uint32_t>& order,
                const D3DVIEWPORT9& viewport, std::vector<ShadedVertex>& vertices, int varyings,
                std::vector<AssembledTriangle>& out);

 private:
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool cullable);
  void Line(std::uint32_t a, std::uint32_t b);
  void Point(std::uint32_t a);
  // Two triangles of four new corners, never culled: the shape of a line or a point.
  void Quad(const ShadedVertex (&corners)[4]);
  std::uint32_t Add(const ShadedVertex& vertex);
  std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, float t);

  std::vector<ShadedVertex>* vertices_ = nullptr;
  std::vector<AssembledTriangle>* out_ = nullptr;
  int varyings_ = 0;
  float guardX_ = 1, guardY_ = 1;
  float pixelX_ = 0, pixelY_ = 0;  // one pixel in normalized device coordinates
  std::vector<std::uint32_t> polygon_, clipped_;
};

}  // namespace winsim::raster
