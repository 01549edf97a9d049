// The sampler states a sampler_state block or a pass may set, by their effect-file names, with
// the words their values may be written in: one table, as for render states.
#pragma once

#include <optional>
#include <string>

#include "winsim/d3d9.h"

namespace winsim::d3dx9 {

struct SamplerStateInfo {
  D3DSAMPLERSTATETYPE state;
  bool floatValue;  // MipMapLodBias takes a float's bits
  int words;        // which table of value words applies (internal)
};

// The sampler state of a name ("MinFilter", "addressu"), ignoring case.
const SamplerStateInfo* FindSamplerState(const std::string& name);

// The value of a word ("LINEAR", "clamp", "TRUE") for the state, ignoring case; a number as
// written otherwise.
std::optional<DWORD> SamplerStateWord(const SamplerStateInfo& info, const std::string& text);

}  // namespace winsim::d3dx9
