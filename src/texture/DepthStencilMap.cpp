// The process-wide map from depth-stencil placeholder textures to their surfaces.
#include "texture/DepthStencilMap.h"

#include <map>

namespace DepthStencilMap {
namespace {

std::map<IDirect3DBaseTexture9*, IDirect3DSurface9*>& Entries() {
  // The map is created on its first use, so callers in other files never meet it before
  // construction.
  static std::map<IDirect3DBaseTexture9*, IDirect3DSurface9*> entries;
  return entries;
}

}  // namespace

void Add(IDirect3DBaseTexture9* texture, IDirect3DSurface9* surface) {
  // A null texture is never entered, so Find(null) gives null. A repeated key takes the new
  // surface.
  if (texture) Entries()[texture] = surface;
}

// Removing an absent key does nothing.
void Remove(IDirect3DBaseTexture9* texture) { Entries().erase(texture); }

IDirect3DSurface9* Find(IDirect3DBaseTexture9* texture) {
  const auto& entries = Entries();
  const auto it = entries.find(texture);
  return it == entries.end() ? nullptr : it->second;
}

void Clear() { Entries().clear(); }

size_t Size() { return Entries().size(); }

}  // namespace DepthStencilMap
