// Animated textures are not supported yet: no image type can be played, and the effect that asks
// for one fails to load with a message naming the parameter.
#include "texture/AnimatedTextureFactory.h"

std::unique_ptr<CAnimeTex> CreateAnimatedTexture(AnimatedImageType /*type*/, const std::string& /*fullPath*/,
                                                 IDirect3DDevice9* /*device*/) {
  return nullptr;
}
