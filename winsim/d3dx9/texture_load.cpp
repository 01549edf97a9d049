// Textures from image files in memory: the file decides the defaults (its size, levels and
// format), the request is rounded to the device, and each level is filled from the file's own
// level when it has one of that size, or filtered from the level above.
#include <algorithm>

#include "com/fault.h"
#include "d3dx9/image_data.h"
#include "d3dx9/texture_fill.h"
#include "d3dx9/texture_requirements.h"

namespace winsim::d3dx9 {
namespace {

// The arguments of one public entry point gathered in one value. Width, height, depth and levels
// may still hold D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE, which LoadTexture resolves
// against the decoded file. Cube callers pass the edge as both width and height, and plain callers
// pass depth 1.
struct LoadRequest {
  TextureKind kind;
  UINT width, height, depth, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  // filter is used for level 0, and mipFilter for every level below it (see Fill).
  DWORD filter, mipFilter;
  // Zero means no keying. Any other value makes Fill apply the key to every level it takes from
  // the file, which rules out the raw byte copy.
  D3DCOLOR colorKey;
};

// D3DX_DEFAULT and 0 take the file's size rounded up to a power of two; D3DX_DEFAULT_NONPOW2
// and D3DX_FROM_FILE take it as it is.
UINT SizeFromFile(UINT asked, UINT file) {
  // Example: a file 100 wide asked at D3DX_DEFAULT gives 128, and a file 64 wide stays 64. Any
  // other value is taken as asked, and ResolveTextureRequest rounds it later.
  if (asked == 0 || asked == D3DX_DEFAULT) return NextPowerOfTwo(file);
  if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return file;
  return asked;
}

// The levels of one face of the texture, whatever its kind.
struct Target {
  // The texture's resource type decides how surface() and volume() cast it.
  IDirect3DBaseTexture9* texture = nullptr;
  // The level count the created texture reports, which Fill walks. It can differ from the count
  // that was asked for.
  UINT levels = 0;
  // For a cube texture, face picks one of the six faces. Any other type is treated as a plain
  // texture and face is ignored, so a volume texture must not reach this method.
  d3d9::Surface* surface(UINT face, UINT level) const {
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
      return static_cast<d3d9::CubeTexture*>(static_cast<IDirect3DCubeTexture9*>(texture))->Face(face, level);
    return static_cast<d3d9::Texture*>(static_cast<IDirect3DTexture9*>(texture))->Level(level);
  }
  d3d9::Volume* volume(UINT level) const {
    IDirect3DVolume9* found = nullptr;
    // GetVolumeLevel adds a reference. On failure the result is null, which FillLevel turns into
    // D3DERR_NOTAVAILABLE.
    if (FAILED(static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(level, &found))) return nullptr;
    found->Release();  // the texture keeps it alive
    return static_cast<d3d9::Volume*>(found);
  }
};

// Writes one level of one face. With sameFormatBytes, those bytes are copied into the level as
// they stand; otherwise WriteLevel converts `pixels` into the level's format. A surface or volume
// that cannot be found, or a write that fails, gives D3DERR_NOTAVAILABLE, and Fill stops there.
HRESULT FillLevel(const Target& target, UINT face, UINT level, const PixelBox& pixels,
                  const std::vector<uint8_t>* sameFormatBytes) {
  bool ok;
  if (target.texture->GetType() == D3DRTYPE_VOLUMETEXTURE) {
    d3d9::Volume* volume = target.volume(level);
    ok = volume && (sameFormatBytes ? CopyLevelBytes(volume, *sameFormatBytes) : WriteLevel(volume, pixels));
  } else {
    d3d9::Surface* surface = target.surface(face, level);
    ok = surface && (sameFormatBytes ? CopyLevelBytes(surface, *sameFormatBytes) : WriteLevel(surface, pixels));
  }
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// For each face, the levels are walked from the top down while carrying `previous`, the pixels
// last written. This lets a level the file lacks be filtered from the level just above it instead
// of from level 0. width, height and depth are the resolved sizes of level 0.
HRESULT Fill(const DecodedImage& image, const LoadRequest& request, UINT width, UINT height, UINT depth,
             D3DFORMAT format, const Target& target) {
  // A cube texture is filled from the image's faces 0 to 5; every other kind has only face 0.
  const UINT faces = request.kind == TextureKind::Cube ? 6 : 1;
  const bool keyed = request.colorKey != 0;
  for (UINT face = 0; face < faces; ++face) {
    PixelBox previous;
    for (UINT level = 0; level < target.levels; ++level) {
      const UINT w = d3d9::LevelSize(width, level), h = d3d9::LevelSize(height, level),
                 d = d3d9::LevelSize(depth, level);
      // The file is only consulted for levels it has, that is while level is below its MipLevels.
      const PixelBox* file = level < image.info.MipLevels ? &image.Surface(face, level) : nullptr;
      // The file's level is used only at exactly the texture level's size. Example: a 256x256 file
      // with 9 levels loaded at 128x128 fits nowhere. Level 0 is resampled from the file's 256
      // level, and level 1 (64) does not match the file's level 1 (128), so it is filtered from
      // level 0.
      const bool fileFits = file && file->width == w && file->height == h && file->depth == d;
      PixelBox pixels;
      // Level 0 always reads the file (its level 0 when the sizes differ). Deeper levels read the
      // file only when it has a level of exactly their size.
      if (level == 0 || fileFits) {
        const PixelBox& source = file ? *file : image.Surface(face, 0);
        // Raw copy needs four things: matching sizes, no colour key, encoded bytes kept by the
        // decoder, and a file format equal to the texture's. The bytes are indexed face-major, as
        // face * MipLevels + level. Example: a cube file with 3 levels stores face 2, level 1 at
        // index 7.
        if (fileFits && !keyed && !image.bytes.empty() && image.info.Format == format) {
          if (HRESULT hr = FillLevel(target, face, level, source, &image.bytes[size_t(face) * image.info.MipLevels + level]))
            return hr;
          // The decoded file pixels become `previous`, so a later level the file lacks is filtered
          // from them.
          previous = source;
          continue;
        }
        PixelBox keyedSource;
        const PixelBox* input = &source;
        // The key is applied to a copy because `source` refers into the const decoded image.
        if (keyed) {
          keyedSource = source;
          ApplyColorKey(request.colorKey, &keyedSource);
          input = &keyedSource;
        }
        // A file level below 0 is resampled with mipFilter even when only its format differs and
        // the size is unchanged.
        Resample(*input, w, h, d, level == 0 ? request.filter : request.mipFilter, &pixels);
      } else {
        // The filter type is in the low byte of mipFilter. With NONE, the loop ends for this face,
        // so deeper levels are skipped even when the file has them at a fitting size.
        if ((request.mipFilter & 0xff) == D3DX_FILTER_NONE) break;  // the rest stays as created
        // `previous` always holds what was written for the level above, whether it was copied,
        // keyed or filtered.
        Resample(previous, w, h, d, request.mipFilter, &pixels);
      }
      if (HRESULT hr = FillLevel(target, face, level, pixels, nullptr)) return hr;
      previous = std::move(pixels);
    }
  }
  return D3D_OK;
}

// Decodes the file, resolves the request against the file and the device, creates the texture and
// fills it. If the fill fails, the new texture is released and *texture is left untouched. info
// and *texture are written only on success.
HRESULT LoadTexture(IDirect3DDevice9* device, const void* data, size_t size, const LoadRequest& request,
                    D3DXIMAGE_INFO* info, IDirect3DBaseTexture9** texture) {
  if (!ValidFilter(request.filter) || !ValidFilter(request.mipFilter)) return D3DERR_INVALIDCALL;
  DecodedImage image;
  if (HRESULT hr = DecodeImage(static_cast<const uint8_t*>(data), size, false, &image)) return hr;
  const D3DXIMAGE_INFO& file = image.info;
  // A cube texture must come from a cube file, and a cube file can only load as a cube; a mismatch
  // either way is D3DXERR_INVALIDDATA.
  if ((request.kind == TextureKind::Cube) != (file.ResourceType == D3DRTYPE_CUBETEXTURE)) return D3DXERR_INVALIDDATA;

  TextureRequest r;
  r.width = SizeFromFile(request.width, file.Width);
  // A cube's height mirrors its edge, and every kind but a volume has depth 1 whatever the caller
  // passed.
  r.height = request.kind == TextureKind::Cube ? r.width : SizeFromFile(request.height, file.Height);
  r.depth = request.kind == TextureKind::Volume ? SizeFromFile(request.depth, file.Depth) : 1;
  // D3DX_FROM_FILE takes the file's level count. Every other value, including 0 and D3DX_DEFAULT,
  // is left for ResolveTextureRequest.
  r.levels = request.levels == D3DX_FROM_FILE ? file.MipLevels : request.levels;
  r.usage = request.usage;
  // Files of 24-bit colour load as X8R8G8B8, the format devices offer for them.
  const D3DFORMAT fileFormat = file.Format == D3DFMT_R8G8B8 ? D3DFMT_X8R8G8B8 : file.Format;
  // Both D3DFMT_UNKNOWN and D3DFMT_FROM_FILE start from the file's format. Any other format passes
  // through, and ResolveTextureRequest may still replace it.
  const bool exactFormat = request.format == D3DFMT_FROM_FILE;
  r.format = request.format == D3DFMT_UNKNOWN || exactFormat ? fileFormat : request.format;
  r.pool = request.pool;
  // A copy taken before rounding, so that requests using D3DX_FROM_FILE can check that rounding
  // changed nothing.
  const TextureRequest asked = r;
  if (HRESULT hr = ResolveTextureRequest(device, request.kind, &r)) return hr;
  // With D3DFMT_FROM_FILE, the format must come out as the file's own; any substitution by the
  // device check fails the load.
  if (exactFormat && r.format != file.Format) return D3DERR_NOTAVAILABLE;
  // One D3DX_FROM_FILE value makes all four values exact. If rounding changes any of them, even
  // one given another way, the load fails. Example: a width taken from a file 100 wide on a device
  // requiring powers of two rounds to 128, giving D3DERR_NOTAVAILABLE.
  const bool exactSize = request.width == D3DX_FROM_FILE || request.height == D3DX_FROM_FILE ||
                         request.depth == D3DX_FROM_FILE || request.levels == D3DX_FROM_FILE;
  if (exactSize && (r.width != asked.width || r.height != asked.height || r.depth != asked.depth ||
                    r.levels != asked.levels))
    return D3DERR_NOTAVAILABLE;

  Target target;
  HRESULT hr;
  if (request.kind == TextureKind::Cube) {
    IDirect3DCubeTexture9* cube = nullptr;
    hr = device->CreateCubeTexture(r.width, r.levels, r.usage, r.format, r.pool, &cube, nullptr);
    target.texture = cube;
  } else if (request.kind == TextureKind::Volume) {
    IDirect3DVolumeTexture9* volume = nullptr;
    hr = device->CreateVolumeTexture(r.width, r.height, r.depth, r.levels, r.usage, r.format, r.pool, &volume,
                                     nullptr);
    target.texture = volume;
  } else {
    IDirect3DTexture9* plain = nullptr;
    hr = device->CreateTexture(r.width, r.height, r.levels, r.usage, r.format, r.pool, &plain, nullptr);
    target.texture = plain;
  }
  if (FAILED(hr)) return hr;
  // Fill walks the levels the device actually made, not r.levels.
  target.levels = target.texture->GetLevelCount();
  // Fill gets the resolved format, so the raw copy happens only when the device kept the file's
  // format.
  hr = Fill(image, request, r.width, r.height, r.depth, r.format, target);
  if (FAILED(hr)) {
    target.texture->Release();
    return hr;
  }
  // info receives the file's description, not the created texture's.
  if (info) *info = file;
  *texture = target.texture;
  return D3D_OK;
}

}  // namespace
}  // namespace winsim::d3dx9

namespace {

using winsim::d3dx9::TextureKind;

// Rejects a null device, data or output and an empty buffer before decoding. info stays optional.
HRESULT Load(IDirect3DDevice9* device, const void* data, UINT size, const winsim::d3dx9::LoadRequest& request,
             D3DXIMAGE_INFO* info, IDirect3DBaseTexture9** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  return winsim::d3dx9::LoadTexture(device, data, size, request, info, texture);
}

}  // namespace

extern "C" {

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size, UINT width,
                                                   UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                                   D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                   D3DXIMAGE_INFO* info, PALETTEENTRY*, LPDIRECT3DTEXTURE9* texture) {
  // Cleared first, so every failure path leaves the caller's pointer null.
  if (texture) *texture = nullptr;
  // A nonzero result from winsim::Fault for this entry point is returned before any argument is
  // examined.
  if (HRESULT hr = winsim::Fault("D3DXCreateTextureFromFileInMemoryEx")) return hr;
  IDirect3DBaseTexture9* base = nullptr;
  // Passing null when texture is null makes Load return D3DERR_INVALIDCALL.
  HRESULT hr = Load(device, data, size,
                    {TextureKind::Plain, width, height, 1, levels, usage, format, pool, filter, mipFilter, colorKey},
                    info, texture ? &base : nullptr);
  // base holds the plain texture LoadTexture created for TextureKind::Plain, so this cast matches
  // it.
  if (SUCCEEDED(hr)) *texture = static_cast<IDirect3DTexture9*>(base);
  return hr;
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT dataSize,
                                                       UINT size, UINT levels, DWORD usage, D3DFORMAT format,
                                                       D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                       D3DCOLOR colorKey, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                                       LPDIRECT3DCUBETEXTURE9* texture) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateCubeTextureFromFileInMemoryEx")) return hr;
  IDirect3DBaseTexture9* base = nullptr;
  // The cube edge goes in as both width and height, and the file itself must be a cube.
  HRESULT hr = Load(device, data, dataSize,
                    {TextureKind::Cube, size, size, 1, levels, usage, format, pool, filter, mipFilter, colorKey},
                    info, texture ? &base : nullptr);
  if (SUCCEEDED(hr)) *texture = static_cast<IDirect3DCubeTexture9*>(base);
  return hr;
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT size,
                                                         UINT width, UINT height, UINT depth, UINT levels,
                                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                         DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                         PALETTEENTRY*, LPDIRECT3DVOLUMETEXTURE9* texture) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateVolumeTextureFromFileInMemoryEx")) return hr;
  IDirect3DBaseTexture9* base = nullptr;
  HRESULT hr =
      Load(device, data, size,
           {TextureKind::Volume, width, height, depth, levels, usage, format, pool, filter, mipFilter, colorKey},
           info, texture ? &base : nullptr);
  if (SUCCEEDED(hr)) *texture = static_cast<IDirect3DVolumeTexture9*>(base);
  return hr;
}

}  // extern "C"
