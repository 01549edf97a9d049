// The format D3DX falls back to when the device cannot make textures of the one asked for.
#pragma once

#include "winsim/d3d9.h"

namespace winsim::d3dx9 {

// The wanted format when the adapter supports it for `usage` and `type`, otherwise the supported
// format closest to it (the same channels first, then the fewest bits lost, then the fewest bits
// added); D3DFMT_UNKNOWN when no format fits.
D3DFORMAT ChooseTextureFormat(IDirect3D9* d3d, D3DFORMAT wanted, DWORD usage, D3DRESOURCETYPE type);

}  // namespace winsim::d3dx9
