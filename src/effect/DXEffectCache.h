// The first compilation of one effect file version, shared by every EffectData cloned from it
// and kept alive by them; the cache table only observes it.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

class DXEffectCache {
 public:
  // Takes its own reference to `effect`.
  explicit DXEffectCache(ID3DXEffect* effect) : effect_(effect) {}
  DXEffectCache(const DXEffectCache&) = delete;
  DXEffectCache& operator=(const DXEffectCache&) = delete;

  ID3DXEffect* Effect() const { return effect_.Get(); }

 private:
  ComPtr<ID3DXEffect> effect_;
};
