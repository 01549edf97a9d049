// The table of compiled effect files, by file version (write time and path). It holds weak
// references only: a compilation lives as long as some EffectData uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DXEffectCache;

struct EffectCacheKey {
  uint64_t writeTime = 0;
  std::string path;  // compared byte-wise, case-sensitive

  friend bool operator<(const EffectCacheKey& a, const EffectCacheKey& b) {
    if (a.writeTime != b.writeTime) return a.writeTime < b.writeTime;
    return a.path < b.path;
  }
};

// The live compilation for `key`, or null (absent, or its last user is gone).
std::shared_ptr<DXEffectCache> FindCachedEffect(const EffectCacheKey& key);
// Records `cache` under `key`, replacing whatever entry was there.
void StoreCachedEffect(const EffectCacheKey& key, const std::shared_ptr<DXEffectCache>& cache);
// Forgets every entry (device loss, "Reload All"); live compilations stay with their users.
void ClearEffectCacheTable();
size_t EffectCacheTableSize();
