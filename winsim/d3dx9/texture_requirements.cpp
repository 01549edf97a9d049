// D3DXCheckTextureRequirements and its cube and volume forms: the rounding every D3DX texture
// creation goes through before it asks the device.
#include "d3dx9/texture_requirements.h"

#include <algorithm>

#include "com/fault.h"
#include "d3d9/formats.h"
#include "d3d9/texture.h"
#include "d3dx9/texture_format_choice.h"

namespace winsim::d3dx9 {
namespace {

// The only usage bits accepted. Any other bit makes ResolveTextureRequest fail with
// D3DERR_INVALIDCALL.
constexpr DWORD kTextureUsages =
    D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DMAP;

// Maps the kind to the resource type that ChooseTextureFormat is asked about.
D3DRESOURCETYPE ResourceType(TextureKind kind) {
  switch (kind) {
    case TextureKind::Cube:
      return D3DRTYPE_CUBETEXTURE;
    case TextureKind::Volume:
      return D3DRTYPE_VOLUMETEXTURE;
    default:
      return D3DRTYPE_TEXTURE;
  }
}

// D3DX_DEFAULT (or D3DX_DEFAULT_NONPOW2) for both is 256; for one, it follows the other.
void DefaultPair(UINT* a, UINT* b) {
  const bool defaultA = *a == D3DX_DEFAULT || *a == D3DX_DEFAULT_NONPOW2;
  const bool defaultB = *b == D3DX_DEFAULT || *b == D3DX_DEFAULT_NONPOW2;
  // Example: width D3DX_DEFAULT and height 64 gives 64x64.
  if (defaultA && defaultB) *a = *b = 256;
  else if (defaultA) *a = *b;
  else if (defaultB) *b = *a;
}

// The order matters. Zero becomes 1, compressed formats round up to a multiple of 4, then to a
// power of two, and finally the size is clamped to the cap maximum and at least 1. Example: 10
// with blocks and powers of two becomes 12, then 16.
UINT Fit(UINT size, bool powerOfTwo, bool blocks, UINT maximum) {
  if (size == 0) size = 1;
  if (blocks) size = (size + 3) & ~3u;
  if (powerOfTwo) size = NextPowerOfTwo(size);
  return std::max(1u, std::min(size, maximum));
}

}  // namespace

// The smallest power of two at or above value: 1 for 0 and 1, 128 for 100. Values above 0x80000000
// stop at 0x80000000.
UINT NextPowerOfTwo(UINT value) {
  UINT power = 1;
  while (power < value && power < 0x80000000u) power <<= 1;
  return power;
}

// Rewrites *r in place, so on failure some fields may already have changed. Usage and pool are
// checked first, then the caps, then the format, and only then the sizes, because block rounding
// depends on the chosen format. Levels come last, since they depend on the rounded sizes.
HRESULT ResolveTextureRequest(IDirect3DDevice9* device, TextureKind kind, TextureRequest* r) {
  if (!device) return D3DERR_INVALIDCALL;
  // D3DX_DEFAULT usage means no usage bits.
  if (r->usage == D3DX_DEFAULT) r->usage = 0;
  if (r->usage & ~kTextureUsages) return D3DERR_INVALIDCALL;
  // The pool must lie in the D3DPOOL range from DEFAULT to SCRATCH.
  if (r->pool < D3DPOOL_DEFAULT || r->pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  // Render targets and depth stencils exist only in the default pool, and dynamic textures may not
  // be managed.
  if ((r->usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && r->pool != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  if ((r->usage & D3DUSAGE_DYNAMIC) && r->pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // A volume render target or depth stencil is D3DERR_NOTAVAILABLE rather than an invalid call.
  if (kind == TextureKind::Volume && (r->usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
    return D3DERR_NOTAVAILABLE;

  D3DCAPS9 caps{};
  if (HRESULT hr = device->GetDeviceCaps(&caps); FAILED(hr)) return hr;
  const DWORD tc = caps.TextureCaps;
  if (kind == TextureKind::Cube && !(tc & D3DPTEXTURECAPS_CUBEMAP)) return D3DERR_NOTAVAILABLE;
  if (kind == TextureKind::Volume && !(tc & D3DPTEXTURECAPS_VOLUMEMAP)) return D3DERR_NOTAVAILABLE;

  // The format first: compressed formats round sizes to whole blocks.
  if (r->format == D3DFMT_UNKNOWN || r->format == D3DFORMAT(D3DX_DEFAULT)) r->format = D3DFMT_A8R8G8B8;
  IDirect3D9* d3d = nullptr;
  if (HRESULT hr = device->GetDirect3D(&d3d); FAILED(hr)) return hr;
  // In the scratch pool, any format the format table knows is kept as asked. Otherwise
  // ChooseTextureFormat picks one the adapter supports for this usage and resource type, and
  // D3DFMT_UNKNOWN from it means none.
  const D3DFORMAT format = r->pool == D3DPOOL_SCRATCH && d3d9::FindFormat(r->format)
                               ? r->format
                               : ChooseTextureFormat(d3d, r->format, r->usage, ResourceType(kind));
  // GetDirect3D added a reference, which is released before any later return.
  d3d->Release();
  if (format == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;
  r->format = format;
  const d3d9::FormatInfo* info = d3d9::FindFormat(format);
  const bool blocks = info && info->kind == d3d9::FormatKind::Compressed;

  // Captured before levels are rewritten, because the conditional non-power-of-two rule depends on
  // what was asked.
  const bool wantsOneLevel = r->levels == 1;
  UINT fullChain = 1;
  if (kind == TextureKind::Plain) {
    DefaultPair(&r->width, &r->height);
    // The non-power-of-two cap lifts the power-of-two rule only for single-level, uncompressed
    // plain textures. Example: caps POW2 with NONPOW2CONDITIONAL keep 100x60 at levels 1, but make
    // it 128x64 at levels 0.
    const bool conditional = (tc & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && wantsOneLevel && !blocks;
    const bool pow2 = (tc & D3DPTEXTURECAPS_POW2) && !conditional;
    r->width = Fit(r->width, pow2, blocks, caps.MaxTextureWidth);
    r->height = Fit(r->height, pow2, blocks, caps.MaxTextureHeight);
    // A square-only device takes the larger side for both.
    if (tc & D3DPTEXTURECAPS_SQUAREONLY) r->width = r->height = std::max(r->width, r->height);
    r->depth = 1;
    // The chain these sizes allow, used below to cap the level count.
    fullChain = d3d9::FullChainLevels(r->width, r->height);
  } else if (kind == TextureKind::Cube) {
    // A default cube edge is 256.
    if (r->width == D3DX_DEFAULT || r->width == D3DX_DEFAULT_NONPOW2) r->width = 256;
    r->width = Fit(r->width, (tc & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0, blocks, caps.MaxTextureWidth);
    r->height = r->width;
    r->depth = 1;
    fullChain = d3d9::FullChainLevels(r->width, r->width);
  } else {
    DefaultPair(&r->width, &r->height);
    // A default depth is 1, not 256 as width and height get.
    if (r->depth == D3DX_DEFAULT || r->depth == D3DX_DEFAULT_NONPOW2) r->depth = 1;
    const bool pow2 = (tc & D3DPTEXTURECAPS_VOLUMEMAP_POW2) != 0;
    r->width = Fit(r->width, pow2, blocks, caps.MaxVolumeExtent);
    r->height = Fit(r->height, pow2, blocks, caps.MaxVolumeExtent);
    // Depth is never rounded to blocks; only width and height are.
    r->depth = Fit(r->depth, pow2, false, caps.MaxVolumeExtent);
    fullChain = d3d9::FullChainLevels(r->width, r->height, r->depth);
  }

  const DWORD mipCap = kind == TextureKind::Plain  ? D3DPTEXTURECAPS_MIPMAP
                       : kind == TextureKind::Cube ? D3DPTEXTURECAPS_MIPCUBEMAP
                                                   : D3DPTEXTURECAPS_MIPVOLUMEMAP;
  if (r->usage & D3DUSAGE_AUTOGENMIPMAP) r->levels = 1;  // the device keeps the sub-levels itself
  else if (!(tc & mipCap)) r->levels = 1;
  else if (r->levels == 0 || r->levels == D3DX_DEFAULT || r->levels > fullChain) r->levels = fullChain;
  return D3D_OK;
}

}  // namespace winsim::d3dx9

using winsim::d3dx9::TextureKind;
using winsim::d3dx9::TextureRequest;

namespace {

// Copies the request back into the caller's optional out-values.
void Report(const TextureRequest& r, UINT* width, UINT* height, UINT* depth, UINT* levels, D3DFORMAT* format) {
  if (width) *width = r.width;
  if (height) *height = r.height;
  if (depth) *depth = r.depth;
  if (levels) *levels = r.levels;
  if (format) *format = r.format;
}

}  // namespace

extern "C" {

// A null pointer is read as D3DX_DEFAULT (D3DFMT_UNKNOWN for the format) and receives nothing
// back. The other pointers get the rounded values only when resolving succeeds.
HRESULT WINAPI D3DXCheckTextureRequirements(LPDIRECT3DDEVICE9 device, UINT* width, UINT* height, UINT* levels,
                                            DWORD usage, D3DFORMAT* format, D3DPOOL pool) {
  if (HRESULT hr = winsim::Fault("D3DXCheckTextureRequirements")) return hr;
  if (!device) return D3DERR_INVALIDCALL;
  TextureRequest r;
  r.width = width ? *width : D3DX_DEFAULT;
  r.height = height ? *height : D3DX_DEFAULT;
  r.levels = levels ? *levels : D3DX_DEFAULT;
  r.usage = usage;
  r.format = format ? *format : D3DFMT_UNKNOWN;
  r.pool = pool;
  if (HRESULT hr = winsim::d3dx9::ResolveTextureRequest(device, TextureKind::Plain, &r)) return hr;
  Report(r, width, height, nullptr, levels, format);
  return D3D_OK;
}

// The edge travels in and out through size.
HRESULT WINAPI D3DXCheckCubeTextureRequirements(LPDIRECT3DDEVICE9 device, UINT* size, UINT* levels, DWORD usage,
                                                D3DFORMAT* format, D3DPOOL pool) {
  if (HRESULT hr = winsim::Fault("D3DXCheckCubeTextureRequirements")) return hr;
  if (!device) return D3DERR_INVALIDCALL;
  TextureRequest r;
  r.width = size ? *size : D3DX_DEFAULT;
  r.levels = levels ? *levels : D3DX_DEFAULT;
  r.usage = usage;
  r.format = format ? *format : D3DFMT_UNKNOWN;
  r.pool = pool;
  if (HRESULT hr = winsim::d3dx9::ResolveTextureRequest(device, TextureKind::Cube, &r)) return hr;
  Report(r, size, nullptr, nullptr, levels, format);
  return D3D_OK;
}

// A null depth is read as D3DX_DEFAULT, which resolves to 1.
HRESULT WINAPI D3DXCheckVolumeTextureRequirements(LPDIRECT3DDEVICE9 device, UINT* width, UINT* height, UINT* depth,
                                                  UINT* levels, DWORD usage, D3DFORMAT* format, D3DPOOL pool) {
  if (HRESULT hr = winsim::Fault("D3DXCheckVolumeTextureRequirements")) return hr;
  if (!device) return D3DERR_INVALIDCALL;
  TextureRequest r;
  r.width = width ? *width : D3DX_DEFAULT;
  r.height = height ? *height : D3DX_DEFAULT;
  r.depth = depth ? *depth : D3DX_DEFAULT;
  r.levels = levels ? *levels : D3DX_DEFAULT;
  r.usage = usage;
  r.format = format ? *format : D3DFMT_UNKNOWN;
  r.pool = pool;
  if (HRESULT hr = winsim::d3dx9::ResolveTextureRequest(device, TextureKind::Volume, &r)) return hr;
  Report(r, width, height, depth, levels, format);
  return D3D_OK;
}

}  // extern "C"
