// Saving and restoring render targets.
#include "scene/RenderTargetSet.h"

void RenderTargetSet::Save(IDirect3DDevice9* device, DWORD mask) {
  // Releasing first drops surfaces that an earlier Save kept in slots this mask leaves out.
  Release();
  mask_ = mask;
  for (int i = 0; i < 4; ++i) {
    // The ComPtr takes the reference that GetRenderTarget adds.
    if (mask & ColorBit(i)) device->GetRenderTarget(static_cast<DWORD>(i), colors_[i].ReleaseAndGetAddressOf());
  }
  if (mask & kDepthBit) device->GetDepthStencilSurface(depth_.ReleaseAndGetAddressOf());
  device->GetViewport(&viewport_);
}

void RenderTargetSet::Restore(IDirect3DDevice9* device) const {
  // An empty mask skips the viewport too, even though Save always read it.
  if (mask_ == 0) return;
  for (int i = 0; i < 4; ++i) {
    if (mask_ & ColorBit(i)) device->SetRenderTarget(static_cast<DWORD>(i), colors_[i].Get());
  }
  if (mask_ & kDepthBit) device->SetDepthStencilSurface(depth_.Get());
  device->SetViewport(&viewport_);
}

void RenderTargetSet::Release() {
  // Release clears the mask, so a later Restore does nothing and RunPostEffects sees nothing to
  // resolve.
  mask_ = 0;
  for (ComPtr<IDirect3DSurface9>& color : colors_) color.Reset();
  depth_.Reset();
}
