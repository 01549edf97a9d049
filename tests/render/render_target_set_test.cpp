// Render-target sets: what Save reads by mask, what Restore binds again, and that Release lets
// every surface go.
#include <gtest/gtest.h>

#include "render/render_fixture.h"
#include "scene/RenderTargetSet.h"

namespace {

class RenderTargetSetTest : public RenderTest {
 protected:
  // EXPECT rather than ASSERT is used because the helper returns a value. On failure the returned
  // surface is null.
  ComPtr<IDirect3DSurface9> MakeTarget(UINT width, UINT height) {
    ComPtr<IDirect3DSurface9> surface;
    EXPECT_EQ(Device()->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                           surface.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    return surface;
  }
  // GetRenderTarget adds a reference, which the ComPtr takes over and releases. An empty slot
  // returns null.
  ComPtr<IDirect3DSurface9> Bound(DWORD index) {
    ComPtr<IDirect3DSurface9> surface;
    Device()->GetRenderTarget(index, surface.ReleaseAndGetAddressOf());
    return surface;
  }
  ComPtr<IDirect3DSurface9> BoundDepth() {
    ComPtr<IDirect3DSurface9> surface;
    Device()->GetDepthStencilSurface(surface.ReleaseAndGetAddressOf());
    return surface;
  }
};

TEST_F(RenderTargetSetTest, RestoreBindsTheSavedTargetsAndViewport) {
  const ComPtr<IDirect3DSurface9> hostTarget = Bound(0);
  const ComPtr<IDirect3DSurface9> hostDepth = BoundDepth();
  D3DVIEWPORT9 hostViewport{10, 20, 300, 200, 0.0f, 1.0f};
  ASSERT_EQ(Device()->SetViewport(&hostViewport), D3D_OK);

  RenderTargetSet set;
  // Only colour slot 0 and the depth surface are read, with the viewport bound at this point.
  set.Save(Device(), RenderTargetSet::kDepthBit | RenderTargetSet::ColorBit(0));
  EXPECT_EQ(set.Color(0), hostTarget.Get());
  EXPECT_EQ(set.Depth(), hostDepth.Get());

  ComPtr<IDirect3DSurface9> other = MakeTarget(64, 32);
  ASSERT_EQ(Device()->SetRenderTarget(0, other.Get()), D3D_OK);  // also resets the viewport
  ASSERT_EQ(Device()->SetDepthStencilSurface(nullptr), D3D_OK);
  // The saved colour target, depth surface and viewport are bound again. Restore runs after the
  // render target change, so the viewport set by that change is overwritten.
  set.Restore(Device());
  EXPECT_EQ(Bound(0), hostTarget);
  EXPECT_EQ(BoundDepth(), hostDepth);
  D3DVIEWPORT9 viewport{};
  ASSERT_EQ(Device()->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 10u);
  EXPECT_EQ(viewport.Width, 300u);
  // Release zeroes the mask and drops every held surface, so all the getters return null
  // afterwards.
  set.Release();
  EXPECT_EQ(set.Mask(), 0u);
  EXPECT_EQ(set.Color(0), nullptr);
  EXPECT_EQ(set.Depth(), nullptr);
}

TEST_F(RenderTargetSetTest, OnlyMaskedTargetsAreSavedAndRestored) {
  ComPtr<IDirect3DSurface9> second = MakeTarget(640, 480);
  ASSERT_EQ(Device()->SetRenderTarget(1, second.Get()), D3D_OK);

  RenderTargetSet set;
  // Slot 0 and the depth surface are outside the mask, so they are not read and stay null.
  set.Save(Device(), RenderTargetSet::ColorBit(1));
  EXPECT_EQ(set.Color(0), nullptr);
  EXPECT_EQ(set.Color(1), second.Get());
  EXPECT_EQ(set.Depth(), nullptr);

  const ComPtr<IDirect3DSurface9> hostDepth = BoundDepth();
  ASSERT_EQ(Device()->SetRenderTarget(1, nullptr), D3D_OK);
  set.Restore(Device());
  EXPECT_EQ(Bound(1), second);
  EXPECT_EQ(BoundDepth(), hostDepth) << "the depth surface was not in the mask";

  // An empty set binds nothing, not even its viewport.
  ASSERT_EQ(Device()->SetRenderTarget(1, nullptr), D3D_OK);
  // With mask 0 nothing is saved, so Restore leaves slot 1 unbound.
  RenderTargetSet empty;
  empty.Save(Device(), 0);
  empty.Restore(Device());
  EXPECT_EQ(Bound(1), nullptr);
}

}  // namespace
