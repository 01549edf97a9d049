// A texture shader that winsim's interpreter stopped at one of its limits (a loop that ran too
// long, evaluations nested too deeply). Real D3DX has no such limits, so the fill answers with a
// result code of winsim's own, whose description says which limit stopped which function.
#pragma once

#include <string>

#include "winsim/d3dx9.h"

namespace winsim::d3dx9 {

// In the D3DX facility, past the codes D3DX itself uses.
constexpr HRESULT kShaderStopped = static_cast<HRESULT>(0x88760B86);

// Remembers the interpreter's reason for the description of kShaderStopped (per thread: the
// last fill that stopped).
void RecordShaderStop(const std::string& reason);

}  // namespace winsim::d3dx9
