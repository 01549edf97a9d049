// The adapter object: identity, capabilities, format support and device creation.
#include "d3d9/direct3d.h"

#include <cstdio>
#include <cstring>

#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/formats.h"

namespace winsim::d3d9 {
namespace {

// Any value in the closed range HAL through NULLREF passes. Zero or any value outside the range
// makes every caller below return D3DERR_INVALIDCALL.
bool ValidType(D3DDEVTYPE type) { return type >= D3DDEVTYPE_HAL && type <= D3DDEVTYPE_NULLREF; }

}  // namespace

// Starts from a value-initialised D3DCAPS9, so every field not assigned below reads as zero. Fixed
// capability bits are mixed with values taken from the configuration. GetDeviceCaps and
// CreateDevice both call this, so a device and a caps query see the same numbers for the same
// configuration.
D3DCAPS9 BuildCaps(const DeviceConfig& config) {
  D3DCAPS9 caps{};
  // The type comes from the configuration, not from the type GetDeviceCaps was asked about. A
  // query for D3DDEVTYPE_REF therefore reports whatever type the configuration holds.
  caps.DeviceType = D3DDEVTYPE(config.deviceType);
  caps.AdapterOrdinal = 0;
  caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_FULLSCREENGAMMA;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                 D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                 D3DDEVCAPS_PUREDEVICE;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP |
                           D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_SEPARATEALPHABLEND |
                           D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
  caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                     D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                     D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  // Removal is applied after addition, so a bit named in both masks ends up cleared. For example,
  // adding and removing D3DPTEXTURECAPS_POW2 leaves it off.
  caps.TextureCaps = (caps.TextureCaps | config.textureCapsAdded) & ~config.textureCapsRemoved;
  const DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                        D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  // Plain, cube and volume textures all report the same filter set.
  caps.TextureFilterCaps = caps.CubeTextureFilterCaps = caps.VolumeTextureFilterCaps = filters;
  caps.TextureAddressCaps = caps.VolumeTextureAddressCaps =
      D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER |
      D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  caps.MaxTextureWidth = config.maxTextureWidth;
  caps.MaxTextureHeight = config.maxTextureHeight;
  caps.MaxVolumeExtent = config.maxVolumeExtent;
  caps.MaxTextureRepeat = 8192;
  // Taken as the larger of the two configured maximum sizes. For example, 4096 x 2048 gives an
  // aspect ratio limit of 4096.
  caps.MaxTextureAspectRatio = std::max(config.maxTextureWidth, config.maxTextureHeight);
  caps.MaxAnisotropy = 16;
  caps.MaxVertexW = 1e10f;
  caps.GuardBandLeft = caps.GuardBandTop = -1e8f;
  caps.GuardBandRight = caps.GuardBandBottom = 1e8f;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  caps.MaxActiveLights = 8;
  caps.MaxUserClipPlanes = 6;
  caps.MaxVertexBlendMatrices = 4;
  caps.MaxVertexBlendMatrixIndex = 0;
  caps.MaxPointSize = 64.0f;
  // 0x00FFFFFF is 16777215, used as the limit for both primitive count and vertex index.
  caps.MaxPrimitiveCount = 0x00FFFFFF;
  caps.MaxVertexIndex = 0x00FFFFFF;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 255;
  caps.VertexShaderVersion = config.vertexShaderVersion;
  caps.MaxVertexShaderConst = 256;
  caps.PixelShaderVersion = config.pixelShaderVersion;
  caps.PixelShader1xMaxValue = 65504.0f;
  caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES;
  caps.MasterAdapterOrdinal = 0;
  caps.AdapterOrdinalInGroup = 0;
  caps.NumberOfAdaptersInGroup = 1;
  caps.NumSimultaneousRTs = config.maxSimultaneousRenderTargets;
  caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                               D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  // The shader-2 and shader-3 fields are set only when the major version reaches them. Otherwise
  // they keep the zero from the initialiser. For example, vs 3.0 with ps 1.4 sets
  // VS20Caps.NumTemps and the 512 vertex slots, but leaves PS20Caps and the pixel shader slots at
  // zero.
  const DWORD vsMajor = D3DSHADER_VERSION_MAJOR(config.vertexShaderVersion);
  const DWORD psMajor = D3DSHADER_VERSION_MAJOR(config.pixelShaderVersion);
  if (vsMajor >= 2) caps.VS20Caps.NumTemps = 12;
  // The comma operator keeps both PS20Caps assignments under the one condition.
  if (psMajor >= 2) caps.PS20Caps.NumTemps = 12, caps.PS20Caps.NumInstructionSlots = 96;
  if (vsMajor >= 3) caps.MaxVertexShader30InstructionSlots = 512;
  if (psMajor >= 3) caps.MaxPixelShader30InstructionSlots = 512;
  return caps;
}

// The order of the checks decides the answer. Unknown or configuration-refused formats fail first,
// then buffers are judged by format alone. After that, Other-kind formats are refused,
// depth-stencil usage admits only depth formats, depth formats are refused for any other usage,
// and render-target usage needs the table flag. Everything else is accepted.
bool FormatSupported(const DeviceConfig& config, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
  const FormatInfo* info = FindFormat(format);
  if (!info) return false;
  // A linear scan of the refusal list, so a duplicate entry changes nothing.
  for (uint32_t refused : config.unsupportedFormats)
    if (refused == uint32_t(format)) return false;
  // VERTEXDATA, INDEX16 and INDEX32 are Other-kind in the format table, so these buffer checks
  // must run before the Other rejection below or buffers would always fail.
  if (type == D3DRTYPE_VERTEXBUFFER) return format == D3DFMT_VERTEXDATA;
  if (type == D3DRTYPE_INDEXBUFFER) return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
  if (info->kind == FormatKind::Other) return false;
  // Depth-stencil usage wins over render-target usage. When both bits are set, only this depth
  // test applies.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    return info->kind == FormatKind::Depth && (type == D3DRTYPE_SURFACE || type == D3DRTYPE_TEXTURE);
  }
  // A depth format without depth-stencil usage is refused. For example, a plain D24S8 texture is
  // unavailable.
  if (info->kind == FormatKind::Depth) return false;
  if (usage & D3DUSAGE_RENDERTARGET) {
    // For example, A8R8G8B8 as a render-target texture passes, but R8G8B8 fails because its table
    // flag is false. Volume textures and volumes fail for every format.
    return info->renderTarget && type != D3DRTYPE_VOLUMETEXTURE && type != D3DRTYPE_VOLUME;
  }
  // Colour and compressed formats with any other usage bits are accepted. For example, a DXT1
  // texture or a dynamic L8 texture passes.
  return true;
}

