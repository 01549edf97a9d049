// Clear, ColorFill and StretchRect write real pixels, inside the viewport and rectangles given.
#include "device_fixture.h"

using ClearAndCopyTest = DeviceTest;

TEST_F(ClearAndCopyTest, ClearFillsTheViewportOfEveryBoundTarget) {
  IDirect3DSurface9* second = RenderTarget(640, 480);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(1, second), D3D_OK);
  // The viewport spans x 10 to 39 and y 20 to 59, so (40, 59) lies just right of it and (9, 20)
  // just left of it.
  D3DVIEWPORT9 viewport{10, 20, 30, 40, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80102030, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(back, 10, 20), 0xFF102030u);  // X8R8G8B8 reads back opaque
  EXPECT_EQ(Pixel(back, 39, 59), 0xFF102030u);
  // Outside the viewport the back buffer keeps its initial black, still read as opaque.
  EXPECT_EQ(Pixel(back, 40, 59), 0xFF000000u);
  // The second target is A8R8G8B8, so the 0x80 alpha of the clear colour survives there.
  EXPECT_EQ(Pixel(second, 10, 20), 0x80102030u);
  EXPECT_EQ(Pixel(second, 9, 20), 0x00000000u);
  // Slot 1 is unbound so second is no longer in use by the device when it is released.
  ASSERT_EQ(device->SetRenderTarget(1, nullptr), D3D_OK);
  back->Release();
  second->Release();
}

TEST_F(ClearAndCopyTest, ClearRectanglesCutTheViewport) {
  IDirect3DSurface9* target = RenderTarget(8, 8);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  // Right and bottom edges are exclusive, so {0, 0, 2, 2} covers (1, 1) but not (2, 2); {6, 6,
  // 100, 100} is clipped to the 8 by 8 target and still fills (7, 7).
  D3DRECT rects[2] = {{0, 0, 2, 2}, {6, 6, 100, 100}};
  ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(target, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(target, 2, 2), 0u);
  EXPECT_EQ(Pixel(target, 7, 7), 0xFFFF0000u);
  target->Release();
}

TEST_F(ClearAndCopyTest, ClearWritesDepthAndStencil) {
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 7), D3D_OK);
  winsim::SurfacePixels pixels;
  // Reading a depth-stencil surface puts depth in the first channel and stencil in the second.
  ASSERT_TRUE(winsim::ReadSurface(depth, &pixels));
  EXPECT_FLOAT_EQ(pixels.rgba[0], 0.25f);
  EXPECT_FLOAT_EQ(pixels.rgba[1], 7.0f);
  depth->Release();
}

TEST_F(ClearAndCopyTest, ClearRefusesWhatTheDeviceCannotClear) {
  // Each call breaks one rule: no flags, a rectangle count with no rectangles, and a depth outside
  // 0 to 1.
  EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  // With no depth surface bound, a depth clear has nothing to write.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface9* noStencil = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(640, 480, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, FALSE, &noStencil,
                                              nullptr),
            D3D_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(noStencil), D3D_OK);
  // D24X8 has no stencil bits, so a stencil clear is refused.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // The null surface is bound again before release so the device no longer uses noStencil.
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  noStencil->Release();
}

