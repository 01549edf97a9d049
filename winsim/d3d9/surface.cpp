// Surfaces: description, locking and the container they belong to.
#include "d3d9/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/device.h"

namespace winsim::d3d9 {
namespace {

// The rectangle must be non-empty and lie within the surface, with right and bottom exclusive. On
// a 4x4 surface, {0,0,4,4} passes, while {0,0,5,4} and any rectangle with left equal to right
// fail.
bool RectInside(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= width &&
         UINT(r.bottom) <= height;
}

}  // namespace

Surface::Surface(Device* device, const Setup& setup)
    : Resource(device, setup.lifetime, setup.container, D3DRTYPE_SURFACE, setup.desc.Pool, setup.name),
      desc_(setup.desc),
      image_(setup.desc.Format, setup.desc.Width, setup.desc.Height),
      lockable_(setup.lockable),
      containerInterface_(setup.containerInterface) {}

Surface::~Surface() = default;

std::string Surface::Details() const {
  return Name() + " " + std::to_string(desc_.Width) + "x" + std::to_string(desc_.Height) + " " +
         FormatName(desc_.Format) + " " + PoolName(desc_.Pool);
}

// The output is nulled first, so a failed query leaves null. A texture level answers with its
// texture; every other surface answers with the device.
HRESULT STDMETHODCALLTYPE Surface::GetContainer(REFIID riid, void** container) {
  if (!container) return D3DERR_INVALIDCALL;
  *container = nullptr;
  IUnknown* owner = containerInterface_ ? containerInterface_ : DeviceUnknown(OwnerDevice());
  return owner->QueryInterface(riid, container);
}

HRESULT STDMETHODCALLTYPE Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // The output is cleared before any check, so every failure hands back a null pointer and a pitch
  // of 0. Only one lock at a time is allowed.
  if (locked) *locked = D3DLOCKED_RECT{};
  if (HRESULT hr = Fault("IDirect3DSurface9::LockRect")) return hr;
  if (!locked || locked_ || !lockable_) return D3DERR_INVALIDCALL;
  const FormatInfo& info = image_.Info();
  RECT area = rect ? *rect : RECT{0, 0, LONG(desc_.Width), LONG(desc_.Height)};
  if (!RectInside(area, desc_.Width, desc_.Height)) return D3DERR_INVALIDCALL;
  // Compressed formats are stored in 4x4 blocks, so the lock must start on a block corner; OR-ing
  // left and top catches either one being off by a multiple of 4.
  if (info.kind == FormatKind::Compressed && ((area.left | area.top) & 3)) return D3DERR_INVALIDCALL;

  // The whole surface is converted into the staging copy, not just the locked area; the returned
  // pointer is then offset to the area's corner.
  if (image_.IsDepth()) {
    // Only the lockable depth formats get here (the surface was made lockable for them).
    const UINT bytes = info.bytes;
    const UINT pitch = desc_.Width * bytes;
    depthStaging_.assign(size_t(pitch) * desc_.Height, 0);
    for (UINT y = 0; y < desc_.Height; ++y) {
      for (UINT x = 0; x < desc_.Width; ++x) {
        const float depth = image_.Depth()[size_t(y) * desc_.Width + x];
        uint8_t* out = depthStaging_.data() + size_t(y) * pitch + size_t(x) * bytes;
        if (desc_.Format == D3DFMT_D16_LOCKABLE) {
          // Depth is clamped to 0 to 1 and scaled, so 0.5 becomes lround(32767.5), which is 32768.
          const uint16_t value = uint16_t(std::lround(std::clamp(depth, 0.0f, 1.0f) * 65535.0f));
          std::memcpy(out, &value, 2);
        } else {
          std::memcpy(out, &depth, 4);
        }
      }
    }
    locked->Pitch = INT(pitch);
    locked->pBits = depthStaging_.data() + size_t(area.top) * pitch + size_t(area.left) * bytes;
  } else {
    // For compressed formats, rows and columns count blocks, and info.bytes is the size of a
    // block. A left edge of 8 is block 2, which sits 2 × bytes into the row.
    const UINT row = info.kind == FormatKind::Compressed ? UINT(area.top) / 4 : UINT(area.top);
    const UINT column = info.kind == FormatKind::Compressed ? UINT(area.left) / 4 * info.bytes : UINT(area.left) * info.bytes;
    locked->Pitch = INT(image_.Pitch());
    locked->pBits = image_.Bytes() + size_t(row) * image_.Pitch() + column;
  }
  locked_ = true;
  lockedRect_ = area;
  // A read-only lock records this so that UnlockRect skips writing the staging copy back.
  lockedReadOnly_ = flags & D3DLOCK_READONLY;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Surface::UnlockRect() {
  if (HRESULT hr = Fault("IDirect3DSurface9::UnlockRect")) return hr;
  if (!locked_) return D3DERR_INVALIDCALL;
  // The whole staging copy is converted back. A 16-bit value is divided by 65535, so the 32768
  // written for 0.5 returns as about 0.500008.
  if (image_.IsDepth() && !lockedReadOnly_) {
    const UINT bytes = image_.Info().bytes;
    const UINT pitch = desc_.Width * bytes;
    for (UINT y = 0; y < desc_.Height; ++y) {
      for (UINT x = 0; x < desc_.Width; ++x) {
        const uint8_t* in = depthStaging_.data() + size_t(y) * pitch + size_t(x) * bytes;
        float depth;
        if (desc_.Format == D3DFMT_D16_LOCKABLE) {
          uint16_t value;
          std::memcpy(&value, in, 2);
          depth = value / 65535.0f;
        } else {
          std::memcpy(&depth, in, 4);
        }
        image_.Depth()[size_t(y) * desc_.Width + x] = depth;
      }
    }
  }
  // The staging copy is freed on every unlock, whether or not it was written back.
  depthStaging_.clear();
  locked_ = false;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Surface::GetDC(HDC* dc) {
  if (dc) *dc = nullptr;
  return D3DERR_INVALIDCALL;  // GDI drawing on surfaces is not part of winsim
}

HRESULT STDMETHODCALLTYPE Surface::ReleaseDC(HDC) { return D3DERR_INVALIDCALL; }

// dynamic_cast returns null for an object that is not a winsim Surface.
Surface* AsSurface(IDirect3DSurface9* surface) { return surface ? dynamic_cast<Surface*>(surface) : nullptr; }

std::string SurfaceName(IDirect3DSurface9* surface) {
  if (!surface) return "null";
  Surface* s = AsSurface(surface);
  return s ? s->Name() : "foreign";
}

}  // namespace winsim::d3d9
