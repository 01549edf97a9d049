// What every effect shares: the pool through which effects share their shared parameters, and a
// small spare target, into which a script draws when its colour target 0 names no texture and
// through which a probe finds the device. The frame creates them with the device and releases
// them with it.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

struct SharedEffectResources {
  ComPtr<ID3DXEffectPool> effectPool;
  ComPtr<IDirect3DSurface9> auxRenderTarget;  // 16 x 16
};

SharedEffectResources& SharedResources();

// Creates the auxiliary target on `device`; the previous one is released first.
HRESULT CreateAuxRenderTarget(IDirect3DDevice9* device);
