// Which parameters a technique reads, for IsParameterUsed: the names its passes reach through
// their states, the shaders they compile (function bodies, called functions, compile arguments),
// shader variables and the sampler states of the samplers read.
#pragma once

#include <string>
#include <vector>

#include "fx/Effect.h"

namespace winsim::d3dx9 {

// For each technique of the effect, in order, the top-level non-static parameters it reads, in
// declaration order. Names are matched as identifiers in the texts, so a local variable that
// shares a parameter's name counts as a use.
std::vector<std::vector<std::string>> UsedParameters(const fx::Effect& effect);

}  // namespace winsim::d3dx9
