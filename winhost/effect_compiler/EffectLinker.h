// An effect as the front end read it, with its shaders compiled, turned into the plain data of
// a compiled effect: parameter types and values, annotations, sampler states, techniques,
// passes and their states with the state table's operations and values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CompiledEffect.h"
#include "fx/Effect.h"

namespace effect_compiler {

// The byte code of a compile statement, or false when it has none.
using ShaderLookup = std::function<bool(const winsim::fx::CompiledShader&, std::vector<uint8_t>&)>;

// False with `error` naming the first state or value that a compiled effect cannot carry.
bool LinkEffect(const winsim::fx::Effect& effect, const ShaderLookup& shaders,
                effect_binary::CompiledEffect& compiled, std::string& error);

// A key naming one compile statement (profile, function and arguments).
std::string ShaderKey(const winsim::fx::CompiledShader& shader);

}  // namespace effect_compiler
