// A saved set of render targets: the colour targets and depth-stencil surface named by a mask
// (bit 0 depth-stencil, bit i + 1 colour target i) and the viewport, to be bound again later.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

class RenderTargetSet {
 public:
  static constexpr DWORD kDepthBit = 1;
  static constexpr DWORD ColorBit(int index) { return 1u << (index + 1); }

  // Releases what the set held, then reads the masked targets and always the viewport.
  void Save(IDirect3DDevice9* device, DWORD mask);
  // Binds the saved targets and viewport again; nothing for an empty mask.
  void Restore(IDirect3DDevice9* device) const;
  void Release();

  DWORD Mask() const { return mask_; }
  IDirect3DSurface9* Color(int index) const { return colors_[index].Get(); }
  IDirect3DSurface9* Depth() const { return depth_.Get(); }
  const D3DVIEWPORT9& Viewport() const { return viewport_; }

  // What RunPreEffects puts in place of a saved surface.
  void SetColor(int index, IDirect3DSurface9* surface) { colors_[index] = ComPtr<IDirect3DSurface9>(surface); }
  void SetDepth(IDirect3DSurface9* surface) { depth_ = ComPtr<IDirect3DSurface9>(surface); }

 private:
  DWORD mask_ = 0;
  ComPtr<IDirect3DSurface9> colors_[4];
  ComPtr<IDirect3DSurface9> depth_;
  D3DVIEWPORT9 viewport_{};
};
