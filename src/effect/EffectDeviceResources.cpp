// Releasing and restoring an effect's default-pool resources around a device reset.
#include "effect/EffectDeviceResources.h"

#include "effect/DXEffectCache.h"
#include "texture/TextureParameter.h"

void ReleaseEffectDeviceResources(EffectData& e) {
  // The cache table is emptied on device loss; the compilation dies with its last user.
  e.cache.reset();
  for (auto& [handle, entry] : e.parameters) {
    if (entry.animatedTexture) {
      if (e.effect) e.effect->SetTexture(handle, nullptr);
      entry.animatedTexture->OnDeviceLost();
    }
    ReleaseTextureParameter(e, entry);
  }
  if (e.effect) e.effect->OnLostDevice();
}

HRESULT RestoreEffectDeviceResources(EffectData& e) {
  HRESULT result = e.effect ? e.effect->OnResetDevice() : S_OK;
  for (auto& [handle, entry] : e.parameters) {
    if (entry.animatedTexture) {
      if (const HRESULT hr = entry.animatedTexture->OnDeviceReset(); hr != S_OK) result = hr;
    }
    // A target that cannot be made again stays null; the others are still restored.
    if (const HRESULT hr = RestoreTextureParameter(e, entry); hr != S_OK) result = hr;
  }
  return result;
}
