// A window as it shows on the screen, saved as a PNG picture.
#pragma once

#include <string>

#include "simhost/platform.h"

namespace winhost {

// Paints `window` with its children and writes what it shows to `path` (through D3DX, with
// `device`); an empty string, or what failed.
std::string SaveWindowPicture(HWND window, IDirect3DDevice9* device, const std::string& path);

}  // namespace winhost
