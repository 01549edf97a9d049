// Reads a scene file (JSON, docs/scene-format.md) into a Scene. A malformed scene gives one
// message naming the JSON path of the problem, e.g. "models[1].subsets[0].draws[2]: ...".
#pragma once

#include <string>
#include <string_view>

#include "simhost/scene.h"

namespace simhost {

// `folder` is where relative file names of the scene are resolved (the scene file's folder).
bool ReadSceneText(std::string_view json, const std::string& folder, Scene& scene,
                   std::string& error);
bool ReadSceneFile(const std::string& path, Scene& scene, std::string& error);

}  // namespace simhost
