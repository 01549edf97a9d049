// The HLSL of one shader of an effect, for a compiler that takes plain shaders but no effect
// syntax (annotations, techniques, sampler_state blocks): the effect's structs, its uniform
// variables and samplers without their annotations and initial values, its static constants,
// and the shader's function as the entry point, its uniform parameters bound to the compile
// statement's arguments.
#pragma once

#include <string>

#include "fx/Effect.h"

namespace effect_compiler {

constexpr char kEntryPoint[] = "fennivar_entry";

// The source whose kEntryPoint is `shader`; false with `error` when the effect uses what cannot
// be written as a plain shader.
bool WriteShaderSource(const winsim::fx::Effect& effect, const winsim::fx::CompiledShader& shader,
                       std::string& source, std::string& error);

}  // namespace effect_compiler
