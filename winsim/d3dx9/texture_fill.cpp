// Level filling. D3DX writes default-pool textures through a system-memory copy; winsim writes
// its own surfaces' memory directly, and volumes through a lock that ignores their pool.
#include "d3dx9/texture_fill.h"

#include <algorithm>
#include <cstring>

#include "d3d9/formats.h"
#include "d3dx9/image_pixels.h"
#include "winsim/d3dx9tex.h"

namespace winsim::d3dx9 {
namespace {

// These are the flag bits ValidFilter accepts above the low byte, which holds the filter kind.
// Resample masks all of them off.
constexpr DWORD kFilterFlags = D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER | D3DX_FILTER_DITHER_DIFFUSION |
                               D3DX_FILTER_SRGB | (D3DX_SKIP_DDS_MIP_LEVELS_MASK << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT);

struct Tap {
  UINT source;
  float weight;
};

// For each of `to` pixels along one axis, the source pixels it covers and their shares.
std::vector<std::vector<Tap>> Taps(UINT from, UINT to, DWORD filter) {
  // There is one list per output pixel. An empty list means no source pixel contributes to that
  // output pixel.
  std::vector<std::vector<Tap>> taps(to);
  const double scale = double(from) / to;
  for (UINT i = 0; i < to; ++i) {
    if (filter == D3DX_FILTER_NONE) {
      // NONE copies index to index. Going from 2 to 4 pixels, outputs 0 and 1 take sources 0 and
      // 1, while outputs 2 and 3 get no taps.
      if (i < from) taps[i].push_back({i, 1.0f});
      continue;
    }
    if (filter == D3DX_FILTER_POINT) {
      // POINT samples the source at the output pixel's centre, clamped to the last source pixel.
      // From 4 to 2 (scale 2), output 0 takes source 1 and output 1 takes source 3.
      taps[i].push_back({std::min(from - 1, UINT((i + 0.5) * scale)), 1.0f});
      continue;
    }
    // Every other kind uses area coverage. Output i spans [i*scale, (i+1)*scale) of the source,
    // and each overlapping source pixel is weighted by its overlap divided by scale, so the
    // weights sum to 1. From 3 to 2 (scale 1.5), output 0 takes source 0 at 0.667 and source 1 at
    // 0.333.
    const double start = i * scale, end = (i + 1) * scale;
    for (UINT s = UINT(start); s < from && s < end; ++s) {
      const double covered = std::min(end, s + 1.0) - std::max(start, double(s));
      if (covered > 0) taps[i].push_back({s, float(covered / scale)});
    }
  }
  return taps;
}

// One pass along axis 0 (x), 1 (y) or 2 (z).
PixelBox Pass(const PixelBox& in, int axis, UINT size, DWORD filter) {
  const UINT from = axis == 0 ? in.width : axis == 1 ? in.height : in.depth;
  // An axis already at the wanted size is returned unchanged, so no filtering happens along it.
  if (from == size) return in;
  const std::vector<std::vector<Tap>> taps = Taps(from, size, filter);
  PixelBox out;
  out.Resize(axis == 0 ? size : in.width, axis == 1 ? size : in.height, axis == 2 ? size : in.depth);
  for (UINT z = 0; z < out.depth; ++z)
    for (UINT y = 0; y < out.height; ++y)
      for (UINT x = 0; x < out.width; ++x) {
        const UINT i = axis == 0 ? x : axis == 1 ? y : z;
        float* o = out.At(x, y, z);
        // Each output pixel sums the weighted pixels of its taps over all four channels. A tap's
        // pixel is found by replacing this axis's coordinate with the tap's source index.
        for (const Tap& t : taps[i]) {
          const float* p = in.At(axis == 0 ? t.source : x, axis == 1 ? t.source : y, axis == 2 ? t.source : z);
          for (int c = 0; c < 4; ++c) o[c] += p[c] * t.weight;
        }
      }
  return out;
}

// Runs `convert` on each slice of a level's bytes.
template <class Convert>
bool EachSlice(UINT depth, uint8_t* bytes, size_t pitch, size_t slicePitch, Convert convert) {
  // Stops at the first slice the conversion rejects and returns false.
  for (UINT z = 0; z < depth; ++z)
    if (!convert(bytes + slicePitch * z, pitch, z)) return false;
  return true;
}

// A volume's memory while it is locked, whatever its pool.
class VolumeAccess {
 public:
  // The volume's lockable flag is forced on for the lock and restored by the destructor, so
  // volumes of any pool can be locked. ok_ needs both the lock and the description to succeed.
  explicit VolumeAccess(d3d9::Volume* volume) : volume_(volume), lockable_(volume->lockable) {
    volume_->lockable = true;
    ok_ = SUCCEEDED(volume_->LockBox(&locked_, nullptr, 0)) && SUCCEEDED(volume_->GetDesc(&desc_));
  }
  ~VolumeAccess() {
    if (locked_.pBits) volume_->UnlockBox();
    volume_->lockable = lockable_;
  }
  bool ok() const { return ok_; }
  uint8_t* bits() const { return static_cast<uint8_t*>(locked_.pBits); }
  const D3DLOCKED_BOX& locked() const { return locked_; }
  const D3DVOLUME_DESC& desc() const { return desc_; }

