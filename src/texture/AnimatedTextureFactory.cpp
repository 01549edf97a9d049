// Creating the animated texture for an image file: CAnimeGIF for GIF files, CAnimePNG for APNG.
#include "texture/AnimatedTextureFactory.h"

#include "texture/CAnimeGIF.h"
#include "texture/CAnimePNG.h"

std::unique_ptr<CAnimeTex> CreateAnimatedTexture(AnimatedImageType type, const std::string& fullPath,
                                                 IDirect3DDevice9* device) {
  if (type == AnimatedImageType::Gif) return std::make_unique<CAnimeGIF>(fullPath, device);
  return std::make_unique<CAnimePNG>(fullPath, device);
}
