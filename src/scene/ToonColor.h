// The toon colour of a texture: its bottom-left texel, read once per texture. The value is
// kept with the texture itself (private data), so it dies with it and a later texture at the
// same address never sees it.
#pragma once

#include "platform/api.h"

// (r, g, b, a) in [0, 1]; (1, 1, 1, 1) for no texture, a texture that is not 2D, a format other
// than R8G8B8, A8R8G8B8 and X8R8G8B8 (alpha 1 but for A8R8G8B8), or a failed lock.
D3DXVECTOR4 ToonColorOf(IDirect3DBaseTexture9* texture);

// The same without the cache: the texel as it is now.
D3DXVECTOR4 ReadToonColor(IDirect3DBaseTexture9* texture);
