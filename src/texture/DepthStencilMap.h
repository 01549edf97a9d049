// The depth-stencil surface behind each placeholder texture of a RENDERDEPTHSTENCILTARGET
// parameter: effects can only hold textures, so scripts find the real surface here.
#pragma once

#include <cstddef>

#include "platform/api.h"

// One process-wide map, keyed by the texture's address. The map holds no references: whoever
// creates the pair adds it and removes it before releasing either.
namespace DepthStencilMap {

// Enters or replaces the surface of `texture`.
void Add(IDirect3DBaseTexture9* texture, IDirect3DSurface9* surface);
void Remove(IDirect3DBaseTexture9* texture);
// The surface of `texture`, or null when it has none.
IDirect3DSurface9* Find(IDirect3DBaseTexture9* texture);
void Clear();
size_t Size();

}  // namespace DepthStencilMap
