// One offscreen render target as an effect declares it (an OffScreenRenderTarget parameter):
// its clear values and the DefaultEffect rules that choose each object's effect in it.
#pragma once

#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/api.h"

struct TextureData;

// One "pattern=value" of DefaultEffect: a lower-cased object-name pattern (or the word self)
// and "hide", "none" or the full path of an effect file.
struct DefaultEffectRule {
  std::string pattern;
  std::string value;
};

struct OffScreenData {
  TextureData* textureData = nullptr;                  // the parameter's record, which owns the texture
  ComPtr<IDirect3DTexture9> texture;                   // the render texture the scene is drawn into
  ComPtr<IDirect3DSurface9> multisampledColorSurface;  // only when antiAlias
  ComPtr<IDirect3DSurface9> depthSurface;              // D24S8, as large as the surface drawn into
  D3DCOLOR clearColor = 0;
  float clearDepth = 1.0f;
  bool hasClearColor = false;
  bool hasClearDepth = false;
  bool antiAlias = false;
  std::string name;         // the parameter's name
  std::string description;  // what the mapping dialog shows for the target
  std::vector<DefaultEffectRule> rules;
};