TEST_F(ClearAndCopyTest, StretchRectScalesByPointSampling) {
  IDirect3DSurface9* source = RenderTarget(2, 2);
  IDirect3DSurface9* dest = RenderTarget(4, 4);
  // Each quadrant is one pixel of the 2 by 2 source, filled with its own colour.
  const RECT quadrants[4] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}};
  const D3DCOLOR colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(device->ColorFill(source, &quadrants[i], colours[i]), D3D_OK);
  ASSERT_EQ(device->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_POINT), D3D_OK);
  // Doubling maps destination pixel (x, y) to source (x / 2, y / 2): (2, 1) reads (1, 0), green,
  // and (1, 3) reads (0, 1), red.
  EXPECT_EQ(Pixel(dest, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(dest, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(Pixel(dest, 2, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(dest, 1, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel(dest, 3, 3), 0xFFFFFFFFu);
  const RECT part{0, 0, 1, 1};
  const RECT corner{3, 0, 4, 1};
  // The white source pixel lands only in the given one-pixel corner.
  ASSERT_EQ(device->StretchRect(source, &quadrants[3], dest, &corner, D3DTEXF_NONE), D3D_OK);
  EXPECT_EQ(Pixel(dest, 3, 0), 0xFFFFFFFFu);
  // A null destination rectangle means the whole surface, so the single blue pixel is stretched
  // over all 16 and overwrites the white at (3, 3).
  ASSERT_EQ(device->StretchRect(source, &part, dest, nullptr, D3DTEXF_NONE), D3D_OK);
  EXPECT_EQ(Pixel(dest, 3, 3), 0xFF0000FFu);
  source->Release();
  dest->Release();
}

TEST_F(ClearAndCopyTest, StretchRectConvertsFormats) {
  IDirect3DSurface9* source = RenderTarget(1, 1, D3DFMT_A8R8G8B8);
  IDirect3DSurface9* dest = RenderTarget(1, 1, D3DFMT_A16B16G16R16F);
  ASSERT_EQ(device->ColorFill(source, nullptr, 0x80FF0000), D3D_OK);
  ASSERT_EQ(device->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_NONE), D3D_OK);
  winsim::SurfacePixels pixels;
  ASSERT_TRUE(winsim::ReadSurface(dest, &pixels));
  // 0x80FF0000 has red 255 and green 0, which convert to exactly 1.0 and 0.0.
  EXPECT_FLOAT_EQ(pixels.rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(pixels.rgba[1], 0.0f);
  // Alpha 0x80 is 128/255, about 0.502; the tolerance allows for rounding in the half-float
  // destination.
  EXPECT_NEAR(pixels.rgba[3], 128.0f / 255.0f, 1e-3);
  source->Release();
  dest->Release();
}

TEST_F(ClearAndCopyTest, StretchRectRefusesWhatDirect3DRefuses) {
  IDirect3DSurface9* target = RenderTarget(4, 4);
  IDirect3DSurface9* other = RenderTarget(4, 4);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* plainLevel = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &plainLevel), D3D_OK);
  IDirect3DSurface9* sysmem = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sysmem, nullptr), D3D_OK);
  const RECT outside{0, 0, 5, 4};
  // A surface cannot be copied onto itself.
  EXPECT_EQ(device->StretchRect(target, nullptr, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  // outside is 5 wide, past the edge of the 4-pixel source.
  EXPECT_EQ(device->StretchRect(target, &outside, other, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  // A level of a texture made without render-target usage cannot receive a copy.
  EXPECT_EQ(device->StretchRect(target, nullptr, plainLevel, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  // A system-memory surface cannot be a StretchRect destination; GetRenderTargetData is how pixels
  // reach system memory, as the next test shows.
  EXPECT_EQ(device->StretchRect(target, nullptr, sysmem, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->StretchRect(nullptr, nullptr, other, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->StretchRect(target, nullptr, other, nullptr, D3DTEXF_NONE), D3D_OK);
  sysmem->Release();
  plainLevel->Release();
  texture->Release();
  other->Release();
  target->Release();
}

TEST_F(ClearAndCopyTest, RenderTargetTexturesReceiveCopiesAndGetRenderTargetDataReadsThem) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  // The back buffer is one colour after the clear, so linear filtering while scaling down to 4 by
  // 4 still gives that colour in every texel.
  ASSERT_EQ(device->StretchRect(back, nullptr, level, nullptr, D3DTEXF_LINEAR), D3D_OK);
  IDirect3DSurface9* copy = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(level, copy), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // With a 16-byte pitch index 5 is the second row's second texel, though as every texel holds the
  // same colour any one would do; alpha is masked because X8 leaves it undefined.
  EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[5] & 0x00FFFFFF, 0x336699u);
  ASSERT_EQ(copy->UnlockRect(), D3D_OK);
  copy->Release();
  back->Release();
  level->Release();
  texture->Release();
}

TEST_F(ClearAndCopyTest, LocksFollowPoolAndUsage) {
  IDirect3DSurface9* target = RenderTarget(4, 4);  // not lockable
  D3DLOCKED_RECT locked;
  // RenderTarget creates its surfaces with Lockable FALSE, so the lock is refused.
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  IDirect3DTexture9* managed = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // L8 takes one byte per texel, so this 4-wide level has a pitch of 4.
  EXPECT_EQ(locked.Pitch, 4);
  static_cast<BYTE*>(locked.pBits)[0] = 255;
  EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
  IDirect3DTexture9* defaultPool = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_L8, D3DPOOL_DEFAULT, &defaultPool, nullptr), D3D_OK);
  // A default-pool texture created with usage 0 cannot be locked.
  EXPECT_EQ(defaultPool->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  defaultPool->Release();
  managed->Release();
  target->Release();
}
