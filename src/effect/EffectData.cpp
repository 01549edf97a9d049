// Construction and destruction of an EffectData.
#include "effect/EffectData.h"

#include <utility>

#include "effect/DXEffectCache.h"
#include "effect/EffectLoading.h"
#include "effect/EffectRegistry.h"

EffectData::EffectData(IDirect3DDevice9* device, std::string path, bool probeOnly)
    : device(device), probeOnly(probeOnly), path(std::move(path)) {
  // Registered here and unregistered in the destructor only after UnloadEffect, so the effect
  // stays registered while it unloads.
  RegisterEffectData(this);
}

EffectData::~EffectData() {
  UnloadEffect(*this);
  UnregisterEffectData(this);
}
