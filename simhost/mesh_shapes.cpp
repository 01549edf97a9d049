// Built-in shapes as indexed triangle lists with normals and texture coordinates.
#include "simhost/mesh_shapes.h"

#include <algorithm>
#include <cmath>

namespace simhost {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collects one Mesh: Vertex appends a vertex moved by the shape's position and returns its index,
// Triangle, Quad and Grid append indices, and Result hands the mesh out to be moved.
class Builder {
 public:
  explicit Builder(const Vec3& position) : position_(position) {}

  uint16_t Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    mesh_.vertices.push_back({x + position_[0], y + position_[1], z + position_[2], nx, ny, nz, u, v});
    return uint16_t(mesh_.vertices.size() - 1);
  }

  // Keeps the triangle's outer side front-facing (clockwise as seen from outside, where its
  // vertices' normals point); a triangle of no area is left out.
  void Triangle(uint16_t a, uint16_t b, uint16_t c) {
    const MeshVertex &va = mesh_.vertices[a], &vb = mesh_.vertices[b], &vc = mesh_.vertices[c];
    const float e1[3] = {vb.x - va.x, vb.y - va.y, vb.z - va.z}, e2[3] = {vc.x - va.x, vc.y - va.y, vc.z - va.z};
    // (b−a)×(c−a) is compared with the sum of the three vertex normals; when they point apart, b
    // and c are swapped.
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float facing = n[0] * (va.nx + vb.nx + vc.nx) + n[1] * (va.ny + vb.ny + vc.ny) + n[2] * (va.nz + vb.nz + vc.nz);
    // At the sphere's poles a whole grid row lies on one point, so one of the two triangles of
    // each pole quad has no area and is dropped here.
    if (std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]) < 1e-9f) return;
    if (facing < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  // Each half gets its own winding check, so the corners may be passed in either order round.
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A grid of (rows + 1) x (columns + 1) vertices from place(u, v) in [0, 1]^2, joined in quads.
  template <class Place>
  void Grid(int rows, int columns, Place place) {
    // place must push exactly one vertex per call, since at(i, j) = first + i·(columns + 1) + j
    // follows the loop's row-by-row order; e.g. with 48 columns, vertex (1, 0) is first + 49.
    const uint16_t first = uint16_t(mesh_.vertices.size());
    for (int i = 0; i <= rows; ++i)
      for (int j = 0; j <= columns; ++j) place(float(j) / float(columns), float(i) / float(rows));
    auto at = [&](int i, int j) { return uint16_t(first + i * (columns + 1) + j); };
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  }

  Mesh& Result() { return mesh_; }

 private:
  Vec3 position_;
  Mesh mesh_;
};

void Sphere(Builder& b, float r) {
  b.Grid(24, 48, [&](float u, float v) {
    // theta runs from 0 at +y to π at −y and phi once round, so the position is the unit normal
    // times r.
    const float theta = v * kPi, phi = u * 2 * kPi;
    const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta), nz = std::sin(theta) * std::sin(phi);
    b.Vertex(r * nx, r * ny, r * nz, nx, ny, nz, u, v);
  });
}

void Torus(Builder& b, float ring, float tube) {
  b.Grid(24, 48, [&](float u, float v) {
    const float around = u * 2 * kPi, across = v * 2 * kPi;
    // The normal points out from the tube's centre line, which circles the y axis at radius ring
    // in the xz plane; the vertex is that centre plus tube times the normal.
    const float nx = std::cos(across) * std::cos(around), ny = std::sin(across), nz = std::cos(across) * std::sin(around);
    const float cx = ring * std::cos(around), cz = ring * std::sin(around);
    b.Vertex(cx + tube * nx, tube * ny, cz + tube * nz, nx, ny, nz, u, v);
  });
}

void Box(Builder& b, const Vec3& size) {
  const float h[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
  // Each face: its normal axis and sign, and the two axes across it.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      // s and t are the next axes in cyclic order (axis 1 gives s = 2, t = 0); each face has its
      // own four vertices, so the normals stay flat: 24 vertices, 12 triangles.
      const int s = (axis + 1) % 3, t = (axis + 2) % 3;
      uint16_t corners[4];
      const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = sign * h[axis];
        p[s] = (us[k] * 2 - 1) * h[s];
        p[t] = (vs[k] * 2 - 1) * h[t];
        n[axis] = sign;
        corners[k] = b.Vertex(p[0], p[1], p[2], n[0], n[1], n[2], us[k], vs[k]);
      }
      b.Quad(corners[0], corners[1], corners[2], corners[3]);
    }
  }
}

