// One texture loaded from a file, shared by every parameter that names the same file version
// with the same size and levels. Held through shared references; the index keeps weak ones.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

class DXTextureCache {
 public:
  // Takes a reference to `texture`, given back when the last user lets go.
  explicit DXTextureCache(IDirect3DBaseTexture9* texture) : texture_(texture) {}
  IDirect3DBaseTexture9* Texture() const { return texture_.Get(); }

 private:
  ComPtr<IDirect3DBaseTexture9> texture_;
};
