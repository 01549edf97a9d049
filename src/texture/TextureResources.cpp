// The creation calls of each texture kind and the messages of their failures.
#include "texture/TextureResources.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "diagnostics/LogStore.h"
#include "effect/Annotation.h"
#include "effect/FileWriteTime.h"
#include "effect/SemanticId.h"
#include "texture/DXTextureCache.h"
#include "texture/DepthStencilMap.h"
#include "texture/TextureCacheIndex.h"

namespace {

// -1 stands for "no size" or "no level count", which D3DX spells D3DX_DEFAULT.
UINT Size(int value) { return value < 0 ? D3DX_DEFAULT : static_cast<UINT>(value); }

// The viewport's size times the ratio, truncated toward zero; -1 (no size) for a negative ratio
// or one that is not a number. A product past the largest int is clamped before it is converted:
// D3DX then rounds it down to the largest texture the device holds.
int ScaledViewportSize(UINT viewportSize, float ratio) {
  if (!(ratio >= 0.0f)) return -1;
  // Example: a 1280-wide viewport with ratio 0.5 gives 640.0, which is truncated to 640. A NaN
  // ratio fails the >= test above and gives -1.
  const float size = static_cast<float>(viewportSize) * ratio;
  // 2147483648.0f is 2^31, the smallest float above INT_MAX. Converting a float at or above it to
  // int is undefined, hence the clamp.
  return size >= 2147483648.0f ? INT_MAX : static_cast<int>(size);
}

std::string Hex(HRESULT hr) {
  char code[16];
  // Eight upper-case hex digits; E_FAIL, for example, prints as 80004005.
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  return code;
}

std::string Description(HRESULT hr) {
  // An empty string when DXGetErrorDescription9A returns null.
  const char* text = DXGetErrorDescription9A(hr);
  return text ? text : "";
}

// Returns hr unchanged, so callers can append the message and fail in one statement.
// D3DERR_NOTAVAILABLE gets its own short text instead of a description.
HRESULT CreateFailed(EffectData& e, const std::string& name, HRESULT hr) {
  e.messages += "Error: failed to create texture (parameter: '" + name + "'): ";
  if (hr == D3DERR_NOTAVAILABLE)
    e.messages += "unsupported parameter\n";
  else
    e.messages += Description(hr) + " [" + Hex(hr) + "]\n";
  return hr;
}

HRESULT FillFailed(EffectData& e, const std::string& name, HRESULT hr) {
  e.messages += "Error: failed to fill texture (parameter: '" + name + "'): " + Description(hr) + " [" + Hex(hr) + "]\n";
  return hr;
}

// A 2D colour render target: with automatic mipmaps through the device when every level is
// wanted, else through D3DX with the requested count.
HRESULT CreateColorTarget(IDirect3DDevice9* device, const TextureData& t, ComPtr<IDirect3DTexture9>& texture) {
  // Level count 0 or -1 creates the texture through the device with Levels 0 and AUTOGENMIPMAP.
  // Any other count, for example 1, goes through D3DXCreateTexture with that count.
  if (t.levels == 0 || t.levels == -1)
    return device->CreateTexture(Size(t.width), Size(t.height), 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP,
                                 t.format, D3DPOOL_DEFAULT, texture.ReleaseAndGetAddressOf(), nullptr);
  return D3DXCreateTexture(device, Size(t.width), Size(t.height), Size(t.levels), D3DUSAGE_RENDERTARGET, t.format,
                           D3DPOOL_DEFAULT, texture.ReleaseAndGetAddressOf());
}

HRESULT CreateRenderColorTarget(IDirect3DDevice9* device, TextureData& t) {
  // A cube target uses only width as its edge length. No surface is stored for it, so t.surface
  // stays null after the release in CreateTextureResources.
  if (t.type == D3DXPT_TEXTURECUBE) {
    ComPtr<IDirect3DCubeTexture9> cube;
    const HRESULT hr = D3DXCreateCubeTexture(device, Size(t.width), Size(t.levels), D3DUSAGE_RENDERTARGET, t.format,
                                             D3DPOOL_DEFAULT, cube.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    t.texture = ComPtr<IDirect3DBaseTexture9>(cube.Get());
    return S_OK;
  }
  ComPtr<IDirect3DTexture9> texture;
  HRESULT hr = CreateColorTarget(device, t, texture);
  if (FAILED(hr)) return hr;
  ComPtr<IDirect3DSurface9> surface;
  // Level 0's surface is kept in t.surface next to the texture.
  hr = texture->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  t.texture = ComPtr<IDirect3DBaseTexture9>(texture.Get());
  t.surface = std::move(surface);
  return S_OK;
}

// The depth-stencil surface gets the size D3DX would grant a render texture of the requested
// size; the effect holds a 1x1 placeholder that scripts map back to the surface.
HRESULT CreateDepthStencilTarget(IDirect3DDevice9* device, TextureData& t) {
  // The probe is an A8R8G8B8 render texture created with the requested size and levels. Its
  // level-0 description gives the size D3DX actually granted. It is released when this block ends.
  D3DSURFACE_DESC granted{};
  {
    ComPtr<IDirect3DTexture9> probe;
    HRESULT hr = D3DXCreateTexture(device, Size(t.width), Size(t.height), Size(t.levels), D3DUSAGE_RENDERTARGET,
                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, probe.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = probe->GetLevelDesc(0, &granted);
    if (FAILED(hr)) return hr;
  }
  ComPtr<IDirect3DSurface9> surface;
  // The depth surface uses the granted width, height and multisample settings together with
  // t.format.
  HRESULT hr = device->CreateDepthStencilSurface(granted.Width, granted.Height, t.format, granted.MultiSampleType,
                                                 granted.MultiSampleQuality, FALSE, surface.ReleaseAndGetAddressOf(),
                                                 nullptr);
  if (FAILED(hr)) return hr;
  ComPtr<IDirect3DTexture9> placeholder;
  // The effect receives only this 1x1 managed texture. BindTextureParameter records it in
  // DepthStencilMap next to the real surface.
  hr = D3DXCreateTexture(device, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, placeholder.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  t.texture = ComPtr<IDirect3DBaseTexture9>(placeholder.Get());
  t.surface = std::move(surface);
  return S_OK;
}

// The render texture, and the depth surface (with a multisampled colour surface in front of the
// texture when the target antialiases) at the size of level 0.
HRESULT CreateOffScreenTarget(IDirect3DDevice9* device, TextureData& t, OffScreenData& o) {
  ComPtr<IDirect3DTexture9> texture;
  // The colour texture is built like a 2D colour target, with the same mip rules.
  HRESULT hr = CreateColorTarget(device, t, texture);
  if (FAILED(hr)) return hr;
  ComPtr<IDirect3DSurface9> level0;
  D3DSURFACE_DESC desc{};
  hr = texture->GetSurfaceLevel(0, level0.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = level0->GetDesc(&desc);
  if (FAILED(hr)) return hr;

  ComPtr<IDirect3DSurface9> multisampled;
  // With antialiasing, a colour surface is made at level 0's size with the multisample type and
  // quality of the current render target 0.
  if (o.antiAlias) {
    ComPtr<IDirect3DSurface9> current;
    D3DSURFACE_DESC currentDesc{};
    hr = device->GetRenderTarget(0, current.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = current->GetDesc(&currentDesc);
    if (SUCCEEDED(hr))
      hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, currentDesc.MultiSampleType,
                                      currentDesc.MultiSampleQuality, FALSE, multisampled.ReleaseAndGetAddressOf(),
                                      nullptr);
    // desc is then replaced by that surface's description, so the D24S8 depth surface below gets
    // the same multisample settings as the surface it pairs with.
    if (SUCCEEDED(hr)) hr = multisampled->GetDesc(&desc);
    if (FAILED(hr)) return hr;
  }
  ComPtr<IDirect3DSurface9> depth;
  hr = device->CreateDepthStencilSurface(desc.Width, desc.Height, D3DFMT_D24S8, desc.MultiSampleType,
                                         desc.MultiSampleQuality, FALSE, depth.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;

  // The records are written only after every creation has succeeded. On an early return, the local
  // ComPtrs release whatever was made.
  t.texture = ComPtr<IDirect3DBaseTexture9>(texture.Get());
  t.surface = std::move(level0);
  o.texture = std::move(texture);
  o.multisampledColorSurface = std::move(multisampled);
  o.depthSurface = std::move(depth);
  return S_OK;
}

// A file texture: shared when the same file version was loaded at the same size and levels.
HRESULT LoadFileTexture(IDirect3DDevice9* device, TextureData& t) {
  TextureCacheKey key;
  key.type = t.type;
  // The key holds the file's write time, so a file changed on disk is loaded again. Type, size and
  // level count separate loads of the same file made with different settings.
  key.fileTime = GetFileWriteTime(t.resourcePath);
  key.path = t.resourcePath;
  key.width = t.width;
  key.height = t.height;
  key.depth = t.depth;
  key.levels = t.levels;
  // On a hit, the cache object is shared through cacheRef and t.texture takes the texture it
  // holds, without reading the file.
  if (std::shared_ptr<DXTextureCache> cached = FindCachedTexture(key)) {
    t.cacheRef = std::move(cached);
    t.texture = ComPtr<IDirect3DBaseTexture9>(t.cacheRef->Texture());
    return S_OK;
  }

  WriteLog("Loading texture file: " + t.resourcePath, false);
  const char* path = t.resourcePath.c_str();
  ComPtr<IDirect3DBaseTexture9> texture;
  HRESULT hr;
  if (t.type == D3DXPT_TEXTURE3D) {
    ComPtr<IDirect3DVolumeTexture9> volume;
    // D3DFMT_UNKNOWN keeps the file's own format, so t.format is not used for file textures.
    // Size(-1) gives D3DX_DEFAULT, which takes the size from the file. The managed pool keeps the
    // texture through a device reset.
    hr = D3DXCreateVolumeTextureFromFileExA(device, path, Size(t.width), Size(t.height), Size(t.depth), Size(t.levels),
                                            0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, volume.ReleaseAndGetAddressOf());
    texture = ComPtr<IDirect3DBaseTexture9>(volume.Get());
  } else if (t.type == D3DXPT_TEXTURECUBE) {
    ComPtr<IDirect3DCubeTexture9> cube;
    hr = D3DXCreateCubeTextureFromFileExA(device, path, Size(t.width), Size(t.levels), 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                          cube.ReleaseAndGetAddressOf());
    texture = ComPtr<IDirect3DBaseTexture9>(cube.Get());
  } else {
    ComPtr<IDirect3DTexture9> plain;
    hr = D3DXCreateTextureFromFileExA(device, path, Size(t.width), Size(t.height), Size(t.levels), 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                      plain.ReleaseAndGetAddressOf());
    texture = ComPtr<IDirect3DBaseTexture9>(plain.Get());
  }
  if (FAILED(hr)) return hr;
  // A new cache object is made only after a successful load, and is stored so that later lookups
  // with the same key share it.
  t.cacheRef = std::make_shared<DXTextureCache>(texture.Get());
  t.texture = std::move(texture);
  StoreCachedTexture(key, t.cacheRef);
  return S_OK;
}

// The compiler's messages up to their terminator.
std::string BufferText(ID3DXBuffer* buffer) {
  // Copies up to the first NUL or the end of the buffer, whichever comes first, so an unterminated
  // buffer is still read only within its size.
  const char* text = static_cast<const char*>(buffer->GetBufferPointer());
  const size_t size = buffer->GetBufferSize();
  size_t length = 0;
  while (length < size && text[length] != '\0') ++length;
  return std::string(text, length);
}

// A texture filled by a texture shader from the effect's own file.
HRESULT FillShaderTexture(EffectData& e, const std::string& name, TextureData& t) {
  IDirect3DDevice9* device = e.device.Get();
  ComPtr<ID3DXBuffer> code;
  ComPtr<ID3DXBuffer> errors;
  // The entry point t.function is compiled from the effect's own file with profile t.target, which
  // is tx_1_0 unless a Target annotation named another.
  HRESULT hr = D3DXCompileShaderFromFileA(e.path.c_str(), nullptr, nullptr, t.function.c_str(), t.target.c_str(), 0,
                                          code.ReleaseAndGetAddressOf(), errors.ReleaseAndGetAddressOf(), nullptr);
  if (FAILED(hr)) {
    // The compiler's own message is preferred. If there is none, FillFailed reports the HRESULT's
    // description instead.
    const std::string text = errors ? BufferText(errors.Get()) : std::string();
    if (text.empty()) return FillFailed(e, name, hr);
    e.messages += "Error: failed to fill texture (parameter: '" + name + "'): " + text + "\n";
    return hr;
  }
  ComPtr<ID3DXTextureShader> shader;
  hr = D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), shader.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return FillFailed(e, name, hr);

  // Missing sizes become 64 and are written back into t. Depth is set this way even for 2D and
  // cube textures.
  if (t.width == -1) t.width = 64;
  if (t.height == -1) t.height = 64;
  if (t.depth == -1) t.depth = 64;
  ComPtr<IDirect3DBaseTexture9> texture;
  if (t.type == D3DXPT_TEXTURE3D) {
    ComPtr<IDirect3DVolumeTexture9> volume;
    hr = D3DXCreateVolumeTexture(device, Size(t.width), Size(t.height), Size(t.depth), Size(t.levels), 0, t.format,
                                 D3DPOOL_MANAGED, volume.ReleaseAndGetAddressOf());
    // A creation failure is reported with CreateFailed; a failed fill is reported with FillFailed
    // after the branches.
    if (FAILED(hr)) return CreateFailed(e, name, hr);
    hr = D3DXFillVolumeTextureTX(volume.Get(), shader.Get());
    texture = ComPtr<IDirect3DBaseTexture9>(volume.Get());
  } else if (t.type == D3DXPT_TEXTURECUBE) {
    ComPtr<IDirect3DCubeTexture9> cube;
    hr = D3DXCreateCubeTexture(device, Size(t.width), Size(t.levels), 0, t.format, D3DPOOL_MANAGED,
                               cube.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return CreateFailed(e, name, hr);
    hr = D3DXFillCubeTextureTX(cube.Get(), shader.Get());
    texture = ComPtr<IDirect3DBaseTexture9>(cube.Get());
  } else {
    ComPtr<IDirect3DTexture9> plain;
    hr = D3DXCreateTexture(device, Size(t.width), Size(t.height), Size(t.levels), 0, t.format, D3DPOOL_MANAGED,
                           plain.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return CreateFailed(e, name, hr);
    hr = D3DXFillTextureTX(plain.Get(), shader.Get());
    texture = ComPtr<IDirect3DBaseTexture9>(plain.Get());
  }
  if (FAILED(hr)) return FillFailed(e, name, hr);
  t.texture = std::move(texture);
  return S_OK;
}

}  // namespace

HRESULT CreateTextureResources(EffectData& e, D3DXHANDLE handle, int kind, TextureData& t, OffScreenData* o) {
  // Earlier resources are released first, so a failure anywhere below leaves the records empty.
  t.ReleaseResources();
  if (o) {
    o->texture.Reset();
    o->multisampledColorSurface.Reset();
    o->depthSurface.Reset();
  }
  IDirect3DDevice9* device = e.device.Get();

  // For a viewport-relative texture, width and height are recomputed on every call, overwriting
  // earlier values. For example, a 0.5 ratio on an 800x600 viewport gives 400x300.
  if (t.viewportRelative) {
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    t.width = ScaledViewportSize(viewport.Width, t.ratioX);
    t.height = ScaledViewportSize(viewport.Height, t.ratioY);
  }

  const std::string name = ParameterName(e.effect.Get(), handle);
  switch (kind) {
    case SemanticId::RenderColorTarget: {
      const HRESULT hr = CreateRenderColorTarget(device, t);
      if (FAILED(hr)) {
        t.ReleaseResources();
        return CreateFailed(e, name, hr);
      }
      return S_OK;
    }
    case SemanticId::RenderDepthStencilTarget: {
      const HRESULT hr = CreateDepthStencilTarget(device, t);
      if (FAILED(hr)) {
        t.ReleaseResources();
        return CreateFailed(e, name, hr);
      }
      return S_OK;
    }
    case SemanticId::OffScreenRenderTarget: {
      // An offscreen kind called without its declaration creates nothing and returns S_OK.
      if (!o) return S_OK;
      const HRESULT hr = CreateOffScreenTarget(device, t, *o);
      if (FAILED(hr)) {
        t.ReleaseResources();
        return CreateFailed(e, name, hr);
      }
      return S_OK;
    }
    default:
      break;
  }
  // The remaining kinds use a file when resourcePath is set; otherwise a texture shader when a
  // function is set. If neither is set, the call returns S_OK with no texture.
  if (!t.resourcePath.empty()) {
    const HRESULT hr = LoadFileTexture(device, t);
    if (FAILED(hr)) {
      t.ReleaseResources();
      return CreateFailed(e, name, hr);
    }
    return S_OK;
  }
  if (!t.function.empty()) {
    const HRESULT hr = FillShaderTexture(e, name, t);
    // FillShaderTexture has already written its message, so only the records are released here.
    if (FAILED(hr)) t.ReleaseResources();
    return hr;
  }
  return S_OK;
}

void BindTextureParameter(EffectData& e, D3DXHANDLE handle, TextureData& t) {
  // SetTexture runs even when the texture is null, which clears the slot. A DepthStencilMap entry
  // is added only for a depth-stencil target that has a texture.
  e.effect->SetTexture(handle, t.texture.Get());
  if (t.depthStencil && t.texture) DepthStencilMap::Add(t.texture.Get(), t.surface.Get());
}
