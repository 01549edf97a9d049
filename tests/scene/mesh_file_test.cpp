// Mesh files read for the host's objects: OBJ and glTF triangles grouped by material into
// subsets, in the host's left-handed convention; other formats, missing, truncated and malformed
// files refused with the reason, and a scene naming one refused with its key and file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "simhost/mesh_file.h"
#include "simhost/scene_checks.h"
#include "simhost/scene_reader.h"

namespace {

namespace fs = std::filesystem;

// Two quads side by side in the plane z = 0, facing +z as OBJ (right-handed, counter-clockwise)
// has it: the left one of material "red", the right one of material "blue".
constexpr char kTwoMaterialsObj[] =
    "mtllib two.mtl\n"
    "v 0 0 0\nv 0.5 0 0\nv 1 0 0\nv 0 1 0\nv 0.5 1 0\nv 1 1 0\n"
    "usemtl red\nf 1 2 5 4\n"
    "usemtl blue\nf 2 3 6 5\n";
constexpr char kTwoMaterialsMtl[] = "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";

// One triangle, its three positions in an embedded buffer.
constexpr char kTriangleGltf[] = R"({
  "asset": {"version": "2.0"},
  "scenes": [{"nodes": [0]}], "scene": 0,
  "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
  "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
  "bufferViews": [{"buffer": 0, "byteLength": 36}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                 "min": [0, 0, 0], "max": [1, 1, 0]}]
})";

class MeshFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("fennivar-mesh-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }

  fs::path folder_;
};

struct Readable {
  const char* name;
  const char* file;
  const char* text;
  size_t subsets;
  uint32_t triangles;
};

TEST_F(MeshFileTest, ReadsEachFormatsTrianglesGroupedByMaterial) {
  Write("two.mtl", kTwoMaterialsMtl);
  const Readable cases[] = {{"OBJ with two materials", "two.obj", kTwoMaterialsObj, 2, 4},
                            {"OBJ named in capitals", "TWO.OBJ", kTwoMaterialsObj, 2, 4},
                            {"glTF triangle", "triangle.gltf", kTriangleGltf, 1, 1}};
  for (const Readable& c : cases) {
    std::string error;
    const auto mesh = simhost::ReadMeshFile(Write(c.file, c.text), error);
    ASSERT_NE(mesh, nullptr) << c.name << ": " << error;
    EXPECT_EQ(mesh->subsets.size(), c.subsets) << c.name;
    uint32_t triangles = 0;
    for (const simhost::SubsetRange& range : mesh->subsets) {
      EXPECT_EQ(range.firstIndex, triangles * 3) << c.name << ": ranges follow one another";
      triangles += range.triangles;
      for (uint32_t i = range.firstIndex; i < range.firstIndex + range.triangles * 3; ++i) {
        EXPECT_GE(mesh->indices[i], range.firstVertex) << c.name;
        EXPECT_LT(mesh->indices[i], range.firstVertex + range.vertexCount) << c.name;
      }
    }
    EXPECT_EQ(triangles, c.triangles) << c.name;
    EXPECT_EQ(mesh->indices.size(), size_t(c.triangles) * 3) << c.name;
  }
}

TEST_F(MeshFileTest, TurnsTheFileIntoTheHostsLeftHandedSpaceFacingTheSameWay) {
  Write("two.mtl", kTwoMaterialsMtl);
  std::string error;
  const auto mesh = simhost::ReadMeshFile(Write("two.obj", kTwoMaterialsObj), error);
  ASSERT_NE(mesh, nullptr) << error;
  // The quads face +z in the file; mirrored into the host's space they face -z, towards a camera
  // in front of them, and wind clockwise seen from there (Direct3D's front faces).
  for (size_t t = 0; t < mesh->indices.size(); t += 3) {
    const simhost::MeshVertex& a = mesh->vertices[mesh->indices[t]];
    const simhost::MeshVertex& b = mesh->vertices[mesh->indices[t + 1]];
    const simhost::MeshVertex& c = mesh->vertices[mesh->indices[t + 2]];
    EXPECT_LT(a.nz, -0.99f) << "triangle " << t / 3;
    const float crossZ = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_LT(crossZ, 0) << "triangle " << t / 3 << " winds clockwise seen from -z";
  }
  // The red quad (the file's first material) is the first subset: it is on the left (x < 0.5).
  const simhost::SubsetRange& red = mesh->subsets[0];
  for (uint32_t i = red.firstIndex; i < red.firstIndex + red.triangles * 3; ++i) {
    EXPECT_LE(mesh->vertices[mesh->indices[i]].x, 0.5f);
  }
}

struct Unreadable {
  const char* name;
  const char* file;
  const char* text;  // null: no file at all
};

