// The render states a pass may set, by their effect-file names, with the words their values may
// be written in: one table of names and values, as the effect compiler reads them.
#pragma once

#include <optional>
#include <string>

#include "winsim/d3d9.h"

namespace winsim::d3dx9 {

struct RenderStateInfo {
  D3DRENDERSTATETYPE state;
  bool floatValue;  // the state takes the bits of a float (FogStart, PointSize, DepthBias)
  int words;        // which table of value words applies (internal)
};

// The render state of an effect state name ("AlphaBlendEnable", "srcblend"), ignoring case.
const RenderStateInfo* FindRenderState(const std::string& name);

// The value of a word for the state ("SRCALPHA", "ccw", "TRUE"), ignoring case; words joined by
// '|' ("RED | GREEN") combine.
std::optional<DWORD> RenderStateWord(const RenderStateInfo& info, const std::string& text);

}  // namespace winsim::d3dx9
