// A windowed device with an automatic D24S8 depth buffer, created fresh for each test; the test
// fails if any Direct3D object outlives it.
#pragma once

#include <gtest/gtest.h>
#include <winsim/control.h>
#include <winsim/d3d9.h>

#include <string>
#include <vector>

#include "support/live_objects.h"

// Each test gets a new Direct3D object and device from the current DeviceConfig, and TearDown
// requires both to drop to zero references.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDevice(winsim::DeviceConfig{}); }

  void CreateDevice(const winsim::DeviceConfig& config) {
    // The configuration is set before Direct3DCreate9 so the new objects take their caps and
    // identity from it.
    winsim::SetDeviceConfig(config);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // An ASSERT inside this helper returns only from the helper, so a caller carries on with a
    // null device after a failure.
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
  }

  void TearDown() override {
    winsim::ClearFaults();
    winsim::SetTraceEnabled(false);
    // Any trace a test recorded is taken and dropped so the next test starts without it.
    winsim::TakeTrace();
    if (device) {
      // A count other than zero means the test left a reference it took unreleased.
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    EXPECT_TRUE(NoLiveDirect3DObjects());
    // The default configuration is restored so that a test that changed it does not affect the
    // next one.
    winsim::SetDeviceConfig(winsim::DeviceConfig{});
  }

  IDirect3DSurface9* RenderTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DSurface9* surface = nullptr;
    // Lockable is FALSE, so these targets refuse LockRect; the caller owns the returned reference.
    EXPECT_EQ(device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
              D3D_OK);
    return surface;
  }

  // The pixel (x, y) of any surface as 0xAARRGGBB.
  static DWORD Pixel(IDirect3DSurface9* surface, UINT x, UINT y) {
    winsim::SurfacePixels pixels;
    EXPECT_TRUE(winsim::ReadSurface(surface, &pixels));
    // Pixels are stored row by row as four floats each, in RGBA order.
    const float* p = &pixels.rgba[(size_t(y) * pixels.width + x) * 4];
    // Scaling by 255 and adding 0.5 rounds to nearest, so 0.5 becomes 128 and 1.0 becomes 255.
    auto c = [](float v) { return DWORD(v * 255.0f + 0.5f); };
    return (c(p[3]) << 24) | (c(p[0]) << 16) | (c(p[1]) << 8) | c(p[2]);
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};
