// Counts the draw calls that reach the device, as the hook library sees them: the device's four
// draw methods are wrapped in its method table (the way a hook library wraps a device), so the
// count includes the draws D3DX makes for the plug-in's effects.
#pragma once

#include "simhost/platform.h"

namespace winhost {

// Wraps the draw methods of `device`'s class; false when the table cannot be written.
bool CountDraws(IDirect3DDevice9* device);
// Draw calls since the last call.
int TakeDrawCount();

}  // namespace winhost
