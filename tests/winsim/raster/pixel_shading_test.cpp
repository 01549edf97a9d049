// What pixels receive: colours and coordinates interpolated at pixel centres (which Direct3D 9
// puts at whole coordinates), perspective-correct for shaders, derivatives of a ramp, VPOS.
#include <cmath>

#include "raster_fixture.h"

namespace {

class Interpolation : public RasterTest {
 protected:
  IDirect3DSurface9* FloatTarget() {
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_A32B32G32R32F, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
              D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    return target;
  }
};

TEST_F(Interpolation, VertexColoursAreBarycentricAtPixelCentres) {
  Clear(0);
  // Red at (0, 0), green at (32, 0), blue at (0, 32): at pixel (x, y) green weighs x/32, blue y/32.
  DrawScreen({{0, 0, 0, 1, 0xFFFF0000}, {32, 0, 0, 1, 0xFF00FF00}, {0, 32, 0, 1, 0xFF0000FF}});
  const winsim::SurfacePixels pixels = Read(backBuffer);
  for (const auto& [x, y] : {std::pair{0u, 0u}, {5u, 9u}, {20u, 3u}, {1u, 30u}, {15u, 16u}}) {
    const Rgba c = At(pixels, x, y);
    const float g = float(x) / 32, b = float(y) / 32;
    EXPECT_NEAR(c[0], 1 - g - b, 1.0f / 255) << x << "," << y;
    EXPECT_NEAR(c[1], g, 1.0f / 255) << x << "," << y;
    EXPECT_NEAR(c[2], b, 1.0f / 255) << x << "," << y;
  }
  // Past the hypotenuse nothing is drawn.
  EXPECT_EQ(At(pixels, 20, 20), (Rgba{0, 0, 0, 0}));
}

TEST_F(Interpolation, TextureCoordinatesArePerspectiveCorrect) {
  IDirect3DSurface9* target = FloatTarget();
  Clear(0);
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "float4 PS(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  // The right corner is twice as far away (w = 2) as the others.
  const float w[3] = {1, 2, 1};
  const float sx[3] = {-1, 1, -1}, sy[3] = {-1, -1, 1}, u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
  std::vector<ClipVertex> triangle;
  for (int i = 0; i < 3; ++i) triangle.push_back({sx[i] * w[i], sy[i] * w[i], 0, w[i], u[i], v[i]});
  DrawWith(effect, triangle);
  const winsim::SurfacePixels pixels = Read(target);
  for (const auto& [x, y] : {std::pair{8u, 24u}, {16u, 28u}, {2u, 10u}, {12u, 20u}}) {
    // Screen positions of the corners: (0, 32), (32, 32), (0, 0); weights of the pixel there.
    const float px = float(x), py = float(y);
    const float l1 = px / 32, l2 = (32 - py) / 32, l0 = 1 - l1 - l2;
    const float l[3] = {l0, l1, l2};
    float uw = 0, vw = 0, iw = 0;
    for (int i = 0; i < 3; ++i) uw += l[i] * u[i] / w[i], vw += l[i] * v[i] / w[i], iw += l[i] / w[i];
    const Rgba c = At(pixels, x, y);
    EXPECT_NEAR(c[0], uw / iw, 1e-4f) << x << "," << y;
    EXPECT_NEAR(c[1], vw / iw, 1e-4f) << x << "," << y;
  }
  target->Release();
}

TEST_F(Interpolation, DerivativesOfARampAreItsSlope) {
  IDirect3DSurface9* target = FloatTarget();
  Clear(0);
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "float4 PS(float2 uv : TEXCOORD0, float2 pos : VPOS) : COLOR {\n"
                               "  float ramp = uv.x * 64 + uv.y * 8;\n"
                               "  return float4(ddx(ramp), ddy(ramp), pos.x, pos.y);\n}\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  DrawWith(effect, FullScreen());
  const winsim::SurfacePixels pixels = Read(target);
  for (UINT y = 0; y < kSize; y += 3) {
    for (UINT x = 0; x < kSize; x += 5) {
      // uv moves 1/32 per pixel: ramp moves 2 across and 0.25 down.
      EXPECT_FLOAT_EQ(At(pixels, x, y)[0], 2.0f);
      EXPECT_FLOAT_EQ(At(pixels, x, y)[1], 0.25f);
      EXPECT_EQ(At(pixels, x, y)[2], float(x));
      EXPECT_EQ(At(pixels, x, y)[3], float(y));
    }
  }
  target->Release();
}

}  // namespace
