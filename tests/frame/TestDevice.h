// A winsim device for one test, created the way the host creates its own.
#pragma once

#include <gtest/gtest.h>

#include <winsim/control.h>

#include "platform/api.h"

// Has no destructor: a test must call Release, or the device and the Direct3D object stay alive.
struct TestDevice {
  IDirect3D9* direct3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  // Kept so tests can pass the same parameters to Reset after a device loss.
  D3DPRESENT_PARAMETERS parameters{};

  // A failing ASSERT only returns from Create, so a failed creation leaves device null and the
  // test goes on.
  void Create(HWND window, D3DDEVTYPE type = D3DDEVTYPE_HAL) {
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.hDeviceWindow = window;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, type, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
  }

  // Releases the device before the object that created it, and nulls both so a second Release does
  // nothing.
  void Release() {
    if (device) device->Release();
    if (direct3d) direct3d->Release();
    device = nullptr;
    direct3d = nullptr;
  }
};
