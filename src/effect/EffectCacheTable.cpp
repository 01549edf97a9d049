// The global effect cache table: key -> weak reference.
#include "effect/EffectCacheTable.h"

#include <map>

#include "effect/DXEffectCache.h"

namespace {

std::map<EffectCacheKey, std::weak_ptr<DXEffectCache>>& Table() {
  static std::map<EffectCacheKey, std::weak_ptr<DXEffectCache>> table;
  return table;
}

}  // namespace

std::shared_ptr<DXEffectCache> FindCachedEffect(const EffectCacheKey& key) {
  auto& table = Table();
  auto it = table.find(key);
  // An expired weak reference gives null from lock, so an entry whose last user is gone reads as
  // absent, but the entry stays in the table.
  return it == table.end() ? nullptr : it->second.lock();
}

void StoreCachedEffect(const EffectCacheKey& key, const std::shared_ptr<DXEffectCache>& cache) {
  Table()[key] = cache;
}

void ClearEffectCacheTable() { Table().clear(); }

// Counts expired entries too, because lookups do not erase them.
size_t EffectCacheTableSize() { return Table().size(); }
