// The registry of live EffectData objects and the reload-all operation over it.
#include "effect/EffectRegistry.h"

#include <algorithm>
#include <vector>

#include "effect/EffectCacheTable.h"
#include "effect/EffectData.h"

namespace {

std::vector<EffectData*>& Live() {
  static std::vector<EffectData*> live;
  return live;
}

}  // namespace

void RegisterEffectData(EffectData* effect) { Live().push_back(effect); }

void UnregisterEffectData(EffectData* effect) {
  auto& live = Live();
  // Recently created effects are destroyed first most of the time (probes, replacements).
  auto it = std::find(live.rbegin(), live.rend(), effect);
  if (it != live.rend()) live.erase(std::next(it).base());
}

size_t LiveEffectDataCount() { return Live().size(); }

void ReloadAllEffects() {
  for (EffectData* effect : Live()) {
    effect->unloadRequested = true;
    effect->loadAttempted = false;
  }
  ClearEffectCacheTable();
}
