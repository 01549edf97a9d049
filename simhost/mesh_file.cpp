// Reading a mesh file with Assimp: triangulated, converted to the left-handed convention the host
// draws in, each node's transform applied; then the meshes' triangles laid out material by
// material.
#include "simhost/mesh_file.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <assimp/Importer.hpp>
#include <filesystem>
#include <limits>
#include <vector>

namespace simhost {

namespace {

// The formats whose readers were tried on damaged files (every cut-off prefix) and refused them
// cleanly. Assimp's PLY reader hangs on a header cut short and aborts on some cut-off data, so
// PLY and the formats not tried are not read.
bool ReadableFormat(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".obj" || extension == ".gltf";
}

}  // namespace

std::shared_ptr<const Mesh> ReadMeshFile(const std::string& path, std::string& error) {
  if (!ReadableFormat(path)) {
    error = "not a Wavefront OBJ (.obj) or glTF 2.0 (.gltf) file";
    return nullptr;
  }
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) {
    error = "no such file";
    return nullptr;
  }
  Assimp::Importer importer;
  // Points and lines are dropped: the host draws triangle lists.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  const aiScene* scene = importer.ReadFile(
      path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                aiProcess_PreTransformVertices | aiProcess_SortByPType | aiProcess_ValidateDataStructure |
                aiProcess_FindInvalidData);
  // Normals are made in the file's own (right-handed, counter-clockwise) terms first, then turned
  // over with everything else: made after the turn they would point inwards.
  if (scene && !(scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) scene = importer.ApplyPostProcessing(aiProcess_ConvertToLeftHanded);
  if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
    error = importer.GetErrorString();
    if (error.empty()) error = "the file holds no complete scene";
    return nullptr;
  }

  auto mesh = std::make_shared<Mesh>();
  std::vector<const aiMesh*> meshes(scene->mMeshes, scene->mMeshes + scene->mNumMeshes);
  std::stable_sort(meshes.begin(), meshes.end(),
                   [](const aiMesh* a, const aiMesh* b) { return a->mMaterialIndex < b->mMaterialIndex; });
  for (size_t i = 0; i < meshes.size();) {
    const unsigned material = meshes[i]->mMaterialIndex;
    SubsetRange range;
    range.firstVertex = uint32_t(mesh->vertices.size());
    range.firstIndex = uint32_t(mesh->indices.size());
    for (; i < meshes.size() && meshes[i]->mMaterialIndex == material; ++i) {
      const aiMesh& part = *meshes[i];
      if (!(part.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
      const size_t base = mesh->vertices.size();
      if (base + part.mNumVertices > std::numeric_limits<uint16_t>::max()) {
        error = "more than 65535 vertices (the host draws with 16-bit indices)";
        return nullptr;
      }
      for (unsigned v = 0; v < part.mNumVertices; ++v) {
        const aiVector3D& p = part.mVertices[v];
        const aiVector3D n = part.mNormals ? part.mNormals[v] : aiVector3D(0, 1, 0);
        const aiVector3D uv = part.mTextureCoords[0] ? part.mTextureCoords[0][v] : aiVector3D(0, 0, 0);
        mesh->vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
      }
      for (unsigned f = 0; f < part.mNumFaces; ++f) {
        const aiFace& face = part.mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (unsigned k = 0; k < 3; ++k) mesh->indices.push_back(uint16_t(base + face.mIndices[k]));
      }
    }
    range.vertexCount = uint32_t(mesh->vertices.size()) - range.firstVertex;
    range.triangles = (uint32_t(mesh->indices.size()) - range.firstIndex) / 3;
    if (range.triangles > 0) mesh->subsets.push_back(range);
  }
  if (mesh->subsets.empty()) {
    error = "the file holds no triangles";
    return nullptr;
  }
  return mesh;
}

}  // namespace simhost
