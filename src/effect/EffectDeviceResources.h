// Device loss and reset of one effect: what it holds in the default pool is released before
// the device resets and created again after.
#pragma once

#include "effect/EffectData.h"

// Drops the effect's share of its compilation, lets go of its animated textures' frames and of
// its render and depth-stencil targets, then calls the effect's OnLostDevice.
void ReleaseEffectDeviceResources(EffectData& e);
// The effect's OnResetDevice, then each animated texture's reset and each target's recreation;
// the last failure, else 0.
HRESULT RestoreEffectDeviceResources(EffectData& e);
