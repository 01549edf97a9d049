// What the requirement checks share with creation and loading: a texture request rounded to what
// the device can make.
#pragma once

#include "winsim/d3dx9.h"

namespace winsim::d3dx9 {

enum class TextureKind { Plain, Cube, Volume };

struct TextureRequest {
  UINT width = D3DX_DEFAULT, height = D3DX_DEFAULT, depth = D3DX_DEFAULT;  // cubes: width is the edge
  UINT levels = D3DX_DEFAULT;
  DWORD usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_MANAGED;
};

// Checks the usage and pool, picks a format the device supports, rounds the sizes to the
// device's caps (power of two, square, maximum sizes, blocks of four for compressed formats) and
// the level count to the chain those sizes allow.
HRESULT ResolveTextureRequest(IDirect3DDevice9* device, TextureKind kind, TextureRequest* request);

UINT NextPowerOfTwo(UINT value);

}  // namespace winsim::d3dx9
