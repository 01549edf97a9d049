// 2D textures: a chain of surfaces that count their references through the texture.
#include "d3d9/texture.h"

#include "d3d9/device.h"

namespace winsim::d3d9 {

// Counts how often the largest of the three dimensions can be halved before it reaches 1, then
// adds one for the top level. For 256x64 that is 256,128,...,1, so 9 levels. For 5x3 it is 5,2,1,
// so 3 levels. If every dimension is 0 or 1, the result is 1.
UINT FullChainLevels(UINT width, UINT height, UINT depth) {
  UINT size = std::max(width, std::max(height, depth));
  UINT levels = 1;
  while (size > 1) size >>= 1, ++levels;
  return levels;
}

Texture::Texture(Device* device, const TextureSetup& setup)
    : BaseTexture(device, D3DRTYPE_TEXTURE, setup.pool, setup.usage, setup.format, setup.levels, setup.name) {
  // Builds one surface per level, each sized by LevelSize. For a 256x64 texture, level 7 is 2x1,
  // because 64>>7 is 0 and is raised to 1.
  for (UINT level = 0; level < setup.levels; ++level) {
    Surface::Setup s;
    s.desc = {setup.format, D3DRTYPE_SURFACE, setup.usage, setup.pool, D3DMULTISAMPLE_NONE, 0,
              LevelSize(setup.width, level), LevelSize(setup.height, level)};
    // Every level gets the same lockability, fixed here from the texture's pool and usage.
    s.lockable = LockableTexture(setup.pool, setup.usage);
    s.lifetime = com::Lifetime::Container;
    s.container = this;
    s.containerInterface = static_cast<IDirect3DTexture9*>(this);
    s.name = Name() + "/" + std::to_string(level);
    // The texture owns its surfaces through unique_ptr, so they are destroyed with it; the vector
    // index is the level.
    levels_.push_back(std::make_unique<Surface>(device, s));
  }
}

Texture::~Texture() = default;

std::string Texture::Details() const {
  // The size shown is that of level 0, the largest. Reading levels_[0] requires at least one
  // level.
  const D3DSURFACE_DESC& desc = levels_[0]->Desc();
  return Name() + " " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height) + " " +
         FormatName(desc.Format) + " " + PoolName(desc.Pool) + " levels=" + std::to_string(levels_.size());
}

HRESULT STDMETHODCALLTYPE Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  // A nonzero result from Fault is returned before the arguments are checked, so an injected fault
  // wins even over an invalid call.
  if (HRESULT hr = Fault("IDirect3DTexture9::GetLevelDesc")) return hr;
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *desc = levels_[level]->Desc();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  // The out pointer is cleared before any check, so every failure path leaves it null.
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DTexture9::GetSurfaceLevel")) return hr;
  // The surface handed out gets an AddRef, which the caller must balance with Release.
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *surface = levels_[level].get();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (locked) *locked = D3DLOCKED_RECT{};
  if (HRESULT hr = Fault("IDirect3DTexture9::LockRect")) return hr;
  // Only the level is checked here; the other arguments are left to the surface's own LockRect.
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT STDMETHODCALLTYPE Texture::UnlockRect(UINT level) {
  if (HRESULT hr = Fault("IDirect3DTexture9::UnlockRect")) return hr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

// Accepts any rectangle, including null, and records nothing.
HRESULT STDMETHODCALLTYPE Texture::AddDirtyRect(const RECT*) { return D3D_OK; }

std::string TextureTraceText(IUnknown* object) {
  if (!object) return "null";
  // The three texture classes are distinct final types, so at most one cast succeeds. Any other
  // COM object gives "foreign".
  if (const auto* texture = dynamic_cast<const Texture*>(object)) return texture->TraceText();
  if (const auto* cube = dynamic_cast<const CubeTexture*>(object)) return cube->TraceText();
  if (const auto* volume = dynamic_cast<const VolumeTexture*>(object)) return volume->TraceText();
  return "foreign";
}

}  // namespace winsim::d3d9
