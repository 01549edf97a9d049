// Shader profiles of a device and versions of shader functions.
#include "com/fault.h"
#include "winsim/d3dx9.h"

namespace {

struct Profile {
  DWORD version;
  const char* name;
};

// The profiles D3DX names for each shader version a device can report.
constexpr Profile kVertexProfiles[] = {
    {D3DVS_VERSION(1, 1), "vs_1_1"},
    {D3DVS_VERSION(2, 0), "vs_2_0"},
    {D3DVS_VERSION(3, 0), "vs_3_0"},
};
constexpr Profile kPixelProfiles[] = {
    {D3DPS_VERSION(1, 1), "ps_1_1"}, {D3DPS_VERSION(1, 2), "ps_1_2"}, {D3DPS_VERSION(1, 3), "ps_1_3"},
    {D3DPS_VERSION(1, 4), "ps_1_4"}, {D3DPS_VERSION(2, 0), "ps_2_0"}, {D3DPS_VERSION(3, 0), "ps_3_0"},
};

// Shader model 2 devices with the extended capabilities get the 2_a and 2_b profiles.
const char* ExtendedProfile(const D3DCAPS9& caps, bool vertex) {
  if (vertex) {
    const bool a = caps.VS20Caps.NumTemps >= 13 && caps.VS20Caps.DynamicFlowControlDepth >= 24 &&
                   (caps.VS20Caps.Caps & D3DVS20CAPS_PREDICATION);
    return a ? "vs_2_a" : nullptr;
  }
  const D3DPSHADERCAPS2_0& ps = caps.PS20Caps;
  if (ps.NumTemps >= 22 && (ps.Caps & D3DPS20CAPS_ARBITRARYSWIZZLE) && (ps.Caps & D3DPS20CAPS_GRADIENTINSTRUCTIONS) &&
      (ps.Caps & D3DPS20CAPS_PREDICATION) && (ps.Caps & D3DPS20CAPS_NODEPENDENTREADLIMIT) &&
      (ps.Caps & D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT))
    return "ps_2_a";
  if (ps.NumTemps >= 32 && (ps.Caps & D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT)) return "ps_2_b";
  return nullptr;
}

template <size_t N>
LPCSTR ProfileOf(LPDIRECT3DDEVICE9 device, const Profile (&table)[N], bool vertex) {
  D3DCAPS9 caps;
  if (!device || FAILED(device->GetDeviceCaps(&caps))) return nullptr;
  const DWORD version = vertex ? caps.VertexShaderVersion : caps.PixelShaderVersion;
  for (const Profile& profile : table) {
    if (profile.version != version) continue;
    if (D3DSHADER_VERSION_MAJOR(version) == 2 && D3DSHADER_VERSION_MINOR(version) == 0) {
      if (const char* extended = ExtendedProfile(caps, vertex)) return extended;
    }
    return profile.name;
  }
  return nullptr;  // no shaders, or a version D3DX has no profile for
}

}  // namespace

extern "C" {

LPCSTR WINAPI D3DXGetVertexShaderProfile(LPDIRECT3DDEVICE9 device) {
  return ProfileOf(device, kVertexProfiles, true);
}

LPCSTR WINAPI D3DXGetPixelShaderProfile(LPDIRECT3DDEVICE9 device) { return ProfileOf(device, kPixelProfiles, false); }

DWORD WINAPI D3DXGetShaderVersion(const DWORD* function) { return function ? function[0] : 0; }

}  // extern "C"