TEST_F(MeshFileTest, RefusesOtherFormatsMissingTruncatedAndMalformedFilesWithTheReason) {
  const Unreadable cases[] = {
      {"missing", "absent.obj", nullptr},
      // Assimp's PLY reader hangs on this header cut short: PLY is not read at all.
      {"PLY", "cut.ply", "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty"},
      {"OBJ cut off inside a face", "cut.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2"},
      {"OBJ whose face names a vertex it lacks", "far.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"},
      {"glTF that is not JSON", "broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [ {"},
      {"glTF whose buffer is shorter than its accessor", "short.gltf",
       R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "scene": 0, "nodes": [{"mesh": 0}],
           "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
           "buffers": [{"byteLength": 12, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAA"}],
           "bufferViews": [{"buffer": 0, "byteLength": 12}],
           "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})"},
      {"OBJ of points and lines only", "lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\np 3\n"},
      {"empty file", "empty.obj", ""},
  };
  for (const Unreadable& c : cases) {
    std::string path = (folder_ / c.file).string();
    if (c.text) path = Write(c.file, c.text);
    std::string error;
    EXPECT_EQ(simhost::ReadMeshFile(path, error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  simhost::ReadMeshFile((folder_ / "absent.obj").string(), error);
  EXPECT_EQ(error, "no such file");
  simhost::ReadMeshFile((folder_ / "cut.ply").string(), error);
  EXPECT_EQ(error, "not a Wavefront OBJ (.obj) or glTF 2.0 (.gltf) file");
}

TEST_F(MeshFileTest, AScenesMeshFileIsReadWithTheSceneAndNamedByItsKeyWhenItCannotBe) {
  Write("two.mtl", kTwoMaterialsMtl);
  Write("two.obj", kTwoMaterialsObj);
  Write("cut.gltf", std::string(kTriangleGltf).substr(0, 120));
  const std::string folder = folder_.string();
  simhost::Scene scene;
  std::string error;

  ASSERT_TRUE(simhost::ReadSceneText(
      R"({"models": [{"id": 1, "file": "a.pmd", "subsets": 2, "mesh": {"file": "two.obj", "scale": 2, "position": [1, 0, 0]}}]})",
      folder, scene, error, simhost::SimulatedHostChecks()))
      << error;
  const simhost::Mesh mesh = simhost::BuildMesh(scene.objects[0].shape, 2);
  ASSERT_EQ(mesh.subsets.size(), 2u);
  float highestX = 0;
  for (const simhost::MeshVertex& v : mesh.vertices) highestX = std::max(highestX, v.x);
  EXPECT_FLOAT_EQ(highestX, 3.0f) << "scaled by 2, moved by 1";
  // One subset draws both materials.
  const simhost::Mesh one = simhost::BuildMesh(scene.objects[0].shape, 1);
  ASSERT_EQ(one.subsets.size(), 1u);
  EXPECT_EQ(one.subsets[0].triangles, 4u);
  EXPECT_EQ(one.subsets[0].vertexCount, uint32_t(one.vertices.size()));

  struct Refused {
    const char* json;
    const char* message;
  } const refused[] = {
      {R"({"models": [{"id": 1, "file": "a.pmd", "mesh": {"file": "cut.gltf"}}]})",
       "models[0].mesh.file: cannot read the mesh file \"cut.gltf\": "},
      {R"({"timeline": [{"createAccessory": {"id": 3, "file": "b.x", "mesh": {"file": "none.obj"}}}]})",
       "timeline[0].createAccessory.mesh.file: cannot read the mesh file \"none.obj\": no such file"},
      {R"({"models": [{"id": 1, "file": "a.pmd", "subsets": 3, "mesh": {"file": "two.obj"}}]})",
       "models[0].mesh.file: the mesh file \"two.obj\" has 2 material(s), fewer than the object's 3 subsets"},
      {R"({"models": [{"id": 1, "file": "a.pmd", "mesh": {"file": "two.obj", "scale": 0}}]})",
       "models[0].mesh.scale: expected a scale greater than 0"},
  };
  for (const Refused& r : refused) {
    EXPECT_FALSE(simhost::ReadSceneText(r.json, folder, scene, error, simhost::SimulatedHostChecks())) << r.json;
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
  }
  // A host without a mesh reader (the Windows host) refuses the scene rather than drawing a stand-in.
  EXPECT_FALSE(simhost::ReadSceneText(R"({"models": [{"id": 1, "file": "a.pmd", "mesh": {"file": "two.obj"}}]})",
                                      folder, scene, error));
  EXPECT_EQ(error, "models[0].mesh.file: this host reads no mesh files");
}

}  // namespace
