// Where triangles land and which depths they carry: the viewport's rectangle and depth range,
// the scissor rectangle, every depth comparison against a stored depth, and the parts of a
// triangle in front of the near plane or past the far plane.
#include "raster_fixture.h"

namespace {

constexpr char kRedShader[] =
    "float4 PS() : COLOR { return float4(1, 0, 0, 1); }\n"
    "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n";

class Placement : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    red = Effect(std::string(kPassThrough) + kRedShader);
  }
  bool Drawn(const winsim::SurfacePixels& pixels, UINT x, UINT y) { return At(pixels, x, y)[0] > 0; }
  float Depth(UINT x, UINT y) {
    IDirect3DSurface9* surface = nullptr;
    device->GetDepthStencilSurface(&surface);
    const float depth = At(Read(surface), x, y)[0];
    surface->Release();
    return depth;
  }
  ID3DXEffect* red = nullptr;
};

TEST_F(Placement, TheViewportPlacesTheScreenAndItsDepthRange) {
  Clear(0);
  const D3DVIEWPORT9 viewport{8, 4, 16, 12, 0.25f, 0.75f};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  // A triangle over the viewport's left half: from clip x = -1 to 0.
  DrawWith(red, {{-1, 1, 0.5f, 1, 0, 0}, {0, 1, 0.5f, 1, 0, 0}, {-1, -1, 0.5f, 1, 0, 0},
                 {0, 1, 0.5f, 1, 0, 0}, {0, -1, 0.5f, 1, 0, 0}, {-1, -1, 0.5f, 1, 0, 0}});
  const winsim::SurfacePixels pixels = Read(backBuffer);
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) EXPECT_EQ(Drawn(pixels, x, y), x >= 8 && x < 16 && y >= 4 && y < 16) << x << "," << y;
  // z = 0.5 is the middle of the range [0.25, 0.75].
  EXPECT_NEAR(Depth(10, 10), 0.5f, 1e-6f);
  EXPECT_EQ(Depth(20, 10), 1.0f);
  Clear(0);
  const D3DVIEWPORT9 upper{0, 0, kSize, kSize, 0.0f, 0.25f};
  device->SetViewport(&upper);
  DrawWith(red, FullScreen(0.5f));
  EXPECT_NEAR(Depth(3, 3), 0.125f, 1e-6f);
}

TEST_F(Placement, TheScissorRectangleLimitsPixelsOnlyWhenEnabled) {
  Clear(0);
  const RECT scissor{2, 3, 10, 20};
  ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
  DrawWith(red, FullScreen());
  // Without the scissor test the whole target is drawn.
  EXPECT_TRUE(Drawn(Read(backBuffer), 0, 0));
  EXPECT_TRUE(Drawn(Read(backBuffer), 31, 31));
  Clear(0);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  DrawWith(red, FullScreen());
  const winsim::SurfacePixels pixels = Read(backBuffer);
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x) EXPECT_EQ(Drawn(pixels, x, y), x >= 2 && x < 10 && y >= 3 && y < 20) << x << "," << y;
}

struct DepthCase {
  D3DCMPFUNC function;
  bool nearer, same, farther;  // whether z 0.25, 0.5 and 0.75 pass against a stored 0.5
};

class DepthTest : public Placement, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthTest, ComparesWithTheStoredDepth) {
  const DepthCase& c = GetParam();
  device->SetRenderState(D3DRS_ZFUNC, c.function);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  for (const auto& [z, passes] : {std::pair{0.25f, c.nearer}, {0.5f, c.same}, {0.75f, c.farther}}) {
    Clear(0, 0.5f);
    DrawWith(red, FullScreen(z));
    EXPECT_EQ(Pixel(12, 12)[0], passes ? 1.0f : 0.0f) << "function " << c.function << ", z " << z;
  }
}

const DepthCase kDepthCases[] = {
    {D3DCMP_NEVER, false, false, false},       {D3DCMP_LESS, true, false, false},
    {D3DCMP_EQUAL, false, true, false},        {D3DCMP_LESSEQUAL, true, true, false},
    {D3DCMP_GREATER, false, false, true},      {D3DCMP_NOTEQUAL, true, false, true},
    {D3DCMP_GREATEREQUAL, false, true, true},  {D3DCMP_ALWAYS, true, true, true},
};
INSTANTIATE_TEST_SUITE_P(Functions, DepthTest, ::testing::ValuesIn(kDepthCases));

TEST_F(Placement, DepthsBeforeTheNearPlaneOrPastTheFarPlaneAreCut) {
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // z runs from -1 at the left edge to 1 at the right: the left half is in front of the near plane.
  Clear(0);
  DrawWith(red, {{-1, 1, -1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {-1, -1, -1, 1, 0, 0},
                 {1, 1, 1, 1, 0, 0}, {1, -1, 1, 1, 0, 0}, {-1, -1, -1, 1, 0, 0}});
  winsim::SurfacePixels pixels = Read(backBuffer);
  for (UINT x = 0; x < kSize; ++x) {
    if (x != 16) {
      EXPECT_EQ(Drawn(pixels, x, 9), x > 16) << x;
    }
  }
  // z runs from 0 to 2: the right half is past the far plane.
  Clear(0);
  DrawWith(red, {{-1, 1, 0, 1, 0, 0}, {1, 1, 2, 1, 0, 0}, {-1, -1, 0, 1, 0, 0},
                 {1, 1, 2, 1, 0, 0}, {1, -1, 2, 1, 0, 0}, {-1, -1, 0, 1, 0, 0}});
  pixels = Read(backBuffer);
  for (UINT x = 0; x < kSize; ++x) {
    if (x != 16) {
      EXPECT_EQ(Drawn(pixels, x, 9), x < 16) << x;
    }
  }
}

TEST_F(Placement, ClippingKeepsTheValuesAtThePixels) {
  // A quad whose left half is behind the near plane: the coordinates the kept half shows are
  // those of the whole quad at those pixels.
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_A32B32G32R32F, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
  device->SetRenderTarget(0, target);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "float4 PS(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  Clear(0);
  DrawWith(effect, {{-1, 1, -1, 1, 0, 0}, {1, 1, 1, 1, 1, 0}, {-1, -1, -1, 1, 0, 1},
                    {1, 1, 1, 1, 1, 0}, {1, -1, 1, 1, 1, 1}, {-1, -1, -1, 1, 0, 1}});
  const winsim::SurfacePixels pixels = Read(target);
  for (const auto& [x, y] : {std::pair{20u, 5u}, {31u, 31u}, {17u, 26u}, {25u, 0u}}) {
    EXPECT_NEAR(At(pixels, x, y)[0], float(x) / 32, 1e-5f) << x << "," << y;
    EXPECT_NEAR(At(pixels, x, y)[1], float(y) / 32, 1e-5f) << x << "," << y;
  }
  EXPECT_EQ(At(pixels, 8, 8)[3], 0.0f);
  device->SetRenderTarget(0, backBuffer);
  target->Release();
}

}  // namespace
