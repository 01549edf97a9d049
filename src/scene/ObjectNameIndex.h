// The objects listed by the host this frame, by name (file name and extension, exact case), each
// list in registry order: models by host index, then accessories. ControlObject looks names up here.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class ModelData;

using ObjectNameIndex = std::unordered_map<std::string, std::vector<ModelData*>>;
