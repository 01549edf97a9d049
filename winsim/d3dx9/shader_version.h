// Version tokens of Direct3D 9 shaders: what the first DWORD of a compiled function holds for a
// compile profile or an assembly shader's version instruction.
#pragma once

#include <string>

#include "winsim/windef.h"

namespace winsim::d3dx9 {

// The version token of a profile: "vs_2_0" gives 0xFFFE0200, "ps_3_0" 0xFFFF0300. The 2_a and 2_b
// profiles compile to version 2_x (minor 1), the software ones to minor 0xFF, and "tx_1_0" to the
// texture-shader token 0x54580100. 0 for anything else (shader model 4 and later included).
DWORD ProfileVersionToken(const std::string& profile);

// The version token of assembly text whose first word is its version instruction ("ps_1_1",
// "vs.2.0", "ps_2_x"); 0 when it does not start with one.
DWORD AssemblyVersionToken(const std::string& text);

constexpr DWORD kVertexShaderKind = 0xFFFE0000;
constexpr DWORD kPixelShaderKind = 0xFFFF0000;
constexpr DWORD kTextureShaderVersion = 0x54580100;
constexpr DWORD kEndToken = 0x0000FFFF;

}  // namespace winsim::d3dx9
