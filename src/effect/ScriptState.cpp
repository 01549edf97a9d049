// Capturing the device's targets and viewport when a technique run starts.
#include "effect/ScriptState.h"

ScriptState::ScriptState(IDirect3DDevice9* device) : device_(device) { CaptureNow(); }

void ScriptState::CaptureNow() {
  captured_ = true;
  if (!device_) return;
  // A device with fewer targets answers an error and a null surface: nothing to put back there.
  for (DWORD i = 0; i < savedColorTargets.size(); ++i)
    device_->GetRenderTarget(i, savedColorTargets[i].ReleaseAndGetAddressOf());
  device_->GetDepthStencilSurface(savedDepthStencil.ReleaseAndGetAddressOf());
  device_->GetViewport(&savedViewport);
  currentViewport = savedViewport;
}