// A 4 × 4 grid, 25 vertices and 32 triangles, in y = 0 facing +y; size[1] is not used and v = 0
// lies at z = +size[2]/2.
void Plane(Builder& b, const Vec3& size) {
  b.Grid(4, 4, [&](float u, float v) { b.Vertex((u - 0.5f) * size[0], 0, (0.5f - v) * size[2], 0, 1, 0, u, v); });
}

// A unit quad per subset, side by side, facing the camera (today's stand-in for a model).
Mesh Placeholder(size_t subsets) {
  Mesh mesh;
  // Quad s spans x = s to s + 1 and y = 0 to 1 with normal −z, and its range is {4s, 4, 6s, 2};
  // with zero subsets one quad is still built but no range is added.
  for (size_t s = 0; s < std::max<size_t>(subsets, 1); ++s) {
    const float x = float(s);
    const uint16_t base = uint16_t(mesh.vertices.size());
    mesh.vertices.push_back({x, 0, 0, 0, 0, -1, 0, 1});
    mesh.vertices.push_back({x, 1, 0, 0, 0, -1, 0, 0});
    mesh.vertices.push_back({x + 1, 1, 0, 0, 0, -1, 1, 0});
    mesh.vertices.push_back({x + 1, 0, 0, 0, 0, -1, 1, 1});
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(uint16_t(base + i));
    if (s < subsets) mesh.subsets.push_back({uint32_t(4 * s), 4, uint32_t(6 * s), 2});
  }
  return mesh;
}

// The triangles in `subsets` contiguous ranges of nearly equal size.
void Split(Mesh& mesh, size_t subsets) {
  const size_t triangles = mesh.indices.size() / 3;
  for (size_t s = 0; s < subsets; ++s) {
    // 10 triangles in 3 subsets give [0,3), [3,6) and [6,10); with fewer triangles than subsets
    // some ranges are empty and keep vertex range 0, 0.
    const size_t first = triangles * s / subsets, last = triangles * (s + 1) / subsets;
    SubsetRange range;
    range.firstIndex = uint32_t(first * 3);
    range.triangles = uint32_t(last - first);
    if (last > first) {
      const auto begin = mesh.indices.begin() + std::ptrdiff_t(first * 3), end = mesh.indices.begin() + std::ptrdiff_t(last * 3);
      // The smallest and largest index the range uses give its vertex range.
      const auto [low, high] = std::minmax_element(begin, end);
      range.firstVertex = *low;
      range.vertexCount = uint32_t(*high - *low + 1);
    }
    mesh.subsets.push_back(range);
  }
}

// A mesh file's mesh, scaled and moved; its material ranges are the object's subsets in order,
// the materials past the last subset drawn with it (they follow it contiguously).
Mesh FromFile(const Shape& shape, size_t subsets) {
  Mesh mesh = *shape.fileMesh;
  for (MeshVertex& v : mesh.vertices) {
    // Each position is scaled about the origin, then moved; normals are left unchanged.
    v.x = v.x * shape.scale + shape.position[0];
    v.y = v.y * shape.scale + shape.position[1];
    v.z = v.z * shape.scale + shape.position[2];
  }
  if (subsets == 0) {
    mesh.subsets.clear();
  } else if (mesh.subsets.size() > subsets) {
    // Relies on the ranges lying one after another: 5 file ranges for 3 subsets stretch range 2 to
    // the end of range 4 and drop ranges 3 and 4; fewer ranges than subsets stay as they are.
    SubsetRange& last = mesh.subsets[subsets - 1];
    const SubsetRange& end = mesh.subsets.back();
    last.vertexCount = end.firstVertex + end.vertexCount - last.firstVertex;
    last.triangles = (end.firstIndex - last.firstIndex) / 3 + end.triangles;
    mesh.subsets.resize(subsets);
  }
  return mesh;
}

}  // namespace

Mesh BuildMesh(const Shape& shape, size_t subsets) {
  // These two kinds return before the switch, which lists them only to name every enumerator; a
  // file shape without a mesh also gets Placeholder.
  if (shape.kind == ShapeKind::None) return Placeholder(subsets);
  if (shape.kind == ShapeKind::File) return shape.fileMesh ? FromFile(shape, subsets) : Placeholder(subsets);
  Builder builder(shape.position);
  switch (shape.kind) {
    case ShapeKind::Sphere: Sphere(builder, shape.radius); break;
    case ShapeKind::Torus: Torus(builder, shape.radius, shape.tube); break;
    case ShapeKind::Box: Box(builder, shape.size); break;
    case ShapeKind::Plane: Plane(builder, shape.size); break;
    case ShapeKind::None:
    case ShapeKind::File: break;
  }
  // Built shapes get their subset ranges from Split, while file meshes keep their material ranges.
  Mesh mesh = std::move(builder.Result());
  Split(mesh, subsets);
  return mesh;
}

}  // namespace simhost
