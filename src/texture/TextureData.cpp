// Releasing a texture parameter's resources, keeping the depth-stencil map in step.
#include "texture/TextureData.h"

#include "texture/DXTextureCache.h"
#include "texture/DepthStencilMap.h"

TextureData::~TextureData() { ReleaseResources(); }

void TextureData::ReleaseResources() {
  // The map holds no references: its entry must go before the placeholder can die.
  if (depthStencil && texture && DepthStencilMap::Find(texture.Get()) == surface.Get())
    DepthStencilMap::Remove(texture.Get());
  surface.Reset();
  texture.Reset();
  cacheRef.reset();
}