Direct3D::Direct3D() : ComObject(com::Lifetime::Own, nullptr, nullptr) {}

HRESULT STDMETHODCALLTYPE Direct3D::RegisterSoftwareDevice(void*) { return D3DERR_NOTAVAILABLE; }

UINT STDMETHODCALLTYPE Direct3D::GetAdapterCount() { return 1; }

HRESULT STDMETHODCALLTYPE Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
  // The fault hook runs before argument checks, so an injected failure is returned even for an
  // invalid adapter or a null pointer.
  if (HRESULT hr = Fault("IDirect3D9::GetAdapterIdentifier")) return hr;
  if (adapter != 0 || !identifier) return D3DERR_INVALIDCALL;
  // Zeroing first leaves every field not written below at zero. The flags argument is ignored.
  std::memset(identifier, 0, sizeof *identifier);
  // The "%s" format keeps configured text from being read as format directives. snprintf truncates
  // to the array size and always null-terminates.
  std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", "winsim.dll");
  std::snprintf(identifier->Description, sizeof identifier->Description, "%s", Config().adapterDescription.c_str());
  std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "%s", "\\\\.\\DISPLAY1");
  // The configured 64-bit driver version is written whole into the quad part.
  identifier->DriverVersion.QuadPart = LONGLONG(Config().driverVersion);
  identifier->VendorId = Config().vendorId;
  identifier->DeviceId = Config().deviceId;
  identifier->WHQLLevel = 1;
  return D3D_OK;
}

// One mode, and only for X8R8G8B8. Any other format reports zero modes.
UINT STDMETHODCALLTYPE Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  return adapter == 0 && format == D3DFMT_X8R8G8B8 ? 1 : 0;
}

HRESULT STDMETHODCALLTYPE Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) {
  // Mode 0 is the only mode. It forwards to GetAdapterDisplayMode so the enumerated mode and the
  // current mode always agree.
  if (adapter != 0 || mode != 0 || format != D3DFMT_X8R8G8B8 || !out) return D3DERR_INVALIDCALL;
  return GetAdapterDisplayMode(adapter, out);
}

