// The host's platform on winsim: conversions, caps and the host effect come from the control surface.
#include "simhost/host_platform.h"

#include <iterator>
#include <vector>

#include <winsim/control.h>

#include "simhost/host_device.h"

namespace simhost {

// Both conversions pass straight through to winsim.
std::string AnsiToUtf8(std::string_view ansi) { return winsim::AnsiToUtf8(ansi); }

std::string Utf8ToAnsi(std::string_view utf8) { return winsim::Utf8ToAnsi(utf8); }

// Copies the scene's device setup field by field into winsim's config; the adapter name is the
// only text and is converted from UTF-8 to ANSI.
void ConfigureAdapter(const DeviceSetup& device) {
  winsim::DeviceConfig config;
  config.deviceType = device.type;
  config.adapterDescription = winsim::Utf8ToAnsi(device.adapter);
  config.driverVersion = device.driverVersion;
  config.vertexShaderVersion = device.vertexShaderVersion;
  config.pixelShaderVersion = device.pixelShaderVersion;
  config.maxSimultaneousRenderTargets = device.maxRenderTargets;
  config.backBufferWidth = device.backBufferWidth;
  config.backBufferHeight = device.backBufferHeight;
  winsim::SetDeviceConfig(config);
}

// The 13 parameter names are copied in array order into a vector for winsim, and its HRESULT is
// returned unchanged.
HRESULT CreateHostEffect(IDirect3DDevice9* device, ID3DXEffect** effect) {
  std::vector<std::string> names(std::begin(kHostEffectParameters), std::end(kHostEffectParameters));
  return winsim::CreateHostEffect(device, names, effect);
}

}  // namespace simhost
