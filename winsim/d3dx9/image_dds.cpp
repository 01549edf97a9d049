// DDS files: 2D textures, cube maps (all six faces) and volumes, with mip chains, in the
// uncompressed formats their pixel-format masks name, the DXT formats and the Direct3D 9 format
// numbers given as four-character codes. Every surface is checked to lie inside the file.
#include <algorithm>
#include <cstring>

#include "d3d9/formats.h"
#include "d3d9/texture.h"
#include "d3dx9/image_bytes.h"
#include "d3dx9/image_data.h"
#include "d3dx9/image_pixels.h"

namespace winsim::d3dx9 {
namespace {

// Header flag saying the mip count field is valid.
constexpr uint32_t kMipMapCount = 0x20000;
// Pixel-format flags; kRgb, kLuminance, kAlpha and kBumpDuDv also serve as the kind of a
// kMaskFormats row.
constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000,
                   kBumpDuDv = 0x80000;
constexpr uint32_t kCubeMap = 0x200, kAllFaces = 0xfc00, kVolume = 0x200000;

struct MaskFormat {
  uint32_t kind;  // kRgb, kLuminance, kAlpha or kBumpDuDv
  uint32_t bits, r, g, b, a;
  D3DFORMAT format;
};

// An uncompressed format is recognised only when kind, bit count and all four masks equal a row
// exactly; the first equal row wins.
constexpr MaskFormat kMaskFormats[] = {
    {kRgb, 32, 0xff0000, 0xff00, 0xff, 0xff000000, D3DFMT_A8R8G8B8},
    {kRgb, 32, 0xff0000, 0xff00, 0xff, 0, D3DFMT_X8R8G8B8},
    {kRgb, 32, 0xff, 0xff00, 0xff0000, 0xff000000, D3DFMT_A8B8G8R8},
    {kRgb, 32, 0xff, 0xff00, 0xff0000, 0, D3DFMT_X8B8G8R8},
    {kRgb, 32, 0x3ff, 0xffc00, 0x3ff00000, 0xc0000000, D3DFMT_A2B10G10R10},
    {kRgb, 32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000, D3DFMT_A2R10G10B10},
    {kRgb, 32, 0xffff, 0xffff0000, 0, 0, D3DFMT_G16R16},
    {kRgb, 24, 0xff0000, 0xff00, 0xff, 0, D3DFMT_R8G8B8},
    {kRgb, 16, 0xf800, 0x7e0, 0x1f, 0, D3DFMT_R5G6B5},
    {kRgb, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, D3DFMT_A1R5G5B5},
    {kRgb, 16, 0x7c00, 0x3e0, 0x1f, 0, D3DFMT_X1R5G5B5},
    {kRgb, 16, 0xf00, 0xf0, 0xf, 0xf000, D3DFMT_A4R4G4B4},
    {kRgb, 16, 0xf00, 0xf0, 0xf, 0, D3DFMT_X4R4G4B4},
    {kRgb, 16, 0xe0, 0x1c, 0x3, 0xff00, D3DFMT_A8R3G3B2},
    {kRgb, 8, 0xe0, 0x1c, 0x3, 0, D3DFMT_R3G3B2},
    {kLuminance, 8, 0xff, 0, 0, 0, D3DFMT_L8},
    {kLuminance, 16, 0xff, 0, 0, 0xff00, D3DFMT_A8L8},
    {kLuminance, 16, 0xffff, 0, 0, 0, D3DFMT_L16},
    {kLuminance, 8, 0xf, 0, 0, 0xf0, D3DFMT_A4L4},
    {kAlpha, 8, 0, 0, 0, 0xff, D3DFMT_A8},
    {kBumpDuDv, 16, 0xff, 0xff00, 0, 0, D3DFMT_V8U8},
    {kBumpDuDv, 32, 0xff, 0xff00, 0xff0000, 0xff000000, D3DFMT_Q8W8V8U8},
    {kBumpDuDv, 32, 0xffff, 0xffff0000, 0, 0, D3DFMT_V16U16},
};

D3DFORMAT FormatOf(const uint8_t* pf) {
  const uint32_t flags = Read32(pf + 4), fourCC = Read32(pf + 8), bits = Read32(pf + 12);
  if (flags & kFourCC) {
    // Codes above the largest int can't become a D3DFORMAT, so they are refused before the cast.
    if (fourCC > 0x7fffffff) return D3DFMT_UNKNOWN;  // past every D3DFORMAT value
    const D3DFORMAT format = D3DFORMAT(fourCC);
    const d3d9::FormatInfo* info = d3d9::FindFormat(format);
    // A code counts only when the format table knows it as a colour or compressed format.
    if (!info || (info->kind != d3d9::FormatKind::Color && info->kind != d3d9::FormatKind::Compressed))
      return D3DFMT_UNKNOWN;
    return format;
  }
  const uint32_t r = Read32(pf + 16), g = Read32(pf + 20), b = Read32(pf + 24);
  // The alpha mask is read only when an alpha flag is set; otherwise it counts as 0, so only rows
  // without alpha can match.
  const uint32_t a = (flags & (kAlphaPixels | kAlpha)) ? Read32(pf + 28) : 0;
  // Two or more of the rgb, luminance and bump flags together form a kind no row has, so the file
  // gets D3DFMT_UNKNOWN.
  const uint32_t kind = flags & (kRgb | kLuminance | kBumpDuDv) ? flags & (kRgb | kLuminance | kBumpDuDv)
                        : (flags & kAlpha)                      ? kAlpha
                                                                : 0;
  for (const MaskFormat& m : kMaskFormats)
    if (m.kind == kind && m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a) return m.format;
  return D3DFMT_UNKNOWN;
}

// The bytes of one slice of a level.
uint64_t SliceBytes(const d3d9::FormatInfo& info, UINT width, UINT height) {
  return uint64_t(d3d9::RowPitch(info, width)) * d3d9::RowCount(info, height);
}

}  // namespace

HRESULT DecodeDds(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image) {
  // 128 bytes cover the four-byte signature and the 124-byte header, whose 32-byte pixel format
  // starts at offset 72 within it.
  if (!Inside(size, 0, 128)) return D3DXERR_INVALIDDATA;
  const uint8_t* h = data + 4;
  if (Read32(h) != 124 || Read32(h + 72) != 32) return D3DXERR_INVALIDDATA;
  const uint32_t flags = Read32(h + 4);
  const UINT height = Read32(h + 8), width = Read32(h + 12);
  const uint32_t caps2 = Read32(h + 108);
  // The cube flag wins when the volume flag is also set.
  const bool cube = caps2 & kCubeMap, volume = !cube && (caps2 & kVolume);
  const UINT depth = volume ? std::max<UINT>(1, Read32(h + 20)) : 1;
  const D3DFORMAT format = FormatOf(h + 72);
  const d3d9::FormatInfo* info = d3d9::FindFormat(format);
  if (!info || width == 0 || height == 0) return D3DXERR_INVALIDDATA;
  if (cube && ((caps2 & kAllFaces) != kAllFaces || width != height)) return D3DXERR_INVALIDDATA;
  const UINT fullChain = d3d9::FullChainLevels(width, height, depth);
  // Without the flag, or with a count of 0, there is one level; counts past the full chain are
  // refused.
  UINT levels = (flags & kMipMapCount) ? std::max<UINT>(1, Read32(h + 24)) : 1;
  if (levels > fullChain) return D3DXERR_INVALIDDATA;
  const UINT faces = cube ? 6 : 1;

  // Pixels and bytes are summed over every level and face first, so the size limit and the file
  // length are checked before anything is allocated or read.
  uint64_t pixels = 0, bytes = 0;
  for (UINT level = 0; level < levels; ++level) {
    const UINT w = d3d9::LevelSize(width, level), hgt = d3d9::LevelSize(height, level),
               d = d3d9::LevelSize(depth, level);
    pixels += uint64_t(w) * hgt * d * faces;
    bytes += SliceBytes(*info, w, hgt) * d * faces;
  }
  if (pixels > maxPixels) return E_OUTOFMEMORY;
  // Surfaces follow the header without gaps: face by face, each face's levels in order, each
  // level's slices in order.
  if (!Inside(size, 128, bytes)) return D3DXERR_INVALIDDATA;

  // The info is set before surfaces are decoded, so header-only calls still get it.
  image->info = {width, height, depth, levels, format,
                 cube ? D3DRTYPE_CUBETEXTURE : volume ? D3DRTYPE_VOLUMETEXTURE : D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  image->faces = faces;
  if (headerOnly) return D3D_OK;

  // Face-major order, face * levels + level, as DecodedImage::Surface indexes it.
  image->surfaces.resize(size_t(faces) * levels);
  image->bytes.resize(size_t(faces) * levels);
  size_t at = 128;
  for (UINT face = 0; face < faces; ++face)
    for (UINT level = 0; level < levels; ++level) {
      PixelBox& box = image->surfaces[size_t(face) * levels + level];
      box.Resize(d3d9::LevelSize(width, level), d3d9::LevelSize(height, level), d3d9::LevelSize(depth, level));
      // The same amount the sizing loop added for this face and level, so with the check above
      // every read stays inside the file.
      const size_t count = size_t(SliceBytes(*info, box.width, box.height) * box.depth);
      image->bytes[size_t(face) * levels + level].assign(data + at, data + at + count);
      const size_t slice = size_t(SliceBytes(*info, box.width, box.height));
      // Each depth slice starts one whole slice after the previous one and decodes into its own z
      // plane.
      for (UINT z = 0; z < box.depth; ++z)
        DecodeSlice(*info, data + at + slice * z, d3d9::RowPitch(*info, box.width), z, &box);
      at += count;
    }
  return D3D_OK;
}

}  // namespace winsim::d3dx9
