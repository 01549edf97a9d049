// Textures: 2D, cube and volume, each a chain of levels that are surfaces (volumes for volume
// textures) with real memory; levels share the texture's reference count, as in Direct3D.
#pragma once

#include <memory>
#include <vector>

#include "d3d9/device_child.h"
#include "d3d9/surface.h"
#include "d3d9/trace.h"

namespace winsim::d3d9 {

// Number of levels of a full chain for these dimensions.
UINT FullChainLevels(UINT width, UINT height, UINT depth = 1);
// Shifts the top-level size down by the level and raises a result of 0 to 1. A size of 100 gives
// 12 at level 3 and 1 at level 7.
inline UINT LevelSize(UINT size, UINT level) { return (size >> level) ? (size >> level) : 1; }

// Holds the state shared by the three texture kinds: usage, format, level count, level of detail,
// the automatic-mipmap filter and a count of GenerateMipSubLevels calls. The derived classes hold
// the levels themselves.
template <class Iface>
class BaseTexture : public Resource<Iface> {
 public:
  // Only managed textures keep a level of detail; for other pools the call changes nothing and
  // returns 0. The new value is clamped to the last level, so with 5 levels a request of 9 stores
  // 4. The previous value is returned.
  DWORD STDMETHODCALLTYPE SetLOD(DWORD lod) override {
    if (this->Pool() != D3DPOOL_MANAGED) return 0;
    DWORD old = lod_;
    lod_ = lod < levels_ ? lod : levels_ - 1;
    return old;
  }
  // Mirrors SetLOD: textures outside the managed pool always report 0.
  DWORD STDMETHODCALLTYPE GetLOD() override { return this->Pool() == D3DPOOL_MANAGED ? lod_ : 0; }
  // Automatically generated sub-levels are not visible: such a texture reports one level.
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return levels_; }
  // The fault check comes first. After it, D3DTEXF_NONE and anything past D3DTEXF_ANISOTROPIC are
  // rejected, and the stored filter stays unchanged.
  HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override {
    if (HRESULT hr = Fault("IDirect3DBaseTexture9::SetAutoGenFilterType")) return hr;
    if (filter == D3DTEXF_NONE || filter > D3DTEXF_ANISOTROPIC) return D3DERR_INVALIDCALL;
    autoGenFilter_ = filter;
    return D3D_OK;
  }
  D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override { return autoGenFilter_; }
  // No pixels are computed. The call only counts itself, which GeneratedMipCount reads, and adds a
  // trace line when tracing is on.
  void STDMETHODCALLTYPE GenerateMipSubLevels() override {
    ++generatedMips_;
    if (TraceEnabled()) TraceLine("GenerateMipSubLevels " + this->Name());
  }

  // "<name> <size> <format> <pool> levels=<n>", as the trace shows a texture.
  std::string TraceText() const { return this->Details(); }
  DWORD Usage() const { return usage_; }
  UINT Levels() const { return levels_; }
  D3DFORMAT Format() const { return format_; }
  int GeneratedMipCount() const { return generatedMips_; }

 protected:
  // Textures own their reference count (Lifetime::Own, no container), while their levels count
  // through the texture.
  BaseTexture(Device* device, D3DRESOURCETYPE type, D3DPOOL pool, DWORD usage, D3DFORMAT format, UINT levels,
              std::string name)
      : Resource<Iface>(device, com::Lifetime::Own, nullptr, type, pool, std::move(name)),
        usage_(usage),
        format_(format),
        levels_(levels) {}

 private:
  DWORD usage_;
  D3DFORMAT format_;
  // The level count given at construction. Texture and VolumeTexture declare their own vector
  // named levels_, which hides this field inside their members; GetLevelCount and SetLOD read this
  // one.
  UINT levels_;
  // Starts at 0, the most detailed level.
  DWORD lod_ = 0;
  // Stays linear until SetAutoGenFilterType accepts another filter.
  D3DTEXTUREFILTERTYPE autoGenFilter_ = D3DTEXF_LINEAR;
  int generatedMips_ = 0;
};

struct TextureSetup {
  // depth stays 1 for 2D and cube textures; of the shown constructors only VolumeTexture reads it.
  UINT width = 0, height = 0, depth = 1;
  UINT levels = 1;  // already resolved: 1 for automatic mipmaps, the full chain for 0
  DWORD usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  std::string name;
};

