// Creating the animated texture that plays an image file (GIF or APNG).
#pragma once

#include <memory>
#include <string>

#include "platform/api.h"
#include "texture/CAnimeTex.h"

enum class AnimatedImageType { Gif, Png };

// The animated texture for the file at `fullPath` on `device`; its errorText tells whether the
// file could be opened and decoded.
std::unique_ptr<CAnimeTex> CreateAnimatedTexture(AnimatedImageType type, const std::string& fullPath,
                                                 IDirect3DDevice9* device);
