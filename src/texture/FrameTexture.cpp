// Frame textures through D3DXCreateTexture, checked against the frame they must hold: GDI+
// writes the frame's rows with the texture's pitch, so a smaller level would be written past.
#include "texture/FrameTexture.h"

#include <utility>

HRESULT CreateFrameTexture(IDirect3DDevice9* device, UINT width, UINT height, DWORD usage, D3DPOOL pool,
                           ComPtr<IDirect3DTexture9>& texture) {
  texture.Reset();
  ComPtr<IDirect3DTexture9> created;
  const HRESULT hr =
      D3DXCreateTexture(device, width, height, 1, usage, D3DFMT_A8R8G8B8, pool, created.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  D3DSURFACE_DESC desc{};
  if (!created || FAILED(created->GetLevelDesc(0, &desc)) || desc.Width < width || desc.Height < height ||
      desc.Format != D3DFMT_A8R8G8B8)
    return D3DERR_INVALIDCALL;
  texture = std::move(created);
  return D3D_OK;
}
