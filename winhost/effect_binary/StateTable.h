// The operations of a compiled effect's state table, by the names effect files give the states
// (matched ignoring case): the render states of a pass in the table's order, the two shaders,
// and the sampler states of a sampler_state block.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace effect_binary {

constexpr uint32_t kVertexShaderOperation = 146;
constexpr uint32_t kPixelShaderOperation = 147;
constexpr uint32_t kSamplerTextureOperation = 164;

// ZEnable 0, FillMode 1, ... BlendOpAlpha 102; VertexShader 146, PixelShader 147.
std::optional<uint32_t> FindPassStateOperation(std::string_view name);
// Texture 164, AddressU 165, ... DMapOffset 177 (164 + the D3DSAMPLERSTATETYPE).
std::optional<uint32_t> FindSamplerStateOperation(std::string_view name);

}  // namespace effect_binary