 private:
  d3d9::Volume* volume_;
  bool lockable_;
  bool ok_ = false;
  D3DLOCKED_BOX locked_{};
  D3DVOLUME_DESC desc_{};
};

}  // namespace

bool ValidFilter(DWORD filter) {
  if (filter == D3DX_DEFAULT) return true;
  // The low byte must be a kind from NONE to BOX, and every other set bit must be one of
  // kFilterFlags. For example, D3DX_FILTER_LINEAR | D3DX_FILTER_DITHER passes, while any other
  // high bit fails.
  const DWORD kind = filter & 0xff;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX && !(filter & ~(0xffu | kFilterFlags));
}

void Resample(const PixelBox& source, UINT width, UINT height, UINT depth, DWORD filter, PixelBox* out) {
  // D3DX_DEFAULT means BOX. The flags are dropped, so mirror, dither and sRGB change nothing here.
  // The passes run along x, then y, then z.
  DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter & 0xff;
  *out = Pass(Pass(Pass(source, 0, width, kind), 1, height, kind), 2, depth, kind);
}

void ApplyColorKey(D3DCOLOR key, PixelBox* box) {
  // The buffer is walked in groups of four floats, and a trailing partial group is skipped. A
  // pixel is cleared only when its converted colour equals the key exactly.
  for (size_t i = 0; i + 4 <= box->rgba.size(); i += 4) {
    float* p = &box->rgba[i];
    if (d3d9::FloatsToColor(p) == key) std::fill_n(p, 4, 0.0f);
  }
}

bool WriteLevel(d3d9::Surface* surface, const PixelBox& box) {
  d3d9::Image& image = surface->Pixels();
  // Depth formats and any size mismatch are refused; otherwise only slice 0 is encoded.
  if (box.width != image.Width() || box.height != image.Height() || image.IsDepth()) return false;
  return EncodeSlice(image.Info(), box, 0, image.Bytes(), image.Pitch());
}

bool ReadLevel(d3d9::Surface* surface, PixelBox* box) {
  const d3d9::Image& image = surface->Pixels();
  if (image.IsDepth()) return false;
  box->Resize(image.Width(), image.Height(), 1);
  return DecodeSlice(image.Info(), image.Bytes(), image.Pitch(), 0, box);
}

bool WriteLevel(d3d9::Volume* volume, const PixelBox& box) {
  VolumeAccess access(volume);
  const d3d9::FormatInfo* info = d3d9::FindFormat(access.desc().Format);
  // The box must match the volume in all three sizes. Each slice is then encoded at its SlicePitch
  // offset using the locked RowPitch.
  if (!access.ok() || !info || box.width != access.desc().Width || box.height != access.desc().Height ||
      box.depth != access.desc().Depth)
    return false;
  return EachSlice(box.depth, access.bits(), access.locked().RowPitch, access.locked().SlicePitch,
                   [&](uint8_t* slice, size_t pitch, UINT z) { return EncodeSlice(*info, box, z, slice, pitch); });
}

bool ReadLevel(d3d9::Volume* volume, PixelBox* box) {
  VolumeAccess access(volume);
  const d3d9::FormatInfo* info = d3d9::FindFormat(access.desc().Format);
  if (!access.ok() || !info) return false;
  box->Resize(access.desc().Width, access.desc().Height, access.desc().Depth);
  return EachSlice(box->depth, access.bits(), access.locked().RowPitch, access.locked().SlicePitch,
                   [&](uint8_t* slice, size_t pitch, UINT z) { return DecodeSlice(*info, slice, pitch, z, box); });
}

bool CopyLevelBytes(d3d9::Surface* surface, const std::vector<uint8_t>& bytes) {
  d3d9::Image& image = surface->Pixels();
  // The byte count must equal the image's size exactly. The bytes are copied with no conversion
  // and no row repacking.
  if (image.IsDepth() || bytes.size() != image.ByteSize()) return false;
  std::memcpy(image.Bytes(), bytes.data(), bytes.size());
  return true;
}

bool CopyLevelBytes(d3d9::Volume* volume, const std::vector<uint8_t>& bytes) {
  VolumeAccess access(volume);
  // The expected size is SlicePitch times depth, so the bytes must already contain the locked
  // layout's row and slice padding. The whole block is copied in one step.
  const size_t total = size_t(access.locked().SlicePitch) * access.desc().Depth;
  if (!access.ok() || bytes.size() != total) return false;
  std::memcpy(access.bits(), bytes.data(), total);
  return true;
}

}  // namespace winsim::d3dx9
