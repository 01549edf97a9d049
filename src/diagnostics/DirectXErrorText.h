// The shared wording of a failed Direct3D or D3DX call.
#pragma once

#include <string>

#include "platform/api.h"

// "DirectX Error: " + the error library's description of `hr` + " [" + hr as %08X + "]".
std::string DirectXErrorText(HRESULT hr);
