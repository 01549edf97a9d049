// Cube textures: six faces of surface chains.
#include "d3d9/device.h"
#include "d3d9/texture.h"

namespace winsim::d3d9 {
namespace {
// In the order of the D3DCUBEMAP_FACES values, so a face value indexes this table directly. It is
// used only to name the face surfaces.
const char* const kFaceNames[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
}

// The surfaces are stored face-major: all levels of +X, then all levels of -X, and so on. Face f
// at level l sits at index f*levels+l. Each surface is square, with `setup.width` halved per level
// for both sides. Container lifetime sends every reference and binding on a face to this cube. For
// example, with 3 levels, -X level 2 sits at index 1*3+2=5 and is named Name()+"/-X/2".
CubeTexture::CubeTexture(Device* device, const TextureSetup& setup)
    : BaseTexture(device, D3DRTYPE_CUBETEXTURE, setup.pool, setup.usage, setup.format, setup.levels, setup.name) {
  for (UINT face = 0; face < 6; ++face) {
    for (UINT level = 0; level < setup.levels; ++level) {
      Surface::Setup s;
      s.desc = {setup.format, D3DRTYPE_SURFACE, setup.usage, setup.pool, D3DMULTISAMPLE_NONE, 0,
                LevelSize(setup.width, level), LevelSize(setup.width, level)};
      s.lockable = LockableTexture(setup.pool, setup.usage);
      s.lifetime = com::Lifetime::Container;
      s.container = this;
      s.containerInterface = static_cast<IDirect3DCubeTexture9*>(this);
      s.name = Name() + "/" + kFaceNames[face] + "/" + std::to_string(level);
      surfaces_.push_back(std::make_unique<Surface>(device, s));
    }
  }
}

CubeTexture::~CubeTexture() = default;

// Out-of-range faces or levels give null, which each caller turns into D3DERR_INVALIDCALL. The
// index works only while Levels() is the per-face count used in the constructor.
Surface* CubeTexture::Face(UINT face, UINT level) {
  if (face >= 6 || level >= Levels()) return nullptr;
  return surfaces_[face * Levels() + level].get();
}

// The level count is derived from the surfaces: 18 surfaces give 6 faces of 3 levels. The first
// surface is +X at level 0, the largest.
std::string CubeTexture::Details() const {
  const D3DSURFACE_DESC& desc = surfaces_[0]->Desc();
  return Name() + " " + std::to_string(desc.Width) + " " + FormatName(desc.Format) + " " + PoolName(desc.Pool) +
         " levels=" + std::to_string(surfaces_.size() / 6);
}

// Every face has the same size at a given level, so face 0 answers for the whole cube.
HRESULT STDMETHODCALLTYPE CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (HRESULT hr = Fault("IDirect3DCubeTexture9::GetLevelDesc")) return hr;
  Surface* surface = Face(0, level);
  if (!desc || !surface) return D3DERR_INVALIDCALL;
  *desc = surface->Desc();
  return D3D_OK;
}

// The AddRef goes to the cube (Container lifetime), so a face the caller holds keeps the whole
// cube alive until it is released.
HRESULT STDMETHODCALLTYPE CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                                         IDirect3DSurface9** surface) {
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DCubeTexture9::GetCubeMapSurface")) return hr;
  Surface* found = Face(UINT(face), level);
  if (!surface || !found) return D3DERR_INVALIDCALL;
  *surface = found;
  found->AddRef();
  return D3D_OK;
}

// The rect is zeroed before the fault check, so a failed call leaves no stale pointer; the lock
// itself is the face surface's own.
HRESULT STDMETHODCALLTYPE CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                                                const RECT* rect, DWORD flags) {
  if (locked) *locked = D3DLOCKED_RECT{};
  if (HRESULT hr = Fault("IDirect3DCubeTexture9::LockRect")) return hr;
  Surface* surface = Face(UINT(face), level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->LockRect(locked, rect, flags);
}

HRESULT STDMETHODCALLTYPE CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  if (HRESULT hr = Fault("IDirect3DCubeTexture9::UnlockRect")) return hr;
  Surface* surface = Face(UINT(face), level);
  if (!surface) return D3DERR_INVALIDCALL;
  return surface->UnlockRect();
}

// Only the face is checked; the rectangle is ignored and nothing is recorded.
HRESULT STDMETHODCALLTYPE CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT*) {
  return UINT(face) < 6 ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace winsim::d3d9
