// The host's meshes: every shape is closed around its centre with its outer sides front-facing,
// and its triangles are shared out among the subsets, each range holding the vertices it names.
#include <gtest/gtest.h>

#include <cmath>

#include "simhost/mesh_shapes.h"

namespace {

using simhost::BuildMesh;
using simhost::Mesh;
using simhost::Shape;
using simhost::ShapeKind;

struct ShapeCase {
  const char* name;
  Shape shape;
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, FaceOutwardAndShareTheirTrianglesAmongSubsets) {
  const Shape& shape = GetParam().shape;
  for (size_t subsets : {size_t(1), size_t(3)}) {
    const Mesh mesh = BuildMesh(shape, subsets);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    ASSERT_GT(mesh.indices.size(), 0u);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      const simhost::MeshVertex* v[3];
      for (int k = 0; k < 3; ++k) {
        ASSERT_LT(mesh.indices[t + size_t(k)], mesh.vertices.size());
        v[k] = &mesh.vertices[mesh.indices[t + size_t(k)]];
      }
      // The winding's normal (a clockwise triangle, seen from where it points, is front-facing
      // in Direct3D's left-handed space) agrees with the vertices' normals.
      const float e1[3] = {v[1]->x - v[0]->x, v[1]->y - v[0]->y, v[1]->z - v[0]->z};
      const float e2[3] = {v[2]->x - v[0]->x, v[2]->y - v[0]->y, v[2]->z - v[0]->z};
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      EXPECT_GT(n[0] * v[0]->nx + n[1] * v[0]->ny + n[2] * v[0]->nz, 0) << GetParam().name << " triangle " << t / 3;
    }
    // The subsets' ranges follow each other and cover every triangle once.
    ASSERT_EQ(mesh.subsets.size(), subsets);
    uint32_t next = 0;
    for (const simhost::SubsetRange& range : mesh.subsets) {
      EXPECT_EQ(range.firstIndex, next);
      EXPECT_GT(range.triangles, 0u);
      for (uint32_t i = range.firstIndex; i < range.firstIndex + 3 * range.triangles; ++i) {
        EXPECT_GE(mesh.indices[i], range.firstVertex);
        EXPECT_LT(mesh.indices[i], range.firstVertex + range.vertexCount);
      }
      next += 3 * range.triangles;
    }
    EXPECT_EQ(next, mesh.indices.size());
  }
}

Shape Make(ShapeKind kind, float radius, float tube, simhost::Vec3 size) {
  Shape shape;
  shape.kind = kind;
  shape.radius = radius;
  shape.tube = tube;
  shape.size = size;
  shape.position = {1, 2, 3};
  return shape;
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeshShapes,
                         ::testing::Values(ShapeCase{"sphere", Make(ShapeKind::Sphere, 2, 0, {1, 1, 1})},
                                           ShapeCase{"torus", Make(ShapeKind::Torus, 3, 1, {1, 1, 1})},
                                           ShapeCase{"box", Make(ShapeKind::Box, 1, 0, {1, 2, 3})},
                                           ShapeCase{"plane", Make(ShapeKind::Plane, 1, 0, {4, 0, 2})},
                                           ShapeCase{"placeholder", Make(ShapeKind::None, 1, 0, {1, 1, 1})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshShapesTest, ASphereLiesOnItsRadiusAroundItsPosition) {
  const Mesh mesh = BuildMesh(Make(ShapeKind::Sphere, 2, 0, {1, 1, 1}), 1);
  for (const simhost::MeshVertex& v : mesh.vertices) {
    EXPECT_NEAR(std::hypot(v.x - 1, v.y - 2, v.z - 3), 2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(v.nx, v.ny, v.nz), 1.0f, 1e-5f);
  }
}

TEST(MeshShapesTest, ThePlaceholderIsAQuadPerSubsetAsBefore) {
  const Mesh mesh = BuildMesh(Shape{}, 2);
  ASSERT_EQ(mesh.vertices.size(), 8u);
  ASSERT_EQ(mesh.subsets.size(), 2u);
  EXPECT_EQ(mesh.subsets[1].firstVertex, 4u);
  EXPECT_EQ(mesh.subsets[1].vertexCount, 4u);
  EXPECT_EQ(mesh.subsets[1].firstIndex, 6u);
  EXPECT_EQ(mesh.subsets[1].triangles, 2u);
  // An object without subsets still has its quad, and no draw.
  EXPECT_TRUE(BuildMesh(Shape{}, 0).subsets.empty());
  EXPECT_EQ(BuildMesh(Shape{}, 0).vertices.size(), 4u);
}

}  // namespace
