// Reference counting of the device and its children, and the live-object report.
#include "device_fixture.h"

using ReferenceCountTest = DeviceTest;

namespace {
// Reads a reference count without changing it. AddRef then Release returns the count left after
// the Release, which equals the count before.
ULONG Refs(IUnknown* object) {
  object->AddRef();
  return object->Release();
}
}  // namespace

// Each child adds one reference to its device. Releasing the surface's last reference gives that
// reference back.
TEST_F(ReferenceCountTest, ChildrenHoldTheirDevice) {
  const ULONG before = Refs(device);
  IDirect3DSurface9* surface = RenderTarget(16, 16, D3DFMT_X8R8G8B8);
  EXPECT_EQ(Refs(device), before + 1);
  IDirect3DDevice9* owner = nullptr;
  // GetDevice adds a reference to the device, so it is released before the counts are compared.
  ASSERT_EQ(surface->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(Refs(device), before);
}

TEST_F(ReferenceCountTest, LiveObjectsListsWhatIsLeftAndForgetsWhatDied) {
  IDirect3DSurface9* surface = RenderTarget(16, 16, D3DFMT_X8R8G8B8);
  const std::vector<std::string> live = winsim::LiveObjects();
  ASSERT_EQ(live.size(), 3u);  // adapter, device, surface
  EXPECT_EQ(live[0], "IDirect3D9 refs=2");
  // A live-object line gives the interface, the object's name and serial, its size, format and
  // pool, and its reference count.
  EXPECT_EQ(live[2], "IDirect3DSurface9 surface#1 16x16 X8R8G8B8 DEFAULT refs=1");
  surface->Release();
  EXPECT_EQ(winsim::LiveObjects().size(), 2u);
}

TEST_F(ReferenceCountTest, TextureLevelsCountOnTheirTexture) {
  IDirect3DTexture9* texture = nullptr;
  // An 8x8 texture with Levels 0 gets a chain of 8, 4, 2 and 1, which is four levels.
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
  // The surface level's reference counts on its texture, so the texture shows 2.
  EXPECT_EQ(Refs(texture), 2u);
  IDirect3DTexture9* container = nullptr;
  // GetContainer returns the same texture with an added reference.
  ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
  EXPECT_EQ(container, texture);
  container->Release();
  EXPECT_EQ(texture->Release(), 1u);  // the level still holds the texture
  D3DSURFACE_DESC desc;
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(level->Release(), 0u);
}

// A bound target stays alive after its count reaches 0. GetRenderTarget hands it back, and that
// reference's Release returns 0 again. Unbinding slot 1 finally frees it, leaving two live
// objects.
TEST_F(ReferenceCountTest, BindingKeepsAReleasedTargetAliveWithoutACount) {
  IDirect3DSurface9* surface = RenderTarget(32, 32);
  ASSERT_EQ(device->SetRenderTarget(1, surface), D3D_OK);
  EXPECT_EQ(surface->Release(), 0u);
  IDirect3DSurface9* again = nullptr;
  ASSERT_EQ(device->GetRenderTarget(1, &again), D3D_OK);
  EXPECT_EQ(again, surface);
  EXPECT_EQ(again->Release(), 0u);
  ASSERT_EQ(device->SetRenderTarget(1, nullptr), D3D_OK);
  EXPECT_EQ(winsim::LiveObjects().size(), 2u);
}

TEST_F(ReferenceCountTest, QueryInterfaceWalksTheInterfaceChain) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DBaseTexture9* base = nullptr;
  // Asking for the base interface returns the same object, seen through its base class.
  EXPECT_EQ(texture->QueryInterface(IID_IDirect3DBaseTexture9, reinterpret_cast<void**>(&base)), S_OK);
  EXPECT_EQ(base, static_cast<IDirect3DBaseTexture9*>(texture));
  IDirect3DSurface9* wrong = reinterpret_cast<IDirect3DSurface9*>(1);
  // An interface the texture lacks gives E_NOINTERFACE and nulls the out pointer.
  EXPECT_EQ(texture->QueryInterface(IID_IDirect3DSurface9, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
  EXPECT_EQ(wrong, nullptr);
  base->Release();
  EXPECT_EQ(texture->Release(), 0u);
}

// A back-buffer reference adds one to the device's count while it is held.
TEST_F(ReferenceCountTest, BackBufferCountsOnTheDevice) {
  const ULONG before = Refs(device);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(Refs(device), before + 1);
  back->Release();
  EXPECT_EQ(Refs(device), before);
}
