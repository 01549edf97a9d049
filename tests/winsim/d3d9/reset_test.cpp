// Device loss and Reset: refused while explicit default-pool objects live, as Direct3D does.
#include "device_fixture.h"

using ResetTest = DeviceTest;

namespace {
// Builds windowed present parameters with a discard swap and an automatic D24S8 depth buffer. A
// width and height of 0 make Reset fill them from the device configuration.
D3DPRESENT_PARAMETERS Windowed(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  return pp;
}
}  // namespace

TEST_F(ResetTest, RefusedWhileDefaultPoolObjectsLive) {
  IDirect3DSurface9* target = RenderTarget(16, 16);
  IDirect3DTexture9* managed = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  D3DPRESENT_PARAMETERS pp = Windowed(800, 600);
  // The explicit default-pool render target blocks the Reset. After that failure the device
  // reports D3DERR_DEVICENOTRESET until a Reset succeeds.
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  target->Release();
  EXPECT_EQ(device->Reset(&pp), D3D_OK);  // managed resources survive a reset
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  // The new back buffer takes the 800 width from the present parameters.
  EXPECT_EQ(desc.Width, 800u);
  back->Release();
  managed->Release();
}

TEST_F(ResetTest, StateBlocksAlsoBlockReset) {
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  D3DPRESENT_PARAMETERS pp = Windowed(0, 0);
  // A live state block blocks Reset just as a default-pool surface does.
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  block->Release();
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, 640u);  // filled in from the configuration
}

TEST_F(ResetTest, BoundTargetsReleasedByTheApplicationDoNotBlock) {
  IDirect3DSurface9* target = RenderTarget(16, 16);
  ASSERT_EQ(device->SetRenderTarget(1, target), D3D_OK);
  target->Release();
  D3DPRESENT_PARAMETERS pp = Windowed(640, 480);
  // The target bound to slot 1 was released by the application, so it does not block. Reset
  // unbinds it, and slot 1 then reports not found.
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  IDirect3DSurface9* none = nullptr;
  EXPECT_EQ(device->GetRenderTarget(1, &none), D3DERR_NOTFOUND);
}

TEST_F(ResetTest, LostDeviceWaitsForReset) {
  // While the device is lost, TestCooperativeLevel, Present and Reset all return
  // D3DERR_DEVICELOST. After the loss ends, the device waits for a Reset before it returns D3D_OK.
  winsim::SetDeviceLost(device, true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp = Windowed(640, 480);
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
  winsim::SetDeviceLost(device, false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(ResetTest, ResetRestoresDefaultState) {
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  D3DPRESENT_PARAMETERS pp = Windowed(320, 240);
  // Reset brings render states back to their defaults, so lighting is TRUE again. The viewport
  // follows the new 320x240 back buffer.
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  DWORD lighting = 0;
  ASSERT_EQ(device->GetRenderState(D3DRS_LIGHTING, &lighting), D3D_OK);
  EXPECT_EQ(lighting, DWORD(TRUE));
  D3DVIEWPORT9 viewport;
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 320u);
}
