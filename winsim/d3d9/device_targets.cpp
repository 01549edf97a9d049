// Render targets, the depth-stencil surface, clears and the surface copies (StretchRect,
// ColorFill, UpdateSurface, GetRenderTargetData), all writing real pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/surface.h"
#include "d3d9/texture.h"
#include "d3d9/trace.h"

namespace winsim::d3d9 {
namespace {

// Spans the whole surface as an exclusive right/bottom rectangle, so a 640x480 surface gives
// {0,0,640,480}.
RECT FullRect(const Surface& s) { return {0, 0, LONG(s.Desc().Width), LONG(s.Desc().Height)}; }

// Overlap of two rectangles; when they do not overlap, right and bottom are pulled back to left
// and top, so the result is empty rather than inverted. Example: {0,0,10,10} with {20,0,30,10}
// gives {20,0,20,10}, zero wide.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Accepts only non-empty rectangles lying wholly inside the surface. The UINT casts are reached
// only after left and top are known to be non-negative and right and bottom larger still.
bool ValidRectIn(const RECT& r, const Surface& s) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= s.Desc().Width &&
         UINT(r.bottom) <= s.Desc().Height;
}

std::string RectText(const RECT& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", long(r.left), long(r.top), long(r.right), long(r.bottom));
  return text;
}

std::string Hex8(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", unsigned(value));
  return text;
}

std::string FloatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(value));
  return text;
}

const char* FilterName(D3DTEXTUREFILTERTYPE filter) {
  switch (filter) {
    case D3DTEXF_NONE: return "NONE";
    case D3DTEXF_POINT: return "POINT";
    case D3DTEXF_LINEAR: return "LINEAR";
    case D3DTEXF_ANISOTROPIC: return "ANISOTROPIC";
    default: return "OTHER";
  }
}

// Copies `src` inside `srcRect` to `dst` inside `dstRect`, scaling by point sampling or, for
// D3DTEXF_LINEAR, bilinear filtering; same-format copies of the same size copy bytes.
void CopyPixels(const Surface& src, const RECT& srcRect, Surface& dst, const RECT& dstRect,
                D3DTEXTUREFILTERTYPE filter) {
  // Three paths: a depth copy and a byte copy when format and size match (the filter is then
  // ignored), otherwise per-pixel conversion through Read and Write as RGBA floats.
  const Image& in = src.Pixels();
  Image& out = dst.Pixels();
  const LONG sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const LONG dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  if (in.Format() == out.Format() && sw == dw && sh == dh) {
    if (in.IsDepth()) {
      // Depth images are copied row by row from both the depth and the stencil planes, indexed by
      // pixel rather than by byte pitch.
      for (LONG y = 0; y < sh; ++y) {
        const size_t from = size_t(srcRect.top + y) * in.Width() + srcRect.left;
        const size_t to = size_t(dstRect.top + y) * out.Width() + dstRect.left;
        std::copy_n(in.Depth() + from, sw, out.Depth() + to);
        std::copy_n(in.Stencil() + from, sw, out.Stencil() + to);
      }
      return;
    }
    const UINT bytes = in.Info().bytes;
    for (LONG y = 0; y < sh; ++y)
      std::memcpy(out.Bytes() + size_t(dstRect.top + y) * out.Pitch() + size_t(dstRect.left) * bytes,
                  in.Bytes() + size_t(srcRect.top + y) * in.Pitch() + size_t(srcRect.left) * bytes, size_t(sw) * bytes);
    return;
  }
  // Bilinear filtering is used only when the size changes; an equal-size copy between different
  // formats samples point-wise.
  const bool linear = filter == D3DTEXF_LINEAR && (sw != dw || sh != dh);
  for (LONG y = 0; y < dh; ++y) {
    for (LONG x = 0; x < dw; ++x) {
      // The source position of each destination pixel centre. Example: shrinking a 4-wide
      // rectangle to 2 gives u=1.0 for x=0 and u=3.0 for x=1, so point sampling reads source
      // columns 1 and 3.
      const float u = (float(x) + 0.5f) * float(sw) / float(dw);  // source position, in pixels
      const float v = (float(y) + 0.5f) * float(sh) / float(dh);
      float rgba[4] = {0, 0, 0, 1};
      if (linear) {
        // Shifting back by half a pixel yields texel coordinates; clamping keeps edge pixels from
        // reading outside the rectangle. With u=1.0 this gives fx=0.5, x0=0, x1=1 and ax=0.5, an
        // even mix of columns 0 and 1.
        const float fx = std::clamp(u - 0.5f, 0.0f, float(sw - 1)), fy = std::clamp(v - 0.5f, 0.0f, float(sh - 1));
        const LONG x0 = LONG(fx), y0 = LONG(fy);
        const LONG x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
        const float ax = fx - float(x0), ay = fy - float(y0);
        float c00[4], c10[4], c01[4], c11[4];
        in.Read(srcRect.left + x0, srcRect.top + y0, c00);
        in.Read(srcRect.left + x1, srcRect.top + y0, c10);
        in.Read(srcRect.left + x0, srcRect.top + y1, c01);
        in.Read(srcRect.left + x1, srcRect.top + y1, c11);
        for (int i = 0; i < 4; ++i)
          rgba[i] = (c00[i] * (1 - ax) + c10[i] * ax) * (1 - ay) + (c01[i] * (1 - ax) + c11[i] * ax) * ay;
      } else {
        // The min keeps rounding at the far edge inside the rectangle.
        in.Read(srcRect.left + std::min(LONG(u), sw - 1), srcRect.top + std::min(LONG(v), sh - 1), rgba);
      }
      out.Write(dstRect.left + x, dstRect.top + y, rgba);
    }
  }
}

}  // namespace

