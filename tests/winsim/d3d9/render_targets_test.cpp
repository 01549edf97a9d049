// Render-target and depth-stencil bindings, and the viewport that follows target 0.
#include "device_fixture.h"

using RenderTargetTest = DeviceTest;

// The default device renders into its 640x480 X8R8G8B8 back buffer, and a D24S8 depth surface with
// depth-stencil usage is bound. Each getter added a reference, hence the three releases.
TEST_F(RenderTargetTest, NewDeviceDrawsIntoItsBackBufferAndDepthBuffer) {
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(target, back);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(target->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 640u);
  EXPECT_EQ(desc.Height, 480u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DEPTHSTENCIL));
  depth->Release();
  back->Release();
  target->Release();
}

TEST_F(RenderTargetTest, SettingTargetZeroResetsTheViewport) {
  D3DVIEWPORT9 small{1, 2, 3, 4, 0.25f, 0.5f};
  // This viewport, 1,2 3x4 with z 0.25..0.5, is discarded when target 0 changes.
  ASSERT_EQ(device->SetViewport(&small), D3D_OK);
  IDirect3DSurface9* target = RenderTarget(256, 128);
  // Binding target 0 resets the viewport to cover the whole target: origin 0, 256x128 and MaxZ 1.
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  D3DVIEWPORT9 viewport;
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Width, 256u);
  EXPECT_EQ(viewport.Height, 128u);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  D3DVIEWPORT9 tooLarge{0, 0, 257, 128, 0.0f, 1.0f};
  // A width of 257 exceeds the 256-wide target 0, so the viewport is refused.
  EXPECT_EQ(device->SetViewport(&tooLarge), D3DERR_INVALIDCALL);
  IDirect3DSurface9* other = RenderTarget(64, 64);
  ASSERT_EQ(device->SetRenderTarget(1, other), D3D_OK);
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 256u);  // only target 0 moves the viewport
  ASSERT_EQ(device->SetRenderTarget(1, nullptr), D3D_OK);
  other->Release();
  target->Release();
}

TEST_F(RenderTargetTest, TargetSlotsFollowTheCaps) {
  IDirect3DSurface9* target = RenderTarget(16, 16);
  IDirect3DSurface9* none = reinterpret_cast<IDirect3DSurface9*>(1);
  // An empty slot reports D3DERR_NOTFOUND and nulls the out pointer.
  EXPECT_EQ(device->GetRenderTarget(2, &none), D3DERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
  // Slot 3 binds and slot 4 is refused under the default configuration.
  EXPECT_EQ(device->SetRenderTarget(3, target), D3D_OK);
  EXPECT_EQ(device->SetRenderTarget(4, target), D3DERR_INVALIDCALL);
  // Target 0 cannot be left empty, so null is refused there, while slot 3 may be unbound.
  EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderTarget(3, nullptr), D3D_OK);
  target->Release();
}

TEST_F(RenderTargetTest, OneTargetDeviceRefusesSecondSlot) {
  // The fixture's device and adapter are released and the device is rebuilt with a configuration
  // allowing one target.
  device->Release();
  d3d->Release();
  device = nullptr;
  winsim::DeviceConfig config;
  config.maxSimultaneousRenderTargets = 1;
  CreateDevice(config);
  IDirect3DSurface9* target = RenderTarget(16, 16);
  // With maxSimultaneousRenderTargets set to 1, slot 1 is refused, although slot 3 binds on the
  // default device.
  EXPECT_EQ(device->SetRenderTarget(1, target), D3DERR_INVALIDCALL);
  target->Release();
}

TEST_F(RenderTargetTest, OnlySuitableSurfacesBind) {
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
            D3D_OK);
  IDirect3DSurface9* colour = RenderTarget(16, 16);
  // A depth surface cannot be a colour target, and a colour surface cannot be the depth-stencil.
  EXPECT_EQ(device->SetRenderTarget(0, depth), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetDepthStencilSurface(colour), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
  IDirect3DSurface9* bound = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&bound), D3D_OK);
  EXPECT_EQ(bound, depth);
  bound->Release();
  EXPECT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  // Once the depth-stencil is unbound, the getter reports D3DERR_NOTFOUND.
  EXPECT_EQ(device->GetDepthStencilSurface(&bound), D3DERR_NOTFOUND);
  colour->Release();
  depth->Release();
}

TEST_F(RenderTargetTest, CubeFacesAreTargets) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
            D3D_OK);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face), D3D_OK);
  // A face of a render-target cube texture binds as target 0.
  EXPECT_EQ(device->SetRenderTarget(0, face), D3D_OK);
  face->Release();
  cube->Release();  // still bound: alive until unbound
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Rebinding the back buffer unbinds the face, which lets the released cube die.
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  back->Release();
}
