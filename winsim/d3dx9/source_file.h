// Reading the text of a file named by a Windows path, for the compilers of D3DX.
#pragma once

#include <string>

namespace winsim::d3dx9 {

// The bytes of the file at `windowsPath` (mapped with ToHostPath); false when it cannot be read.
bool ReadSourceFile(const std::string& windowsPath, std::string& text);

}  // namespace winsim::d3dx9
