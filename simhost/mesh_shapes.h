// The geometry the host draws for an object: a built-in shape (sphere, torus, box, plane) its
// scene names, or a unit quad per subset when it names none. The triangles are split among the
// object's subsets in order, one contiguous range each, as a host splits a mesh by material.
#pragma once

#include <cstdint>
#include <vector>

#include "simhost/scene.h"

namespace simhost {

struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// What DrawIndexedPrimitive draws for one subset (base vertex 0).
struct SubsetRange {
  uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, triangles = 0;
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;     // triangle list; front faces wind clockwise, as seen
  std::vector<SubsetRange> subsets;  // one per subset of the object
};

// The object's mesh: its shape, or a quad per subset side by side when it has none.
Mesh BuildMesh(const Shape& shape, size_t subsets);

}  // namespace simhost
