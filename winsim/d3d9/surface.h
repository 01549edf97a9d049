// IDirect3DSurface9: a render target, depth-stencil or plain surface, a level of a texture, or one
// of the device's implicit surfaces, with real pixel memory.
#pragma once

#include <vector>

#include "d3d9/device_child.h"
#include "d3d9/image.h"

namespace winsim::d3d9 {

class Surface final : public Resource<IDirect3DSurface9> {
 public:
  struct Setup {
    D3DSURFACE_DESC desc{};
    bool lockable = true;
    com::Lifetime lifetime = com::Lifetime::Own;
    com::ObjectBase* container = nullptr;  // the texture of a level
    IUnknown* containerInterface = nullptr;  // what GetContainer answers; the device when null
    std::string name;
  };
  Surface(Device* device, const Setup& setup);
  ~Surface() override;

  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;
  HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override;
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override;

  const D3DSURFACE_DESC& Desc() const { return desc_; }
  Image& Pixels() { return image_; }
  const Image& Pixels() const { return image_; }
  bool IsRenderTarget() const { return desc_.Usage & D3DUSAGE_RENDERTARGET; }
  bool IsDepthStencil() const { return desc_.Usage & D3DUSAGE_DEPTHSTENCIL; }
  bool IsLocked() const { return locked_; }
  // A standalone surface without usage: what CreateOffscreenPlainSurface makes.
  bool IsPlain() const { return desc_.Usage == 0 && !containerInterface_; }
  void SetLockable(bool lockable) { lockable_ = lockable; }

 protected:
  const char* InterfaceName() const override { return "IDirect3DSurface9"; }
  std::string Details() const override;

 private:
  D3DSURFACE_DESC desc_;
  Image image_;
  bool lockable_;
  IUnknown* containerInterface_;
  bool locked_ = false;
  // Depth formats are stored as floats; a lock hands out their bytes through this copy.
  std::vector<uint8_t> depthStaging_;
  RECT lockedRect_{};
  bool lockedReadOnly_ = false;
};

// The winsim surface behind an interface pointer, or null for foreign objects.
Surface* AsSurface(IDirect3DSurface9* surface);
// The surface's trace name, "null" for none.
std::string SurfaceName(IDirect3DSurface9* surface);

}  // namespace winsim::d3d9
