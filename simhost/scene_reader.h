// Reads a scene file (JSON, docs/scene-format.md) into a Scene. A malformed scene gives one
// message naming the JSON path of the problem, e.g. "models[1].subsets[0].draws[2]: ...".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "simhost/scene.h"

namespace simhost {

// What the reader knows no platform for and a host tells it: the methods that a "fault" step may
// name (the simulated host's are winsim's). Without it any name is taken.
struct SceneChecks {
  std::function<bool(std::string_view)> isFaultMethod;
};

// `folder` is where relative file names of the scene are resolved (the scene file's folder).
bool ReadSceneText(std::string_view json, const std::string& folder, Scene& scene,
                   std::string& error, const SceneChecks& checks = {});
bool ReadSceneFile(const std::string& path, Scene& scene, std::string& error, const SceneChecks& checks = {});

}  // namespace simhost
