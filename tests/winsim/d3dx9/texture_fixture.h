// A device for the D3DX texture tests that can be made again with other caps; like every device
// test it fails if a Direct3D object outlives the test.
#pragma once

#include <winsim/d3dx9.h>

#include "winsim/d3d9/device_fixture.h"

class TextureTest : public DeviceTest {
 protected:
  // Replaces the device with one of `config`.
  void Recreate(const winsim::DeviceConfig& config) {
    if (device) device->Release();
    if (d3d) d3d->Release();
    device = nullptr;
    d3d = nullptr;
    CreateDevice(config);
  }

  static winsim::DeviceConfig Caps(uint32_t added, uint32_t removed = 0) {
    winsim::DeviceConfig config;
    config.textureCapsAdded = added;
    config.textureCapsRemoved = removed;
    return config;
  }
};
