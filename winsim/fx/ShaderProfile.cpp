// The table of shader profiles.
#include "ShaderProfile.h"

namespace winsim::fx {
namespace {

// Each name appears once, so the lookup's first match is the only one; several variants share one
// version, for example ps_2_a, ps_2_b and ps_2_sw all give Pixel 2.0, and only their names tell
// them apart.
constexpr ShaderProfile kProfiles[] = {
    {"vs_1_1", ShaderStage::Vertex, 1, 1},   {"vs_2_0", ShaderStage::Vertex, 2, 0},
    {"vs_2_a", ShaderStage::Vertex, 2, 0},   {"vs_2_sw", ShaderStage::Vertex, 2, 0},
    {"vs_3_0", ShaderStage::Vertex, 3, 0},   {"vs_3_sw", ShaderStage::Vertex, 3, 0},
    {"vs_4_0", ShaderStage::Vertex, 4, 0},   {"vs_4_1", ShaderStage::Vertex, 4, 1},
    {"vs_5_0", ShaderStage::Vertex, 5, 0},   {"ps_1_1", ShaderStage::Pixel, 1, 1},
    {"ps_1_2", ShaderStage::Pixel, 1, 2},    {"ps_1_3", ShaderStage::Pixel, 1, 3},
    {"ps_1_4", ShaderStage::Pixel, 1, 4},    {"ps_2_0", ShaderStage::Pixel, 2, 0},
    {"ps_2_a", ShaderStage::Pixel, 2, 0},    {"ps_2_b", ShaderStage::Pixel, 2, 0},
    {"ps_2_sw", ShaderStage::Pixel, 2, 0},   {"ps_3_0", ShaderStage::Pixel, 3, 0},
    {"ps_3_sw", ShaderStage::Pixel, 3, 0},   {"ps_4_0", ShaderStage::Pixel, 4, 0},
    {"ps_4_1", ShaderStage::Pixel, 4, 1},    {"ps_5_0", ShaderStage::Pixel, 5, 0},
    {"gs_4_0", ShaderStage::Geometry, 4, 0}, {"gs_4_1", ShaderStage::Geometry, 4, 1},
    {"gs_5_0", ShaderStage::Geometry, 5, 0}, {"tx_1_0", ShaderStage::Texture, 1, 0},
};

}  // namespace

// Scans the table in order with an exact, case-sensitive comparison, so "VS_3_0" or an empty name
// matches nothing and gives null; the pointer returned refers to the static table and stays valid
// for the whole program.
const ShaderProfile* FindShaderProfile(const std::string& name) {
  for (const ShaderProfile& profile : kProfiles) {
    if (name == profile.name) return &profile;
  }
  return nullptr;
}

}  // namespace winsim::fx
