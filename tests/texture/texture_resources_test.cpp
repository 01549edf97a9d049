// The resources of texture parameters: colour targets with one level or automatic mipmaps, cube
// targets, depth-stencil targets behind their placeholder, viewport-relative sizes and their
// recreation, and the release and restore around a device reset.
#include <gtest/gtest.h>

#include <string>

#include "effect/EffectDeviceResources.h"
#include "support/apng_writer.h"
#include "texture/TextureParameter.h"
#include "texture/texture_parameter_fixture.h"

namespace {

// Gives the simulated device a 1280x720 back buffer; tests that depend on the viewport still set
// it explicitly with SetViewport.
class TextureResourcesTest : public TextureParameterTest {
 protected:
  // Override of the fixture's device configuration hook, so every test in this suite runs on this
  // back buffer size.
  winsim::DeviceConfig Hardware() const override {
    winsim::DeviceConfig config;
    config.backBufferWidth = 1280;
    config.backBufferHeight = 720;
    return config;
  }
};

// One has a size and no Miplevels, so it gets a single level, render-target usage only, the
// default pool and the default A8R8G8B8 format; All asks Miplevels = 0, which adds automatic
// mipmap generation, and its Format is honoured, unlike for file textures.
TEST_F(TextureResourcesTest, ColorTargetsWithOneLevelOrAutomaticMipmaps) {
  int rc = -1;
  auto e = Load(EffectWith("texture One : RENDERCOLORTARGET < int Width = 64; int Height = 32; >;\n"
                           "texture All : RENDERCOLORTARGET < int2 Dimensions = {64, 32}; int Miplevels = 0; "
                           "string Format = \"A16B16G16R16F\"; >;"),
                rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(e->messages, "");

  const TextureData* one = Data(*e, "One");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(one->texture, nullptr);
  EXPECT_EQ(Held(*e, "One"), one->texture);
  auto* texture = static_cast<IDirect3DTexture9*>(one->texture.Get());
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  const D3DSURFACE_DESC desc = LevelDesc(texture);
  EXPECT_EQ(desc.Width, 64u);
  EXPECT_EQ(desc.Height, 32u);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  ComPtr<IDirect3DSurface9> level0;
  // GetSurfaceLevel adds a reference that the ComPtr releases; comparing the ComPtrs compares
  // pointers, so the record's surface must be level 0 itself.
  texture->GetSurfaceLevel(0, level0.ReleaseAndGetAddressOf());
  EXPECT_EQ(one->surface, level0);

  const TextureData* all = Data(*e, "All");
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->texture, nullptr);
  const D3DSURFACE_DESC allDesc = LevelDesc(all->texture.Get());
  EXPECT_EQ(allDesc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP));
  EXPECT_EQ(allDesc.Format, D3DFMT_A16B16G16R16F);
  // A target with automatic mipmaps still keeps a surface in its record.
  EXPECT_NE(all->surface, nullptr);
}

// A CUBE colour target without a size gets 256-texel faces, and its record keeps no single
// surface.
TEST_F(TextureResourcesTest, CubeTargetHasNoSurface) {
  int rc = -1;
  auto e = Load(EffectWith("texture T : RENDERCOLORTARGET < string ResourceType = \"CUBE\"; >;"), rc);
  ASSERT_EQ(rc, 0);
  const TextureData* t = Data(*e, "T");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->texture, nullptr);
  EXPECT_EQ(t->texture->GetType(), D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(LevelDesc(t->texture.Get()).Width, 256u);
  EXPECT_EQ(t->surface, nullptr);
}

// The ratio scales the viewport and truncates: 1280 x 0.5 = 640, but 1279 x 0.5 = 639.5 becomes
// 639; 720 x 0.5 = 360 in both. The record's width and height match the created texture.
TEST_F(TextureResourcesTest, ViewportRatioTruncatesTheScaledViewport) {
  struct Case {
    DWORD width, height;
    UINT expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{1280, 720, 640, 360}, Case{1279, 720, 639, 360}}) {
    SCOPED_TRACE(c.width);
    SetViewport(c.width, c.height);
    int rc = -1;
    auto e = Load(EffectWith("texture T : RENDERCOLORTARGET < float2 ViewportRatio = {0.5, 0.5}; >;"), rc);
    ASSERT_EQ(rc, 0);
    const TextureData* t = Data(*e, "T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, static_cast<int>(c.expectedWidth));
    EXPECT_EQ(t->height, static_cast<int>(c.expectedHeight));
    const D3DSURFACE_DESC desc = LevelDesc(t->texture.Get());
    EXPECT_EQ(desc.Width, c.expectedWidth);
    EXPECT_EQ(desc.Height, c.expectedHeight);
  }
}