// The area a clear may touch on one surface: the surface bounds cut by the shared viewport, then
// by the scissor rectangle when scissor testing is on. Example: a viewport at (100,50) sized
// 200x100 on a 256x256 target gives {100,50,256,150}.
RECT Device::ClearArea(const Surface& target) const {
  const D3DVIEWPORT9& vp = state_.viewport;
  RECT area = Intersect(FullRect(target), {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)});
  if (state_.renderStates[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, state_.scissor);
  return area;
}

HRESULT STDMETHODCALLTYPE Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  // Any nonzero result from Fault is returned before arguments are checked or state changes; every
  // entry point below starts the same way.
  if (HRESULT hr = Fault("IDirect3DDevice9::SetRenderTarget")) return hr;
  // The second bound keeps the index inside the slots indexed below, whatever caps_ reports.
  if (index >= caps_.NumSimultaneousRTs || index >= 4) return D3DERR_INVALIDCALL;
  if (index == 0 && !surface) return D3DERR_INVALIDCALL;
  Surface* target = AsSurface(surface);
  // A non-null surface must convert to this device's Surface and be a render target; a null
  // surface in slots 1 to 3 unbinds that slot.
  if (surface && (!target || !Owns(target) || !target->IsRenderTarget())) return D3DERR_INVALIDCALL;
  renderTargets_[index].Reset(surface);
  // target is non-null here because slot 0 rejected a null surface above.
  if (index == 0) {
    // A new first target brings a viewport and scissor rectangle of its whole size.
    const D3DSURFACE_DESC& desc = target->Desc();
    state_.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    state_.scissor = {0, 0, LONG(desc.Width), LONG(desc.Height)};
  }
  if (TraceEnabled()) TraceLine("SetRenderTarget " + std::to_string(index) + " " + SurfaceName(surface));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  // The out pointer is nulled first so it is null on every failure path.
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetRenderTarget")) return hr;
  if (!surface || index >= caps_.NumSimultaneousRTs || index >= 4) return D3DERR_INVALIDCALL;
  // An empty slot reports D3DERR_NOTFOUND rather than a null success.
  if (!renderTargets_[index]) return D3DERR_NOTFOUND;
  *surface = renderTargets_[index].get();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetDepthStencilSurface")) return hr;
  Surface* depth = AsSurface(surface);
  // Null is allowed and unbinds the depth-stencil surface.
  if (surface && (!depth || !Owns(depth) || !depth->IsDepthStencil())) return D3DERR_INVALIDCALL;
  depthStencil_.Reset(surface);
  if (TraceEnabled()) TraceLine("SetDepthStencilSurface " + SurfaceName(surface));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetDepthStencilSurface")) return hr;
  if (!surface) return D3DERR_INVALIDCALL;
  if (!depthStencil_) return D3DERR_NOTFOUND;
  *surface = depthStencil_.get();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                        DWORD stencil) {
  if (HRESULT hr = Fault("IDirect3DDevice9::Clear")) return hr;
  const DWORD all = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  // Rejects an empty flag set, unknown flag bits, and a rectangle count without rectangles.
  if (flags == 0 || (flags & ~all) || (count && !rects)) return D3DERR_INVALIDCALL;
  Surface* depth = AsSurface(depthStencil_.get());
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return D3DERR_INVALIDCALL;
  // depth is non-null here, since the previous check fails whenever a stencil clear has no depth
  // surface.
  if ((flags & D3DCLEAR_STENCIL) && !depth->Pixels().Info().stencil) return D3DERR_INVALIDCALL;
  // Written as a negated range test, so a NaN z is rejected too.
  if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;

  // Each surface is cleared inside the viewport (and scissor rectangle), cut by each rectangle.
  auto forEachArea = [&](Surface& surface, auto&& fill) {
    // Each surface gets its own ClearArea, so targets of different sizes are each clipped to their
    // own bounds.
    const RECT area = ClearArea(surface);
    // A zero count clears the whole area once; otherwise each D3DRECT is clipped to the area and
    // filled separately.
    if (!count) return fill(area);
    for (DWORD i = 0; i < count; ++i) fill(Intersect(area, {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}));
  };
  if (flags & D3DCLEAR_TARGET) {
    // Every bound slot is cleared, not only slot 0; empty slots are skipped.
    for (auto& binding : renderTargets_) {
      if (Surface* target = AsSurface(binding.get()))
        forEachArea(*target, [&](const RECT& r) { target->Pixels().FillColor(r, color); });
    }
  }
  if (flags & D3DCLEAR_ZBUFFER) forEachArea(*depth, [&](const RECT& r) { depth->Pixels().FillDepth(r, z); });
  if (flags & D3DCLEAR_STENCIL)
    forEachArea(*depth, [&](const RECT& r) { depth->Pixels().FillStencil(r, uint8_t(stencil)); });

  if (TraceEnabled()) {
    std::string names;
    if (flags & D3DCLEAR_TARGET) names += "TARGET";
    // Flag names are joined with '|' in TARGET, ZBUFFER, STENCIL order.
    if (flags & D3DCLEAR_ZBUFFER) names += names.empty() ? "ZBUFFER" : "|ZBUFFER";
    if (flags & D3DCLEAR_STENCIL) names += names.empty() ? "STENCIL" : "|STENCIL";
    std::string line = "Clear " + names + " color=" + Hex8(color) + " z=" + FloatText(z) +
                       " stencil=" + std::to_string(stencil);
    if (count) line += " rects=" + std::to_string(count);
    TraceLine(line);
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                              IDirect3DSurface9* dest, const RECT* destRect,
                                              D3DTEXTUREFILTERTYPE filter) {
  if (HRESULT hr = Fault("IDirect3DDevice9::StretchRect")) return hr;
  Surface* src = AsSurface(source);
  Surface* dst = AsSurface(dest);
  // A surface cannot be copied onto itself, and both must convert to this device's Surface.
  if (!src || !dst || src == dst || !Owns(src) || !Owns(dst)) return D3DERR_INVALIDCALL;
  if (src->Desc().Pool != D3DPOOL_DEFAULT || dst->Desc().Pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Only NONE, POINT and LINEAR filters are accepted; anisotropic is rejected.
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  const RECT from = sourceRect ? *sourceRect : FullRect(*src);
  const RECT to = destRect ? *destRect : FullRect(*dst);
  // Missing rectangles mean the whole surface; given ones must be non-empty and inside their
  // surface.
  if (!ValidRectIn(from, *src) || !ValidRectIn(to, *dst)) return D3DERR_INVALIDCALL;
  const bool srcDepth = src->Pixels().IsDepth(), dstDepth = dst->Pixels().IsDepth();
  // A depth copy needs both sides to be depth, whole surfaces with no rectangles, matching format
  // and size, and no open scene.
  if (srcDepth || dstDepth) {
    // Depth-stencil copies: whole surfaces of one format and size, outside a scene.
    if (!srcDepth || !dstDepth || sourceRect || destRect || inScene_ || src->Desc().Format != dst->Desc().Format ||
        src->Desc().Width != dst->Desc().Width || src->Desc().Height != dst->Desc().Height)
      return D3DERR_INVALIDCALL;
  } else {
    // The destination is a render target or a plain surface; textures that are not render
    // targets cannot receive a copy.
    if (!dst->IsRenderTarget() && !(dst->IsPlain() && dst->Pixels().IsColor())) return D3DERR_INVALIDCALL;
    // Format conversion happens only between color formats; if either side is not a color image,
    // the formats must match.
    if (!src->Pixels().IsColor() || !dst->Pixels().IsColor()) {
      if (src->Desc().Format != dst->Desc().Format) return D3DERR_INVALIDCALL;
    }
  }
  // Differing rectangle sizes are scaled by CopyPixels with the chosen filter.
  CopyPixels(*src, from, *dst, to, filter);
  if (TraceEnabled()) {
    std::string line = "StretchRect " + src->Name();
    if (sourceRect) line += " " + RectText(from);
    line += " -> " + dst->Name();
    if (destRect) line += " " + RectText(to);
    TraceLine(line + " filter=" + FilterName(filter));
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
  if (HRESULT hr = Fault("IDirect3DDevice9::ColorFill")) return hr;
  Surface* target = AsSurface(surface);
  // The target must be a color image in the default pool, and then a render target or a plain
  // surface.
  if (!target || !Owns(target) || target->Desc().Pool != D3DPOOL_DEFAULT || !target->Pixels().IsColor())
    return D3DERR_INVALIDCALL;
  if (!target->IsRenderTarget() && !target->IsPlain()) return D3DERR_INVALIDCALL;
  const RECT area = rect ? *rect : FullRect(*target);
  // A missing rectangle fills the whole surface; a given one must be non-empty and inside it.
  if (!ValidRectIn(area, *target)) return D3DERR_INVALIDCALL;
  target->Pixels().FillColor(area, color);
  if (TraceEnabled())
    TraceLine("ColorFill " + target->Name() + " color=" + Hex8(color) + (rect ? " rect=" + RectText(area) : ""));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                                IDirect3DSurface9* dest, const POINT* destPoint) {
  if (HRESULT hr = Fault("IDirect3DDevice9::UpdateSurface")) return hr;
  Surface* src = AsSurface(source);
  Surface* dst = AsSurface(dest);
  if (!src || !dst || !Owns(src) || !Owns(dst)) return D3DERR_INVALIDCALL;
  // Copies only from system memory into the default pool, same format, non-depth, into a
  // destination without multisampling.
  if (src->Desc().Pool != D3DPOOL_SYSTEMMEM || dst->Desc().Pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (src->Desc().Format != dst->Desc().Format || src->Pixels().IsDepth() ||
      dst->Desc().MultiSampleType != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  const RECT from = sourceRect ? *sourceRect : FullRect(*src);
  if (!ValidRectIn(from, *src)) return D3DERR_INVALIDCALL;
  const POINT at = destPoint ? *destPoint : POINT{0, 0};
  // The destination rectangle has the source rectangle's size, placed at the point. Example: from
  // {2,2,6,5} at (10,0) gives {10,0,14,3}. Matching format and size send CopyPixels down its
  // byte-copy path.
  const RECT to{at.x, at.y, at.x + (from.right - from.left), at.y + (from.bottom - from.top)};
  // The whole placed rectangle must fit inside the destination; it is not clipped.
  if (!ValidRectIn(to, *dst)) return D3DERR_INVALIDCALL;
  CopyPixels(*src, from, *dst, to, D3DTEXF_NONE);
  if (TraceEnabled()) TraceLine("UpdateSurface " + src->Name() + " -> " + dst->Name());
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
  if (HRESULT hr = Fault("IDirect3DDevice9::UpdateTexture")) return hr;
  if (!source || !dest) return D3DERR_INVALIDCALL;
  auto* srcChild = dynamic_cast<DeviceChild*>(source);
  auto* dstChild = dynamic_cast<DeviceChild*>(dest);
  // Both textures must belong to this device and be of the same resource type, so the matching
  // casts below succeed together.
  if (!Owns(srcChild) || !Owns(dstChild) || source->GetType() != dest->GetType()) return D3DERR_INVALIDCALL;
  // The levels of the destination take the source's levels of the same size.
  auto copyLevels = [&](auto* from, auto* to, UINT faces) -> HRESULT {
    // As with UpdateSurface, the source must be in system memory, the destination in the default
    // pool, and the formats equal.
    if (from->Pool() != D3DPOOL_SYSTEMMEM || to->Pool() != D3DPOOL_DEFAULT || from->Format() != to->Format())
      return D3DERR_INVALIDCALL;
    // Extra source levels are skipped from the top. Example: a 5-level source into a 3-level
    // destination gives skip=2, so destination level 0 takes source level 2.
    const UINT skip = from->Levels() > to->Levels() ? from->Levels() - to->Levels() : 0;
    for (UINT face = 0; face < faces; ++face) {
      // When the destination has more levels than the source, the levels past the source's count
      // are left as they were.
      for (UINT level = 0; level < to->Levels() && level + skip < from->Levels(); ++level) {
        Surface* s = nullptr;
        Surface* d = nullptr;
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(from)>, CubeTexture>) {
          s = from->Face(face, level + skip), d = to->Face(face, level);
        } else {
          s = from->Level(level + skip), d = to->Level(level);
        }
        // Each level pair must match in size; a mismatch returns at once, leaving levels copied
        // earlier in place.
        if (s->Desc().Width != d->Desc().Width || s->Desc().Height != d->Desc().Height) return D3DERR_INVALIDCALL;
        CopyPixels(*s, FullRect(*s), *d, FullRect(*d), D3DTEXF_NONE);
      }
    }
    return D3D_OK;
  };
  if (auto* from = dynamic_cast<Texture*>(source)) return copyLevels(from, dynamic_cast<Texture*>(dest), 1);
  // Cube textures repeat the level copy for each of their 6 faces.
  if (auto* from = dynamic_cast<CubeTexture*>(source)) return copyLevels(from, dynamic_cast<CubeTexture*>(dest), 6);
  return D3DERR_INVALIDCALL;  // volume textures are not updated by winsim
}

HRESULT STDMETHODCALLTYPE Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetRenderTargetData")) return hr;
  Surface* src = AsSurface(renderTarget);
  Surface* dst = AsSurface(dest);
  // The source must be a render target of this device.
  if (!src || !dst || !Owns(src) || !Owns(dst) || !src->IsRenderTarget()) return D3DERR_INVALIDCALL;
  // The destination must be in system memory with the source's exact format and size, and the
  // source must not be multisampled, so the copy is a plain byte copy.
  if (dst->Desc().Pool != D3DPOOL_SYSTEMMEM || src->Desc().MultiSampleType != D3DMULTISAMPLE_NONE ||
      src->Desc().Format != dst->Desc().Format || src->Desc().Width != dst->Desc().Width ||
      src->Desc().Height != dst->Desc().Height)
    return D3DERR_INVALIDCALL;
  CopyPixels(*src, FullRect(*src), *dst, FullRect(*dst), D3DTEXF_NONE);
  if (TraceEnabled()) TraceLine("GetRenderTargetData " + src->Name() + " -> " + dst->Name());
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetFrontBufferData")) return hr;
  Surface* dst = AsSurface(dest);
  // The front buffer is the last presented image: winsim's single back buffer, as A8R8G8B8.
  if (swapChain != 0 || !dst || !Owns(dst) || dst->Desc().Pool != D3DPOOL_SYSTEMMEM ||
      dst->Desc().Format != D3DFMT_A8R8G8B8 || dst->Desc().Width != backBuffer_->Desc().Width ||
      dst->Desc().Height != backBuffer_->Desc().Height)
    return D3DERR_INVALIDCALL;
  // Only the format and size of the destination are checked against the back buffer; CopyPixels
  // converts to A8R8G8B8 when the back buffer's format differs.
  CopyPixels(*backBuffer_, FullRect(*backBuffer_), *dst, FullRect(*dst), D3DTEXF_NONE);
  return D3D_OK;
}

}  // namespace winsim::d3d9

namespace winsim {

// Returns every pixel of a color or depth surface as four floats, row by row, through Image::Read,
// and returns false for null arguments and other images.
bool ReadSurface(IDirect3DSurface9* surface, SurfacePixels* pixels) {
  d3d9::Surface* s = d3d9::AsSurface(surface);
  if (!s || !pixels) return false;
  const d3d9::Image& image = s->Pixels();
  if (!image.IsColor() && !image.IsDepth()) return false;
  pixels->width = image.Width();
  pixels->height = image.Height();
  pixels->format = uint32_t(image.Format());
  // Four floats per pixel, zeroed first. Example: a 2x3 image gives 24 floats, and pixel (1,2)
  // starts at index (2*2+1)*4 = 20.
  pixels->rgba.assign(size_t(image.Width()) * image.Height() * 4, 0.0f);
  for (UINT y = 0; y < image.Height(); ++y)
    for (UINT x = 0; x < image.Width(); ++x) image.Read(x, y, &pixels->rgba[(size_t(y) * image.Width() + x) * 4]);
  return true;
}

}  // namespace winsim