// Reports the configured display size at a refresh rate of 60, in X8R8G8B8.
HRESULT STDMETHODCALLTYPE Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
  *mode = {Config().displayWidth, Config().displayHeight, 60, D3DFMT_X8R8G8B8};
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                    D3DFORMAT backBufferFormat, BOOL windowed) {
  if (adapter != 0 || !ValidType(type)) return D3DERR_INVALIDCALL;
  // The adapter format must be X8R8G8B8. Only a windowed check may pass D3DFMT_UNKNOWN, so a
  // fullscreen query with UNKNOWN returns D3DERR_NOTAVAILABLE.
  if (adapterFormat != D3DFMT_X8R8G8B8 && !(windowed && adapterFormat == D3DFMT_UNKNOWN)) return D3DERR_NOTAVAILABLE;
  const FormatInfo* info = FindFormat(backBufferFormat);
  // An UNKNOWN back buffer is accepted. Any other back buffer must be a known render-target
  // format, so R8G8B8 is refused.
  if (backBufferFormat != D3DFMT_UNKNOWN && (!info || !info->renderTarget)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                                      D3DRESOURCETYPE resourceType, D3DFORMAT format) {
  // The adapter format argument is unnamed and ignored. The answer comes only from FormatSupported
  // over the current configuration.
  if (HRESULT hr = Fault("IDirect3D9::CheckDeviceFormat")) return hr;
  if (adapter != 0 || !ValidType(type)) return D3DERR_INVALIDCALL;
  return FormatSupported(Config(), usage, resourceType, format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                                               D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) {
  // Cleared before any check, so every failing call leaves zero quality levels in the output.
  if (qualityLevels) *qualityLevels = 0;
  if (adapter != 0 || !ValidType(type)) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(format);
  // The format must be a depth format or a render-target colour format. The windowed flag is
  // ignored.
  if (!info || (info->kind != FormatKind::Depth && !info->renderTarget)) return D3DERR_NOTAVAILABLE;
  // D3DMULTISAMPLE_NONE always passes. Other types compare numerically with the configured
  // maximum; for example, with a maximum of 4, type 4 passes and type 8 fails.
  if (multiSample != D3DMULTISAMPLE_NONE && (UINT(multiSample) > Config().maxMultiSampleType)) return D3DERR_NOTAVAILABLE;
  // A successful check always reports exactly one quality level.
  if (qualityLevels) *qualityLevels = 1;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT target,
                                                           D3DFORMAT depth) {
  if (adapter != 0 || !ValidType(type)) return D3DERR_INVALIDCALL;
  const FormatInfo* targetInfo = FindFormat(target);
  const FormatInfo* depthInfo = FindFormat(depth);
  // Only the kinds are checked, not bit depths or sizes. For example, R5G6B5 with D32 passes, and
  // the adapter format is ignored.
  if (!targetInfo || !targetInfo->renderTarget || !depthInfo || depthInfo->kind != FormatKind::Depth)
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Direct3D::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                                                D3DFORMAT target) {
  if (adapter != 0 || !ValidType(type)) return D3DERR_INVALIDCALL;
  const FormatInfo* s = FindFormat(source);
  const FormatInfo* t = FindFormat(target);
  // The source must be Color-kind, so compressed, depth and Other sources fail. The target must
  // carry the render-target flag. For example, L8 to A8R8G8B8 succeeds, while DXT1 to X8R8G8B8
  // does not.
  return s && t && s->kind == FormatKind::Color && t->renderTarget ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  // The caps are rebuilt from the current configuration on every call, so a configuration change
  // between calls shows up in the next result.
  if (HRESULT hr = Fault("IDirect3D9::GetDeviceCaps")) return hr;
  if (adapter != 0 || !ValidType(type) || !caps) return D3DERR_INVALIDCALL;
  *caps = BuildCaps(Config());
  return D3D_OK;
}

HMONITOR STDMETHODCALLTYPE Direct3D::GetAdapterMonitor(UINT adapter) {
  // The handle is this object's own address cast to HMONITOR, nonzero only for adapter 0. It is an
  // opaque token, not obtained from any monitor API.
  return adapter == 0 ? reinterpret_cast<HMONITOR>(this) : nullptr;
}

HRESULT STDMETHODCALLTYPE Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                                 DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
                                                 IDirect3DDevice9** device) {
  // Nulled before anything else, so every failure path leaves the caller's pointer null.
  if (device) *device = nullptr;
  if (HRESULT hr = Fault("IDirect3D9::CreateDevice")) return hr;
  if (!device || !parameters || adapter != 0 || !ValidType(type)) return D3DERR_INVALIDCALL;
  // Exactly one of the three vertex processing flags must be set. For example, none, or
  // SOFTWARE|HARDWARE, matches none of the three values and fails.
  const DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // Some window is needed: a focus window, a device window, or windowed mode. A windowed device
  // may have neither handle.
  if (!focusWindow && !parameters->hDeviceWindow && !parameters->Windowed) return D3DERR_INVALIDCALL;
  // Runs on the caller's own structure before construction. Any nonzero HRESULT it returns is
  // passed back with no device created.
  if (HRESULT hr = Device::CompletePresentParameters(Config(), parameters)) return hr;
  // Any exception from construction, not only bad_alloc, is reported as E_OUTOFMEMORY. The device
  // receives caps built from the same configuration that GetDeviceCaps reports.
  try {
    *device = new Device(this, Config(), BuildCaps(Config()), adapter, type, focusWindow, behaviorFlags, *parameters);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

}  // namespace winsim::d3d9

// Returns null on an injected fault or when sdkVersion differs from the D3D_SDK_VERSION this code
// was built with. Otherwise it returns a new adapter object.
extern "C" IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) {
  if (winsim::Fault("Direct3DCreate9")) return nullptr;
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new winsim::d3d9::Direct3D();
}