// A ratio whose product no int holds is clamped before it is converted; D3DX then makes the
// largest texture the device holds (4096 here).
TEST_F(TextureResourcesTest, AHugeViewportRatioIsClampedToTheLargestSize) {
  // 1280 x 1e12 = 1.28e15 exceeds an int, so the record's width is clamped to 2147483647 while 720
  // x 1 stays 720; only the texture itself is cut to the device's 4096.
  SetViewport(1280, 720);
  int rc = -1;
  auto e = Load(EffectWith("texture T : RENDERCOLORTARGET < float2 ViewportRatio = {1e12, 1}; >;"), rc);
  ASSERT_EQ(rc, 0);
  const TextureData* t = Data(*e, "T");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 2147483647);
  EXPECT_EQ(t->height, 720);
  EXPECT_EQ(LevelDesc(t->texture.Get()).Width, 4096u);
  EXPECT_EQ(LevelDesc(t->texture.Get()).Height, 720u);
}

// Update after a viewport change recreates only the target sized by the viewport (Screen, to
// 800x600) and the depth-stencil target, keeps Fixed, reports a change and records the new load
// viewport width.
TEST_F(TextureResourcesTest, ViewportChangeRecreatesOnlyViewportRelativeTextures) {
  SetViewport(1280, 720);
  int rc = -1;
  auto e = Load(EffectWith("texture Screen : RENDERCOLORTARGET;\n"
                           "texture Fixed : RENDERCOLORTARGET < int Width = 16; int Height = 16; >;\n"
                           "texture Depth : RENDERDEPTHSTENCILTARGET;"),
                rc);
  ASSERT_EQ(rc, 0);
  e->loadAttempted = true;
  // Holding the old textures keeps them alive, so a new texture cannot reuse their addresses and
  // the pointer comparisons below stay meaningful.
  const ComPtr<IDirect3DBaseTexture9> screen = Held(*e, "Screen");
  const ComPtr<IDirect3DBaseTexture9> fixed = Held(*e, "Fixed");
  ASSERT_NE(screen, nullptr);

  SetViewport(800, 600);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(e->loadViewportWidth, 800u);
  const ComPtr<IDirect3DBaseTexture9> resized = Held(*e, "Screen");
  EXPECT_NE(resized, screen);
  EXPECT_EQ(LevelDesc(resized.Get()).Width, 800u);
  EXPECT_EQ(LevelDesc(resized.Get()).Height, 600u);
  EXPECT_EQ(Held(*e, "Fixed"), fixed);

  // The depth-stencil target follows too; the map knows only its new placeholder.
  const TextureData* depth = Data(*e, "Depth");
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(SurfaceDesc(depth->surface.Get()).Width, 800u);
  EXPECT_EQ(DepthStencilMap::Find(Held(*e, "Depth").Get()), depth->surface.Get());
  // Exactly one entry: the placeholder made at load was taken out of the map when the target was
  // recreated.
  EXPECT_EQ(DepthStencilMap::Size(), 1u);
}

// When recreation fails, RecreateViewportTextures returns the failure and empties the record's
// texture, but the effect parameter still holds the texture it had before the viewport change.
TEST_F(TextureResourcesTest, AFailedRecreationKeepsTheTextureTheEffectWasGiven) {
  SetViewport(1280, 720);
  int rc = -1;
  auto e = Load(EffectWith("texture T : RENDERCOLORTARGET;"), rc);
  ASSERT_EQ(rc, 0);
  const ComPtr<IDirect3DBaseTexture9> before = Held(*e, "T");
  SetViewport(640, 360);
  winsim::InjectFault("D3DXCreateTexture", 1, E_OUTOFMEMORY);
  EXPECT_EQ(RecreateViewportTextures(*e), E_OUTOFMEMORY);
  EXPECT_EQ(Data(*e, "T")->texture, nullptr);
  EXPECT_EQ(Held(*e, "T"), before);
}

// The effect holds a 1x1 managed placeholder texture, while the real depth surface takes the
// viewport size and the requested D16 format; the map leads from the placeholder to that surface.
TEST_F(TextureResourcesTest, DepthStencilTargetIsAPlaceholderMappedToItsSurface) {
  SetViewport(1280, 720);
  int rc = -1;
  auto e = Load(EffectWith("texture T : RENDERDEPTHSTENCILTARGET < string Format = \"D16\"; >;"), rc);
  ASSERT_EQ(rc, 0);
  const TextureData* t = Data(*e, "T");
  ASSERT_NE(t, nullptr);
  const D3DSURFACE_DESC placeholder = LevelDesc(t->texture.Get());
  EXPECT_EQ(placeholder.Width, 1u);
  EXPECT_EQ(placeholder.Height, 1u);
  EXPECT_EQ(placeholder.Pool, D3DPOOL_MANAGED);
  const D3DSURFACE_DESC depth = SurfaceDesc(t->surface.Get());
  EXPECT_EQ(depth.Width, 1280u);
  EXPECT_EQ(depth.Height, 720u);
  EXPECT_EQ(depth.Format, D3DFMT_D16);
  EXPECT_EQ(Held(*e, "T"), t->texture);
  EXPECT_EQ(DepthStencilMap::Find(t->texture.Get()), t->surface.Get());

  // Unloading the effect takes the entry out of the map.
  UnloadEffect(*e);
  EXPECT_EQ(DepthStencilMap::Size(), 0u);
}

