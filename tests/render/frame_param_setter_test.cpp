// The scene-wide values: camera matrices, light 0, positions and directions, viewport, times
// and mouse, as an effect reads them back after ApplyFrameParams.
#include <cmath>
#include <string>

#include "render/param_fixture.h"
#include "scene/EffectFrameParamSetter.h"
#include "scene/ParameterDispatch.h"

namespace {

// SetUp puts a half-scaled world, a look-at view, a perspective projection and a directional light
// 0 on the device. It then captures them into the frame snapshot that ApplyFrameParams reads.
class FrameParamTest : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    // The host leaves a scaled world transform in place when the frame starts.
    D3DXMatrixScaling(&world0_, 0.5f, 0.5f, 0.5f);
    const D3DXVECTOR3 eye(3, 10, -40), at(1, 9, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
    // The projection uses a 30-degree field of view, a 4:3 aspect ratio, near plane 1 and far
    // plane 1000.
    D3DXMatrixPerspectiveFovLH(&projection_, D3DX_PI / 6, 4.0f / 3.0f, 1.0f, 1000.0f);
    Device()->SetTransform(D3DTS_WORLD, &world0_);
    Device()->SetTransform(D3DTS_VIEW, &view_);
    Device()->SetTransform(D3DTS_PROJECTION, &projection_);
    light_.Type = D3DLIGHT_DIRECTIONAL;
    light_.Direction = D3DXVECTOR3(-0.5f, -1.0f, 0.5f);
    // Alphas other than 1 let the colour test see that light colours are given alpha 1.
    light_.Diffuse = {0.6f, 0.5f, 0.4f, 0.25f};
    light_.Ambient = {0.3f, 0.2f, 0.1f, 0.5f};
    light_.Specular = {0.7f, 0.8f, 0.9f, 0.75f};
    Device()->SetLight(0, &light_);
    // Capture runs only after every transform and the light are set. The viewport and clock tests
    // change the snapshot or clock directly after this point.
    CurrentFrameSnapshot().CaptureCameraAndLight(Device());
  }

  // With no owner, only frame-wide parameters are filled. Object and light matrices stay as they
  // were declared.
  void Apply(EffectData& e, ModelData* owner = nullptr) {
    EffectFrameParamSetter setter(Device(), owner, nullptr, index_);
    ApplyFrameParams(e, setter);
  }

  // The snapshot's view includes W0, as the snapshot test asserts, so every expected camera matrix
  // carries the 0.5 scaling.
  D3DXMATRIX View() const { return world0_ * view_; }
  D3DXMATRIX ViewInverse() const {
    D3DXMATRIX m = View();
    D3DXMatrixInverse(&m, nullptr, &m);
    return m;
  }
  // Light 0's direction in the frame's world: as a normal through W0 inverse (here times 2).
  D3DXVECTOR3 LightDirection() const { return D3DXVECTOR3(-1.0f, -2.0f, 1.0f); }

  D3DXMATRIX world0_, view_, projection_;
  // Value-initialised so that fields this fixture never sets, such as position and range, are 0.
  D3DLIGHT9 light_{};
  ObjectNameIndex index_;
};

struct MatrixCase {
  const char* semantic;
  int base;  // 4 view, 8 projection, 16 view-projection
  bool inverse, transpose;
};

// All four inverse/transpose combinations are covered for each of the three bases.
const MatrixCase kCameraMatrices[] = {
    {"VIEW", 4, false, false},
    {"VIEWINVERSE", 4, true, false},
    {"VIEWTRANSPOSE", 4, false, true},
    {"VIEWINVERSETRANSPOSE", 4, true, true},
    {"PROJECTION", 8, false, false},
    {"PROJECTIONINVERSE", 8, true, false},
    {"PROJECTIONTRANSPOSE", 8, false, true},
    {"PROJECTIONINVERSETRANSPOSE", 8, true, true},
    {"VIEWPROJECTION", 16, false, false},
    {"VIEWPROJECTIONINVERSE", 16, true, false},
    {"VIEWPROJECTIONTRANSPOSE", 16, false, true},
    {"VIEWPROJECTIONINVERSETRANSPOSE", 16, true, true},
};

TEST_F(FrameParamTest, CameraMatricesAreViewProjectionAndTheirVariants) {
  std::string declarations;
  for (const MatrixCase& c : kCameraMatrices) {
    // For example, this builds "float4x4 m_VIEW : VIEW;" and one such line per semantic in a
    // single effect.
    declarations += "float4x4 m_" + std::string(c.semantic) + " : " + c.semantic + ";\n";
  }
  EffectData& e = LoadParams(declarations);
  ASSERT_TRUE(e.effect);
  Apply(e);
  for (const MatrixCase& c : kCameraMatrices) {
    // 4 selects View(), 8 selects the projection, and anything else (16) selects W0·V·P.
    const D3DXMATRIX base = c.base == 4 ? View() : c.base == 8 ? projection_ : View() * projection_;
    const std::string name = std::string("m_") + c.semantic;
    EXPECT_TRUE(NearMatrix(Matrix(e, name.c_str()), Variant(base, c.inverse, c.transpose))) << c.semantic;
  }
}

