// The process-wide index of file textures by file version, size and levels. It holds weak
// references only: a texture dies with its last user, and a dead entry stays until replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "platform/api.h"

class DXTextureCache;

// The format is not part of the key: file textures always take the file's format.
struct TextureCacheKey {
  D3DXPARAMETER_TYPE type = D3DXPT_TEXTURE;
  uint64_t fileTime = 0;  // the file's last write, 0 when it could not be read
  std::string path;       // compared exactly
  int width = -1;
  int height = -1;
  int depth = -1;
  int levels = -1;

  friend bool operator<(const TextureCacheKey& a, const TextureCacheKey& b) {
    return std::tie(a.type, a.fileTime, a.path, a.width, a.height, a.depth, a.levels) <
           std::tie(b.type, b.fileTime, b.path, b.width, b.height, b.depth, b.levels);
  }
};

// The live cache of `key`, or null.
std::shared_ptr<DXTextureCache> FindCachedTexture(const TextureCacheKey& key);
// Points the key's entry at `cache` (replacing an expired one).
void StoreCachedTexture(const TextureCacheKey& key, const std::shared_ptr<DXTextureCache>& cache);
// Forgets every entry (device loss, "Reload All"); live textures stay with their users.
void ClearTextureCacheIndex();
size_t TextureCacheIndexSize();
