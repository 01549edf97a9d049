// The constant table of an assembled shader. D3DX's effects bind parameters to a shader's
// registers only through the table (the CTAB comment after the version token) that the HLSL
// compiler writes; the assembler writes none, so a pass with an assembled shader would set no
// sampler. ReadShaderRegisters finds what the byte code uses, WithConstantTable adds the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace effect_binary {

// The registers a shader's byte code uses that only parameters can fill.
struct ShaderRegisters {
  std::vector<uint32_t> samplers;          // sN declared with dcl
  std::vector<std::string> unsetConstants; // cN, iN, bN read but not defined by def, defi, defb
};

// False with `error` for byte code that is not a shader of model 2 or later or is cut short.
bool ReadShaderRegisters(const std::vector<uint8_t>& bytecode, ShaderRegisters& registers, std::string& error);

// A sampler parameter bound to a sampler register.
struct SamplerConstant {
  std::string name;  // the effect parameter's name
  uint32_t registerIndex = 0;
  uint16_t type = 12;  // D3DXPT_SAMPLER .. D3DXPT_SAMPLERCUBE
};

// The byte code with a constant table naming the samplers inserted after the version token.
std::vector<uint8_t> WithConstantTable(const std::vector<uint8_t>& bytecode,
                                       const std::vector<SamplerConstant>& samplers);

}  // namespace effect_binary
