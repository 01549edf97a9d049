// The shader profiles a compile statement may name, with the stage and version each stands for.
#pragma once

#include <string>

namespace winsim::fx {

enum class ShaderStage { Vertex, Pixel, Geometry, Texture };

struct ShaderProfile {
  const char* name;  // "vs_3_0"
  ShaderStage stage;
  int major;
  int minor;         // 0 for the "a", "b" and "sw" variants as well
};

// The profile of that name (exact, lower case as the compiler spells them), or null.
const ShaderProfile* FindShaderProfile(const std::string& name);

}  // namespace winsim::fx
