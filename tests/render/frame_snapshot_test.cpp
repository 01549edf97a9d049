// The camera and light step of the frame start: W0, its inverse, view, projection,
// view-projection and light 0 from the device.
#include "render/param_fixture.h"

namespace {

// The snapshot stores view as W0·V and view-projection as W0·V·P, together with W0, its inverse,
// the projection and light 0 as given.
TEST_F(ParamTest, SnapshotTakesTheCameraThroughTheWorldTransformInPlace) {
  const D3DXMATRIX world0 = Sample(1), view = Sample(2), projection = Sample(3);
  Device()->SetTransform(D3DTS_WORLD, &world0);
  Device()->SetTransform(D3DTS_VIEW, &view);
  Device()->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = D3DXVECTOR3(1, -1, 0);
  light.Diffuse = D3DCOLORVALUE{0.25f, 0.5f, 0.75f, 1.0f};
  Device()->SetLight(0, &light);

  FrameSnapshot& s = CurrentFrameSnapshot();
  s.CaptureCameraAndLight(Device());
  EXPECT_TRUE(NearMatrix(s.world0, world0));
  EXPECT_TRUE(NearMatrix(s.world0Inverse, Variant(world0, true, false)));
  EXPECT_TRUE(NearMatrix(s.view, world0 * view));
  EXPECT_TRUE(NearMatrix(s.projection, projection));
  EXPECT_TRUE(NearMatrix(s.viewProjection, world0 * view * projection));
  EXPECT_EQ(s.light0.Direction.x, 1.0f);
  EXPECT_EQ(s.light0.Diffuse.b, 0.75f);
}

// Capture leaves the viewport, the light view matrix and the fetched flag exactly as they were
// before the call.
TEST_F(ParamTest, SnapshotKeepsViewportAndLightMatrices) {
  FrameSnapshot& s = CurrentFrameSnapshot();
  s.viewport = D3DVIEWPORT9{1, 2, 3, 4, 0.0f, 1.0f};
  s.lightView = Sample(4);
  s.lightMatricesFetched = true;
  s.CaptureCameraAndLight(Device());
  EXPECT_EQ(s.viewport.Width, 3u);
  EXPECT_TRUE(NearMatrix(s.lightView, Sample(4)));
  EXPECT_TRUE(s.lightMatricesFetched);
}

// Scaling y by 0 makes W0 singular, so the stored inverse falls back to identity.
TEST_F(ParamTest, SnapshotOfASingularWorldHasAnIdentityInverse) {
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  Device()->SetTransform(D3DTS_WORLD, &flat);
  FrameSnapshot& s = CurrentFrameSnapshot();
  s.CaptureCameraAndLight(Device());
  EXPECT_TRUE(NearMatrix(s.world0Inverse, Identity()));
}

// The first GetLight call fails. The 5.0 preset must be cleared, so light0 holds zeros rather than
// the previous frame's light.
TEST_F(ParamTest, SnapshotLightIsAllZeroWhenTheDeviceHasNone) {
  FrameSnapshot& s = CurrentFrameSnapshot();
  s.light0.Diffuse.r = 5.0f;
  winsim::InjectFault("IDirect3DDevice9::GetLight", 1, D3DERR_INVALIDCALL);
  s.CaptureCameraAndLight(Device());
  EXPECT_EQ(s.light0.Diffuse.r, 0.0f);
  EXPECT_EQ(s.light0.Type, 0);
}

}  // namespace
