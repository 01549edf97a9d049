// Reads a scene file (JSON, docs/scene-format.md) into a Scene. A malformed scene gives one
// message naming the JSON path of the problem, e.g. "models[1].subsets[0].draws[2]: ...".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "simhost/scene.h"

namespace simhost {

// What the reader knows no platform for and a host tells it: the methods that a "fault" step may
// name (the simulated host's are winsim's; without it any name is taken), and how the host reads
// a mesh file (a host without a reader refuses scenes that name one).
struct SceneChecks {
  std::function<bool(std::string_view)> isFaultMethod;
  // The mesh in the file at `path` (a path of the machine running the host) split by material,
  // or null with the reason in `error`.
  std::function<std::shared_ptr<const Mesh>(const std::string& path, std::string& error)> readMeshFile;
};

// `folder` is where relative file names of the scene are resolved (the scene file's folder).
bool ReadSceneText(std::string_view json, const std::string& folder, Scene& scene,
                   std::string& error, const SceneChecks& checks = {});
bool ReadSceneFile(const std::string& path, Scene& scene, std::string& error, const SceneChecks& checks = {});

}  // namespace simhost
