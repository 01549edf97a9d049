// A shader given as assembly instead of compiled from its HLSL, for a platform whose HLSL
// compiler cannot compile it (Wine 8's has no tex2D). The effect keeps its HLSL function, which
// every other platform compiles; beside the effect, NAME.FUNCTION.asm (NAME the effect file's
// name without .fx) is the same shader by hand, in the compile statement's profile. The
// assembler names no parameters, so its samplers are bound by the effect's register(sN).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fx/Effect.h"

namespace effect_compiler {

// Where the assembly of `shader` would be; the shader is assembled when that file exists.
std::string AssemblyPath(const std::string& effectPath, const winsim::fx::CompiledShader& shader);

// False with `error` when the assembly's profile (its first word) is not the compile
// statement's, or the statement passes arguments, which assembly cannot take.
bool CheckAssembly(const std::string& text, const winsim::fx::CompiledShader& shader, std::string& error);

// The assembled byte code with a constant table naming, for each sampler register it declares,
// the effect's sampler bound to it; false with `error` for a register no sampler is bound to or
// a constant register it reads that nothing defines.
bool BindAssembledShader(const winsim::fx::Effect& effect, std::vector<uint8_t>& bytecode, std::string& error);

}  // namespace effect_compiler
