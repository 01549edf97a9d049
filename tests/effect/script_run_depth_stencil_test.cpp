// The map from depth-stencil placeholder textures to their surfaces, as script runs look it up.
#include <gtest/gtest.h>

#include "script_run_fixture.h"
#include "texture/DepthStencilMap.h"

namespace {

// Adds a helper that makes depth-stencil surfaces. DepthStencilMap is global, and the
// ScriptRunTest base clears it in SetUp and TearDown so entries never leak between tests.
class DepthStencilMapTest : public ScriptRunTest {
 protected:
  // A 16 by 16 D24S8 surface without multisampling. A failed creation is reported by EXPECT_EQ and
  // returns an empty pointer.
  ComPtr<IDirect3DSurface9> DepthSurface() {
    ComPtr<IDirect3DSurface9> surface;
    EXPECT_EQ(Device()->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                  surface.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    return surface;
  }
};

TEST_F(DepthStencilMapTest, FindsTheSurfaceOfEachTextureUntilRemoved) {
  ComPtr<IDirect3DTexture9> a = RenderTargetTexture(16, 16), b = RenderTargetTexture(16, 16);
  ComPtr<IDirect3DSurface9> da = DepthSurface(), db = DepthSurface(), replacement = DepthSurface();
  EXPECT_EQ(DepthStencilMap::Find(a.Get()), nullptr);
  DepthStencilMap::Add(a.Get(), da.Get());
  DepthStencilMap::Add(b.Get(), db.Get());
  EXPECT_EQ(DepthStencilMap::Find(a.Get()), da.Get());
  EXPECT_EQ(DepthStencilMap::Find(b.Get()), db.Get());
  EXPECT_EQ(DepthStencilMap::Size(), 2u);

  // Adding for a texture already present replaces its surface instead of adding a second entry, so
  // Size stays 2.
  DepthStencilMap::Add(a.Get(), replacement.Get());
  EXPECT_EQ(DepthStencilMap::Find(a.Get()), replacement.Get());
  EXPECT_EQ(DepthStencilMap::Size(), 2u);

  DepthStencilMap::Remove(a.Get());
  EXPECT_EQ(DepthStencilMap::Find(a.Get()), nullptr);
  EXPECT_EQ(DepthStencilMap::Find(b.Get()), db.Get());
  DepthStencilMap::Remove(a.Get());  // removing twice is harmless
  EXPECT_EQ(DepthStencilMap::Size(), 1u);

  // Clear empties the whole map at once.
  DepthStencilMap::Clear();
  EXPECT_EQ(DepthStencilMap::Find(b.Get()), nullptr);
  EXPECT_EQ(DepthStencilMap::Size(), 0u);
}

TEST_F(DepthStencilMapTest, TakesNoReferences) {
  ComPtr<IDirect3DTexture9> texture = RenderTargetTexture(16, 16);
  ComPtr<IDirect3DSurface9> surface = DepthSurface();
  DepthStencilMap::Add(texture.Get(), surface.Get());
  // An AddRef and Release pair that returns 1 shows the ComPtr holds the only reference, so Add
  // took none on either object.
  texture->AddRef();
  EXPECT_EQ(texture->Release(), 1u);
  surface->AddRef();
  EXPECT_EQ(surface->Release(), 1u);
  // The entry is removed before the ComPtrs release the objects, so the map keeps no address of a
  // freed texture.
  DepthStencilMap::Remove(texture.Get());
}

TEST_F(DepthStencilMapTest, NullTexturesHaveNoSurface) {
  ComPtr<IDirect3DSurface9> surface = DepthSurface();
  // A null texture is never stored, so Size stays 0 and looking up null finds nothing.
  DepthStencilMap::Add(nullptr, surface.Get());
  EXPECT_EQ(DepthStencilMap::Find(nullptr), nullptr);
  EXPECT_EQ(DepthStencilMap::Size(), 0u);
}

}  // namespace
