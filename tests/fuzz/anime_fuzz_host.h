// What the animated-texture fuzz targets share: one device for the whole run, the input written
// to a file of this process, and the checks that nothing was left alive after an input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <winsim/control.h>

#include "platform/api.h"

namespace animefuzz {

inline IDirect3DDevice9* Device() {
  static IDirect3DDevice9* device = [] {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* created = nullptr;
    if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &created)))
      std::abort();
    d3d->Release();  // the device keeps it
    return created;
  }();
  return device;
}

// The input as a file; its Windows path.
inline std::string WriteInput(const char* extension, const uint8_t* data, size_t size) {
  static const std::string hostPath =
      "/tmp/fennivar-fuzz-anime-" + std::to_string(getpid()) + extension;
  FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return winsim::ToWindowsPath(hostPath);
}

// Aborts (a finding) when an input left a GDI+ object or more Direct3D objects than the device.
inline void CheckNothingLeft(size_t liveBefore) {
  if (winsim::LiveGdiplusObjects() != 0) std::abort();
  if (winsim::LiveObjects().size() != liveBefore) std::abort();
}

// Times that step forward, jump back and run past the end.
inline const double kTimes[] = {0.0, 0.0, 0.01, 0.05, 0.1, 0.34, 0.02, 1.5, 7.25, 1e9, -3.0};

}  // namespace animefuzz