// Each parameter starts with a known initialiser. Unchanged values after Apply show the frame
// setter never writes WORLD, WORLDVIEWPROJECTION or a light's VIEW.
TEST_F(FrameParamTest, ObjectMatricesAndLightMatricesAreLeftToTheObject) {
  EffectData& e = LoadParams(
      "float4x4 w : WORLD = {1,2,3,4, 5,6,7,8, 9,10,11,12, 13,14,15,16};\n"
      "float4x4 wvp : WORLDVIEWPROJECTION = {1,2,3,4, 5,6,7,8, 9,10,11,12, 13,14,15,16};\n"
      "float4x4 lv : VIEW < string Object = \"Light\"; > = {1,2,3,4, 5,6,7,8, 9,10,11,12, 13,14,15,16};\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  const D3DXMATRIX initial(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  for (const char* name : {"w", "wvp", "lv"}) EXPECT_TRUE(NearMatrix(Matrix(e, name), initial)) << name;
}

// The light's alphas of 0.25 and 0.5 come back as 1. The float3 takes only the first three
// components, and the Geometry diffuse keeps its initialiser of nines.
TEST_F(FrameParamTest, LightColorsHaveAlphaOneAndTheParameterSize) {
  EffectData& e = LoadParams(
      "float4 d : DIFFUSE < string Object = \"Light\"; >;\n"
      "float4 a : AMBIENT < string Object = \"Light\"; >;\n"
      "float3 s : SPECULAR < string Object = \"Light\"; >;\n"
      "float4 g : DIFFUSE < string Object = \"Geometry\"; > = {9, 9, 9, 9};\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_EQ(Floats(e, "d", 4), (std::vector<float>{0.6f, 0.5f, 0.4f, 1.0f}));
  EXPECT_EQ(Floats(e, "a", 4), (std::vector<float>{0.3f, 0.2f, 0.1f, 1.0f}));
  EXPECT_EQ(Floats(e, "s", 3), (std::vector<float>{0.7f, 0.8f, 0.9f}));
  EXPECT_EQ(Floats(e, "g", 4), (std::vector<float>{9, 9, 9, 9}));
}

// The size is asserted first so the loop never indexes past the shorter vector. A failed ASSERT
// returns only from this helper.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " [" << i << "]";
}

// The camera position is the translation row of the inverse view with w 1. The direction is its
// normalised third row with w 0.
TEST_F(FrameParamTest, CameraPositionAndDirectionComeFromTheInverseView) {
  EffectData& e = LoadParams(
      "float4 pos : POSITION < string Object = \"Camera\"; >;\n"
      "float3 pos3 : POSITION < string Object = \"Camera\"; >;\n"
      "float4 dir : DIRECTION < string Object = \"Camera\"; >;\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  const D3DXMATRIX v = ViewInverse();
  ExpectNear(Floats(e, "pos", 4), {v._41, v._42, v._43, 1.0f}, "pos");
  ExpectNear(Floats(e, "pos3", 3), {v._41, v._42, v._43}, "pos3");
  // The view's z axis in the frame's world: from the eye towards the point looked at.
  D3DXVECTOR3 axis(v._31, v._32, v._33), n;
  D3DXVec3Normalize(&n, &axis);
  ExpectNear(Floats(e, "dir", 4), {n.x, n.y, n.z, 0.0f}, "dir");
  // With W0 scaling by 0.5 the eye (3, 10, -40) sits at twice its coordinates.
  ExpectNear(Floats(e, "pos3", 3), {6.0f, 20.0f, -80.0f}, "eye");
}

// With direction d = (-1, -2, 1), POSITION is (1, 2, -1, 0), not normalised. DIRECTION divides by
// √6 ≈ 2.449, giving about (-0.408, -0.816, 0.408, 0).
TEST_F(FrameParamTest, LightPositionIsTheNegatedDirectionAndDirectionIsNormalised) {
  EffectData& e = LoadParams(
      "float4 pos : POSITION < string Object = \"Light\"; >;\n"
      "float4 dir : DIRECTION < string Object = \"Light\"; >;\n"
      "float3 dir3 : DIRECTION < string Object = \"Light\"; >;\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  const D3DXVECTOR3 d = LightDirection();
  ExpectNear(Floats(e, "pos", 4), {-d.x, -d.y, -d.z, 0.0f}, "pos");
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  ExpectNear(Floats(e, "dir", 4), {d.x / length, d.y / length, d.z / length, 0.0f}, "dir");
  ExpectNear(Floats(e, "dir3", 3), {d.x / length, d.y / length, d.z / length}, "dir3");
}

// Parameters named LightDir and Place with no semantic get the light direction and the camera
// position. EXPECT_NE catches the two being swapped or sharing one value.
TEST_F(FrameParamTest, LightDirAndPlaceEqualLightDirectionAndCameraPosition) {
  EffectData& e = LoadParams(
      "float4 LightDir;\n"
      "float4 Place;\n"
      "float4 dir : DIRECTION < string Object = \"Light\"; >;\n"
      "float4 pos : POSITION < string Object = \"Camera\"; >;\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_EQ(Floats(e, "LightDir", 4), Floats(e, "dir", 4));
  EXPECT_EQ(Floats(e, "Place", 4), Floats(e, "pos", 4));
  EXPECT_NE(Floats(e, "Place", 4), Floats(e, "LightDir", 4));
}

// The viewport is set on the snapshot after SetUp's capture. VIEWPORTPIXELSIZE takes only the
// width and height, ignoring the 10 and 20 offsets.
TEST_F(FrameParamTest, ViewportPixelSizeIsTheSnapshotViewport) {
  CurrentFrameSnapshot().viewport = D3DVIEWPORT9{10, 20, 800, 450, 0.0f, 1.0f};
  EffectData& e = LoadParams("float2 size : VIEWPORTPIXELSIZE;\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_EQ(Floats(e, "size", 2), (std::vector<float>{800.0f, 450.0f}));
}

// SyncInEditMode overrides the semantic: true yields the animation clock (Time2, ElapsedTime2) and
// false yields Time. The annotated TIME therefore gets 7.0, and the annotated TIME2 gets 1.5.
TEST_F(FrameParamTest, TimesComeFromTheFrameClockBySyncInEditMode) {
  FrameClock& clock = CurrentFrameClock();
  clock.Time = 1.5f;
  clock.ElapsedTime = 0.25f;
  clock.Time2 = 7.0f;
  clock.ElapsedTime2 = 0.5f;
  EffectData& e = LoadParams(
      "float t : TIME; float et : ELAPSEDTIME; float t2 : TIME2; float et2 : ELAPSEDTIME2;\n"
      "float ts : TIME < bool SyncInEditMode = true; >;\n"
      "float t2w : TIME2 < bool SyncInEditMode = false; >;\n"
      "float ets : ELAPSEDTIME < bool SyncInEditMode = true; >;\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  const struct {
    const char* name;
    float value;
  } expected[] = {{"t", 1.5f}, {"et", 0.25f}, {"t2", 7.0f}, {"et2", 0.5f}, {"ts", 7.0f}, {"t2w", 1.5f}, {"ets", 0.5f}};
  for (const auto& x : expected) EXPECT_EQ(Floats(e, x.name, 1)[0], x.value) << x.name;
}

// Each button record is copied whole into a float4. The float2 declared on RIGHTMOUSEDOWN receives
// only the record's first two values.
TEST_F(FrameParamTest, MousePositionAndButtonRecords) {
  MouseState& mouse = CurrentMouseState();
  mouse.x = -0.5f;
  mouse.y = 0.25f;
  mouse.left = {0.1f, 0.2f, 1.0f, 3.0f};
  mouse.middle = {0.3f, 0.4f, 0.0f, 4.0f};
  mouse.right = {0.5f, 0.6f, 1.0f, 5.0f};
  EffectData& e = LoadParams(
      "float2 pos : MOUSEPOSITION; float4 l : LEFTMOUSEDOWN; float4 m : MIDDLEMOUSEDOWN; float4 r : RIGHTMOUSEDOWN;\n"
      "float2 r2 : RIGHTMOUSEDOWN;\n");
  ASSERT_TRUE(e.effect);
  Apply(e);
  EXPECT_EQ(Floats(e, "pos", 2), (std::vector<float>{-0.5f, 0.25f}));
  EXPECT_EQ(Floats(e, "l", 4), (std::vector<float>{0.1f, 0.2f, 1.0f, 3.0f}));
  EXPECT_EQ(Floats(e, "m", 4), (std::vector<float>{0.3f, 0.4f, 0.0f, 4.0f}));
  EXPECT_EQ(Floats(e, "r", 4), (std::vector<float>{0.5f, 0.6f, 1.0f, 5.0f}));
  EXPECT_EQ(Floats(e, "r2", 2), (std::vector<float>{0.5f, 0.6f}));
}

// The setter's animation time is Time2, and 1.0 in Time must not leak into it.
TEST_F(FrameParamTest, AnimationTimeIsTime2) {
  CurrentFrameClock().Time = 1.0f;
  CurrentFrameClock().Time2 = 4.5f;
  EffectFrameParamSetter setter(Device(), nullptr, nullptr, index_);
  EXPECT_EQ(setter.GetAnimationTime(), 4.5f);
}

}  // namespace