// Release drops every default-pool resource, namely the colour and depth targets, the offscreen
// texture and its depth surface, and empties the depth-stencil map, but keeps the managed file
// texture; Restore recreates them after a reset and hands them back to the effect.
TEST_F(TextureResourcesTest, DeviceLossReleasesTargetsAndTheResetRestoresThem) {
  SetViewport(1280, 720);
  Write("image.png", apngwriter::Write(apngwriter::StillChunks(1, 1, {0xFF102030})));
  int rc = -1;
  auto e = Load(EffectWith("texture Color : RENDERCOLORTARGET;\n"
                           "texture Depth : RENDERDEPTHSTENCILTARGET;\n"
                           "texture Scene : OFFSCREENRENDERTARGET < float4 ClearColor = {0, 0, 0, 1}; >;\n"
                           "texture Image < string ResourceName = \"image.png\"; >;"),
                rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(e->messages, "");
  // Taken before the release so the file texture's identity can be compared after release and
  // after restore.
  const ComPtr<IDirect3DBaseTexture9> image = Held(*e, "Image");
  ASSERT_NE(image, nullptr);

  ReleaseEffectDeviceResources(*e);
  for (const char* name : {"Color", "Depth", "Scene"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Held(*e, name), nullptr);
    EXPECT_EQ(Data(*e, name)->texture, nullptr);
    EXPECT_EQ(Data(*e, name)->surface, nullptr);
  }
  EXPECT_EQ(DepthStencilMap::Size(), 0u);
  ASSERT_EQ(e->offscreenTargets.size(), 1u);
  EXPECT_EQ(e->offscreenTargets[0]->texture, nullptr);
  EXPECT_EQ(e->offscreenTargets[0]->depthSurface, nullptr);
  // The managed file texture stays, shared with the cache as before.
  EXPECT_EQ(Held(*e, "Image"), image);

  // Nothing of the default pool is alive, so the device can be reset.
  winsim::SetDeviceLost(Device(), true);
  // The device is marked lost and then free again so the Reset below follows a simulated loss.
  winsim::SetDeviceLost(Device(), false);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(Device()->Reset(&params), D3D_OK);
  // Reset resets the viewport, and restored targets take their size from it, so it is set back to
  // 1280x720.
  SetViewport(1280, 720);

  EXPECT_EQ(RestoreEffectDeviceResources(*e), S_OK);
  for (const char* name : {"Color", "Depth", "Scene"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(Data(*e, name)->texture, nullptr);
    EXPECT_EQ(Held(*e, name), Data(*e, name)->texture);
  }
  EXPECT_EQ(DepthStencilMap::Find(Held(*e, "Depth").Get()), Data(*e, "Depth")->surface.Get());
  EXPECT_NE(e->offscreenTargets[0]->texture, nullptr);
  EXPECT_NE(e->offscreenTargets[0]->depthSurface, nullptr);
  EXPECT_EQ(Held(*e, "Image"), image);
}

// With both targets released, D3DXCreateTexture fails once: Restore returns that code yet goes on,
// so exactly one of A and B comes back, and for each the effect holds what its record holds, null
// for the one that failed.
TEST_F(TextureResourcesTest, ARestoreFailureLeavesThatTargetNullAndRestoresTheOthers) {
  int rc = -1;
  auto e = Load(EffectWith("texture A : RENDERCOLORTARGET < int Width = 8; int Height = 8; >;\n"
                           "texture B : RENDERCOLORTARGET < int Width = 8; int Height = 8; >;"),
                rc);
  ASSERT_EQ(rc, 0);
  ReleaseEffectDeviceResources(*e);
  winsim::InjectFault("D3DXCreateTexture", 1, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(RestoreEffectDeviceResources(*e), D3DERR_OUTOFVIDEOMEMORY);
  // Parameters are registered in handle order; the first one created is the one that failed.
  int restored = 0;
  for (const char* name : {"A", "B"}) {
    // Counts the targets the effect holds again after the failed restore.
    if (Held(*e, name)) ++restored;
    EXPECT_EQ(Held(*e, name), Data(*e, name)->texture);
  }
  EXPECT_EQ(restored, 1);
}

}  // namespace
