// D3DXFilterTexture: the levels below a source level filtered from it, on every face.
#include "com/fault.h"
#include "d3dx9/texture_fill.h"

// Each face is walked from sourceLevel down. The source level is read into `above`, and each lower
// level is resampled from `above` at its own size, written, and then becomes the next `above`.
// Each level is therefore filtered from the level just above it, not from the source level.
extern "C" HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 texture, const PALETTEENTRY*, UINT sourceLevel,
                                            DWORD filter) {
  using namespace winsim::d3dx9;
  if (HRESULT hr = winsim::Fault("D3DXFilterTexture")) return hr;
  if (!texture || !ValidFilter(filter)) return D3DERR_INVALIDCALL;
  // Defaults: a box filter, and level 0 as the source.
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  if (sourceLevel == D3DX_DEFAULT) sourceLevel = 0;
  const UINT levels = texture->GetLevelCount();
  // sourceLevel must name an existing level. With one level only 0 passes; the loop then reads it
  // and writes nothing.
  if (sourceLevel >= levels) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = texture->GetType();
  const UINT faces = type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  for (UINT face = 0; face < faces; ++face) {
    PixelBox above, below;
    for (UINT level = sourceLevel; level < levels; ++level) {
      bool ok;
      if (type == D3DRTYPE_VOLUMETEXTURE) {
        IDirect3DVolume9* found = nullptr;
        // This adds a reference, which is released once the level has been read or written.
        if (FAILED(static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level, &found))) return D3DERR_INVALIDCALL;
        auto* volume = static_cast<winsim::d3d9::Volume*>(found);
        D3DVOLUME_DESC desc{};
        volume->GetDesc(&desc);
        // Only levels below the source are resampled, each to its own described size, before being
        // written.
        if (level > sourceLevel) Resample(above, desc.Width, desc.Height, desc.Depth, filter, &below);
        ok = level == sourceLevel ? ReadLevel(volume, &above) : WriteLevel(volume, below);
        found->Release();
      } else {
        winsim::d3d9::Surface* surface =
            type == D3DRTYPE_CUBETEXTURE
                ? static_cast<winsim::d3d9::CubeTexture*>(static_cast<IDirect3DCubeTexture9*>(texture))->Face(face, level)
                : static_cast<winsim::d3d9::Texture*>(static_cast<IDirect3DTexture9*>(texture))->Level(level);
        if (!surface) return D3DERR_INVALIDCALL;
        if (level > sourceLevel) Resample(above, surface->Desc().Width, surface->Desc().Height, 1, filter, &below);
        ok = level == sourceLevel ? ReadLevel(surface, &above) : WriteLevel(surface, below);
      }
      if (!ok) return D3DERR_NOTAVAILABLE;
      // The level just written becomes the source for the next one.
      if (level > sourceLevel) above = std::move(below);
    }
  }
  return D3D_OK;
}
