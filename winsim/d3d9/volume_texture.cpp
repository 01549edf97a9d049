// Volume textures and their volumes: byte storage per level, locked by box.
#include "d3d9/device.h"
#include "d3d9/texture.h"

namespace winsim::d3d9 {

// Volumes count references through their texture (Lifetime::Container) and start zero-filled.
Volume::Volume(Device* device, VolumeTexture* texture, const D3DVOLUME_DESC& desc, std::string name)
    : com::ComObject<IDirect3DVolume9>(com::Lifetime::Container, DeviceUnknown(device), texture),
      DeviceChild(device, std::move(name)),
      texture_(texture),
      desc_(desc) {
  // Relies on FindFormat knowing desc.Format. The pitches come from the format table, and storage
  // holds one slice per unit of depth.
  const FormatInfo* info = FindFormat(desc.Format);
  rowPitch_ = RowPitch(*info, desc.Width);
  slicePitch_ = rowPitch_ * RowCount(*info, desc.Height);
  bytes_.assign(size_t(slicePitch_) * desc.Depth, 0);
}

// The pointer is checked before it is cleared, so a null argument returns before anything is
// written.
HRESULT STDMETHODCALLTYPE Volume::GetContainer(REFIID riid, void** container) {
  if (!container) return D3DERR_INVALIDCALL;
  *container = nullptr;
  // The texture's QueryInterface decides which interface riid yields and whether the call
  // succeeds.
  return static_cast<IDirect3DVolumeTexture9*>(texture_)->QueryInterface(riid, container);
}

// Unlike the lock calls, this has no fault check.
HRESULT STDMETHODCALLTYPE Volume::GetDesc(D3DVOLUME_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// Flags are ignored, and a null box means the whole volume.
HRESULT STDMETHODCALLTYPE Volume::LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD) {
  if (locked) *locked = D3DLOCKED_BOX{};
  if (HRESULT hr = Fault("IDirect3DVolume9::LockBox")) return hr;
  // Fails for a second lock before UnlockBox, and for a volume whose texture's pool and usage make
  // it unlockable.
  if (!locked || locked_ || !lockable) return D3DERR_INVALIDCALL;
  D3DBOX area = box ? *box : D3DBOX{0, 0, desc_.Width, desc_.Height, 0, desc_.Depth};
  // The box is half-open: it must be non-empty on each axis and end within the level.
  if (area.Left >= area.Right || area.Top >= area.Bottom || area.Front >= area.Back || area.Right > desc_.Width ||
      area.Bottom > desc_.Height || area.Back > desc_.Depth)
    return D3DERR_INVALIDCALL;
  const UINT pixelBytes = FindFormat(desc_.Format)->bytes;
  // The pitches are those of the whole level, not of the box.
  locked->RowPitch = INT(rowPitch_);
  locked->SlicePitch = INT(slicePitch_);
  // pBits points at the box's first texel. With rowPitch 64, slicePitch 512 and 4-byte pixels, a
  // box starting at Left 2, Top 1, Front 3 begins 3*512+1*64+2*4 = 1608 bytes in.
  locked->pBits = bytes_.data() + size_t(area.Front) * slicePitch_ + size_t(area.Top) * rowPitch_ +
                  size_t(area.Left) * pixelBytes;
  locked_ = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Volume::UnlockBox() {
  if (HRESULT hr = Fault("IDirect3DVolume9::UnlockBox")) return hr;
  // Unlocking a volume that is not locked fails.
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  return D3D_OK;
}

VolumeTexture::VolumeTexture(Device* device, const TextureSetup& setup)
    : BaseTexture(device, D3DRTYPE_VOLUMETEXTURE, setup.pool, setup.usage, setup.format, setup.levels, setup.name),
      width_(setup.width),
      height_(setup.height),
      depth_(setup.depth) {
  for (UINT level = 0; level < setup.levels; ++level) {
    // Each dimension is reduced separately: a 32x8x2 texture has a level 2 of 8x2x1.
    D3DVOLUME_DESC desc{setup.format, D3DRTYPE_VOLUME, setup.usage, setup.pool, LevelSize(setup.width, level),
                        LevelSize(setup.height, level), LevelSize(setup.depth, level)};
    auto volume = std::make_unique<Volume>(device, this, desc, Name() + "/" + std::to_string(level));
    volume->lockable = LockableTexture(setup.pool, setup.usage);
    levels_.push_back(std::move(volume));
  }
}

VolumeTexture::~VolumeTexture() = default;

// Shows the top-level WxHxD from the stored dimensions, not from a level.
std::string VolumeTexture::Details() const {
  return Name() + " " + std::to_string(width_) + "x" + std::to_string(height_) + "x" + std::to_string(depth_) + " " +
         FormatName(Format()) + " " + PoolName(Pool()) + " levels=" + std::to_string(levels_.size());
}

HRESULT STDMETHODCALLTYPE VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
  if (HRESULT hr = Fault("IDirect3DVolumeTexture9::GetLevelDesc")) return hr;
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The volume's own GetDesc fills the description.
  return levels_[level]->GetDesc(desc);
}

HRESULT STDMETHODCALLTYPE VolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume9** volume) {
  if (volume) *volume = nullptr;
  if (HRESULT hr = Fault("IDirect3DVolumeTexture9::GetVolumeLevel")) return hr;
  // The volume handed out gets an AddRef, which the caller must balance with Release.
  if (!volume || level >= levels_.size()) return D3DERR_INVALIDCALL;
  *volume = levels_[level].get();
  (*volume)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) {
  // Cleared first, so every failure, including a bad level, leaves it zeroed.
  if (locked) *locked = D3DLOCKED_BOX{};
  if (HRESULT hr = Fault("IDirect3DVolumeTexture9::LockBox")) return hr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->LockBox(locked, box, flags);
}

HRESULT STDMETHODCALLTYPE VolumeTexture::UnlockBox(UINT level) {
  if (HRESULT hr = Fault("IDirect3DVolumeTexture9::UnlockBox")) return hr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockBox();
}

// Accepts any box, including null, and records nothing.
HRESULT STDMETHODCALLTYPE VolumeTexture::AddDirtyBox(const D3DBOX*) { return D3D_OK; }

}  // namespace winsim::d3d9
