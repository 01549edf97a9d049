// The weak index of shared file textures.
#include "texture/TextureCacheIndex.h"

#include <map>

#include "texture/DXTextureCache.h"

namespace {

std::map<TextureCacheKey, std::weak_ptr<DXTextureCache>>& Entries() {
  static std::map<TextureCacheKey, std::weak_ptr<DXTextureCache>> entries;
  return entries;
}

}  // namespace

std::shared_ptr<DXTextureCache> FindCachedTexture(const TextureCacheKey& key) {
  const auto& entries = Entries();
  const auto it = entries.find(key);
  // An expired entry gives null from lock() and stays in the map until it is stored over or
  // cleared.
  return it == entries.end() ? nullptr : it->second.lock();
}

void StoreCachedTexture(const TextureCacheKey& key, const std::shared_ptr<DXTextureCache>& cache) {
  // Only a weak reference is kept, so storing does not extend the texture's life. It overwrites a
  // live entry too.
  Entries()[key] = cache;
}

void ClearTextureCacheIndex() { Entries().clear(); }

size_t TextureCacheIndexSize() { return Entries().size(); }
