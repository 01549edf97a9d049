// The record behind one texture-like effect parameter (render target, depth-stencil target,
// plain or offscreen texture): what its annotations asked for and the resources made from it.
#pragma once

#include <memory>
#include <string>

#include "platform/ComPtr.h"
#include "platform/api.h"

class DXTextureCache;

struct TextureData {
  TextureData() = default;
  // A depth-stencil placeholder leaves the depth-stencil map with its record.
  ~TextureData();
  TextureData(const TextureData&) = delete;
  TextureData& operator=(const TextureData&) = delete;

  // Releases the texture and surface (and the cache share); the map entry of a depth-stencil
  // placeholder goes first.
  void ReleaseResources();

  ComPtr<IDirect3DBaseTexture9> texture;  // what the effect holds; a 1x1 placeholder for depth-stencil targets
  ComPtr<IDirect3DSurface9> surface;      // level 0 of a 2D colour target, or the depth-stencil surface
  std::shared_ptr<DXTextureCache> cacheRef;  // file textures: the shared texture's owner
  D3DXPARAMETER_TYPE type = D3DXPT_TEXTURE;
  std::string resourcePath;  // full path of ResourceName, "" when none
  float ratioX = 1.0f;
  float ratioY = 1.0f;
  int width = -1;  // -1: no size given (D3DX_DEFAULT)
  int height = -1;
  int depth = -1;
  bool viewportRelative = false;  // the size is the viewport's times the ratios at each creation
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  int levels = -1;               // -1: D3DX_DEFAULT
  std::string function;          // texture-shader entry point, "" when none
  std::string target;            // texture-shader profile
  bool depthStencil = false;     // the texture is a placeholder in the depth-stencil map
};
