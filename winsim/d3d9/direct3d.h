// IDirect3D9: the one simulated adapter, whose identity and capabilities come from the control
// surface's DeviceConfig at Direct3DCreate9 time.
#pragma once

#include "d3d9/interfaces.h"
#include "winsim/control.h"

namespace winsim::d3d9 {

// Implements IDirect3D9 for a single adapter, ordinal 0, and declares no data members of its own.
// Every query reads Config(), which returns CurrentDeviceConfig() on each call, so answers follow
// configuration changes made after creation.
class Direct3D final : public com::ComObject<IDirect3D9> {
 public:
  Direct3D();

  // Always fails with D3DERR_NOTAVAILABLE, whatever the argument.
  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* initialize) override;
  // Always 1. Every other method treats any ordinal other than 0 as an invalid call or an empty
  // result.
  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
  // Accepts only mode 0 of X8R8G8B8 and returns the same mode as GetAdapterDisplayMode.
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                            D3DFORMAT backBufferFormat, BOOL windowed) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                                       BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                                       DWORD* qualityLevels) override;
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source,
                                                        D3DFORMAT target) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  // Returns an opaque non-null handle for adapter 0 and nullptr otherwise.
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

  // The adapter always answers from the current configuration.
  const DeviceConfig& Config() const { return CurrentDeviceConfig(); }

 protected:
  const char* InterfaceName() const override { return "IDirect3D9"; }
  // Empty because the adapter declares no fields of its own to describe.
  std::string Details() const override { return ""; }

};

// The capabilities of the simulated adapter for this configuration.
D3DCAPS9 BuildCaps(const DeviceConfig& config);
// Whether `format` can be a resource of this kind with this usage (CheckDeviceFormat's table).
bool FormatSupported(const DeviceConfig& config, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);

}  // namespace winsim::d3d9