class Texture final : public BaseTexture<IDirect3DTexture9> {
 public:
  Texture(Device* device, const TextureSetup& setup);
  ~Texture() override;

  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* rect) override;

  // Returns the level without an AddRef, or null for a level out of range; the texture keeps
  // ownership.
  Surface* Level(UINT level) { return level < levels_.size() ? levels_[level].get() : nullptr; }

 protected:
  const char* InterfaceName() const override { return "IDirect3DTexture9"; }
  std::string Details() const override;

 private:
  std::vector<std::unique_ptr<Surface>> levels_;
};

class CubeTexture final : public BaseTexture<IDirect3DCubeTexture9> {
 public:
  CubeTexture(Device* device, const TextureSetup& setup);
  ~CubeTexture() override;

  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                     DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;

  Surface* Face(UINT face, UINT level);

 protected:
  const char* InterfaceName() const override { return "IDirect3DCubeTexture9"; }
  std::string Details() const override;

 private:
  std::vector<std::unique_ptr<Surface>> surfaces_;  // face-major: face * levels + level
};

// Declared ahead because Volume holds a pointer to its VolumeTexture, which is defined below it.
class VolumeTexture;

// IDirect3DVolume9: one level of a volume texture.
class Volume final : public com::ComObject<IDirect3DVolume9>, public DeviceChild {
 public:
  Volume(Device* device, VolumeTexture* texture, const D3DVOLUME_DESC& desc, std::string name);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return GetDeviceImpl(device); }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override {
    return privateData_.Set(guid, data, size, flags);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override {
    return privateData_.Get(guid, data, size);
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return privateData_.Free(guid); }
  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** container) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVOLUME_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockBox() override;

  // Public, and set by VolumeTexture right after construction; LockBox refuses while it is false.
  bool lockable = true;
  const D3DVOLUME_DESC& Desc() const { return desc_; }
  // Raw level storage: rows lie RowBytes apart within a slice, and slices lie SliceBytes apart.
  const uint8_t* Bytes() const { return bytes_.data(); }
  UINT RowBytes() const { return rowPitch_; }
  UINT SliceBytes() const { return slicePitch_; }

 protected:
  const char* InterfaceName() const override { return "IDirect3DVolume9"; }
  std::string Details() const override { return Name(); }

 private:
  // Non-owning back pointer; the VolumeTexture owns this volume through its levels_ vector.
  VolumeTexture* texture_;
  D3DVOLUME_DESC desc_;
  UINT rowPitch_, slicePitch_;
  std::vector<uint8_t> bytes_;
  // Set by a successful LockBox and cleared by UnlockBox, so a volume holds at most one lock at a
  // time.
  bool locked_ = false;
  PrivateData privateData_;
};

class VolumeTexture final : public BaseTexture<IDirect3DVolumeTexture9> {
 public:
  VolumeTexture(Device* device, const TextureSetup& setup);
  ~VolumeTexture() override;

  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
  HRESULT STDMETHODCALLTYPE LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockBox(UINT level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyBox(const D3DBOX* box) override;

  // Same contract as Texture::Level: no AddRef, and null past the last level.
  Volume* Level(UINT level) { return level < levels_.size() ? levels_[level].get() : nullptr; }

 protected:
  const char* InterfaceName() const override { return "IDirect3DVolumeTexture9"; }
  std::string Details() const override;

 private:
  // Top-level dimensions, kept for Details because BaseTexture stores no sizes.
  UINT width_, height_, depth_;
  std::vector<std::unique_ptr<Volume>> levels_;
};

// Whether a texture's levels may be locked: not default-pool textures unless dynamic.
inline bool LockableTexture(D3DPOOL pool, DWORD usage) {
  // A default-pool texture is lockable only with D3DUSAGE_DYNAMIC. Any other pool is always
  // lockable, whatever the usage.
  return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
}

// How the trace shows the texture behind `object` (any of the three kinds); "null" for none and
// "foreign" for an object that is no winsim texture.
std::string TextureTraceText(IUnknown* object);

}  // namespace winsim::d3d9
