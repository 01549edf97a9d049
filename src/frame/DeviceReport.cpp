// Builds the device report from the device's caps, its adapter and the D3DX shader profiles.
#include "frame/DeviceReport.h"

#include <cstdint>
#include <cstdio>

#include "platform/ComPtr.h"

namespace {

// Returns an empty string when the Direct3D object or the adapter identifier cannot be had,
// leaving the report with "HAL: " alone.
std::string AdapterText(IDirect3DDevice9* device, UINT adapter) {
  ComPtr<IDirect3D9> direct3d;
  if (FAILED(device->GetDirect3D(direct3d.ReleaseAndGetAddressOf())) || !direct3d) return {};
  D3DADAPTER_IDENTIFIER9 identifier{};
  if (FAILED(direct3d->GetAdapterIdentifier(adapter, 0, &identifier))) return {};
  // The four 16-bit parts of the driver version, most significant first.
  const uint64_t version = static_cast<uint64_t>(identifier.DriverVersion.QuadPart);
  char driver[64];
  // Example: a version of 0x001A0015000E0BF6 prints " (driver: 26.21.14.3062)". The widest
  // possible text is 34 characters, well within the 64-byte buffer.
  std::snprintf(driver, sizeof driver, " (driver: %d.%d.%d.%d)", static_cast<int>((version >> 48) & 0xFFFF),
                static_cast<int>((version >> 32) & 0xFFFF), static_cast<int>((version >> 16) & 0xFFFF),
                static_cast<int>(version & 0xFFFF));
  return std::string(identifier.Description) + driver;
}

// A null profile becomes an empty string.
std::string Profile(const char* profile) { return profile ? profile : ""; }

}  // namespace

std::string BuildDeviceReport(IDirect3DDevice9* device) {
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  std::string report = "Device: ";
  // caps start zeroed, so a DeviceType of 0, or any type not listed, falls to default and adds
  // nothing after "Device: ".
  switch (caps.DeviceType) {
    case D3DDEVTYPE_HAL:
      report += "HAL: " + AdapterText(device, caps.AdapterOrdinal);
      break;
    case D3DDEVTYPE_REF:
      report += "REF";
      break;
    case D3DDEVTYPE_SW:
      report += "SW";
      break;
    default:
      break;
  }
  report += "\nShaderVersion: " + Profile(D3DXGetVertexShaderProfile(device)) + ", " +
            Profile(D3DXGetPixelShaderProfile(device)) + "\n\n";
  return report;
}
