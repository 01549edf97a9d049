// Capturing the device's targets and viewport when a technique run starts.
#include "effect/ScriptState.h"

ScriptState::ScriptState(IDirect3DDevice9* device) {
  if (!device) return;
  // A device with fewer targets answers an error and a null surface: nothing to put back there.
  for (DWORD i = 0; i < savedColorTargets.size(); ++i)
    device->GetRenderTarget(i, savedColorTargets[i].ReleaseAndGetAddressOf());
  device->GetDepthStencilSurface(savedDepthStencil.ReleaseAndGetAddressOf());
  device->GetViewport(&savedViewport);
  currentViewport = savedViewport;
}
