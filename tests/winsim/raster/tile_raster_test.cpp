// Coverage by the top-left rule: triangles that share an edge or a vertex draw every pixel of
// their union exactly once. Each triangle adds 1/255 to red, so a pixel's red says how often it
// was drawn.
#include <cmath>

#include "raster_fixture.h"

namespace {

class FillRule : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    Clear(0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
  }

  static ScreenVertex V(float x, float y) { return {x, y, 0.5f, 1.0f, D3DCOLOR_ARGB(255, 1, 0, 0)}; }

  // How often each pixel was drawn.
  std::vector<int> Counts() {
    const winsim::SurfacePixels pixels = Read(backBuffer);
    std::vector<int> counts;
    for (UINT y = 0; y < kSize; ++y)
      for (UINT x = 0; x < kSize; ++x) counts.push_back(Byte(At(pixels, x, y)[0]));
    return counts;
  }
};

TEST_F(FillRule, ASquareSplitOnItsDiagonalCoversItsPixelsOnce) {
  // Corners on pixel centres: the left and top edges are in, the right and bottom ones out.
  DrawScreen({V(4, 4), V(20, 4), V(20, 20), V(4, 4), V(20, 20), V(4, 20)});
  const std::vector<int> counts = Counts();
  for (UINT y = 0; y < kSize; ++y)
    for (UINT x = 0; x < kSize; ++x)
      EXPECT_EQ(counts[y * kSize + x], x >= 4 && x < 20 && y >= 4 && y < 20 ? 1 : 0) << x << "," << y;
}

TEST_F(FillRule, TrianglesAroundACommonVertexDrawItOnce) {
  // Eight triangles meeting at a pixel centre, their outer corners off the pixel grid.
  const float cx = 16, cy = 16;
  std::vector<ScreenVertex> fan;
  for (int i = 0; i < 8; ++i) {
    const float a0 = float(i) * 0.785398f + 0.1f, a1 = float(i + 1) * 0.785398f + 0.1f;
    fan.push_back(V(cx, cy));
    fan.push_back(V(cx + 12.3f * std::cos(a0), cy + 12.3f * std::sin(a0)));
    fan.push_back(V(cx + 12.3f * std::cos(a1), cy + 12.3f * std::sin(a1)));
  }
  DrawScreen(fan);
  const std::vector<int> counts = Counts();
  int drawn = 0;
  for (UINT y = 0; y < kSize; ++y) {
    for (UINT x = 0; x < kSize; ++x) {
      const int count = counts[y * kSize + x];
      EXPECT_LE(count, 1) << x << "," << y;
      drawn += count;
      // Well inside the polygon (whose inner radius is 12.3 cos(pi/8)), nothing is missed.
      if (std::hypot(float(x) - cx, float(y) - cy) < 10.5f) {
        EXPECT_EQ(count, 1) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(counts[16 * kSize + 16], 1);
  EXPECT_GT(drawn, 400);
}

TEST_F(FillRule, EdgesOffTheGridShareTheirPixels) {
  // A strip of thin triangles with shared slanted edges that pass near pixel centres.
  std::vector<ScreenVertex> strip;
  for (int i = 0; i <= 6; ++i) {
    strip.push_back(V(2.0f + 4.3f * float(i), 3.1f));
    strip.push_back(V(0.7f + 4.3f * float(i), 28.6f));
  }
  DrawScreen(strip, D3DPT_TRIANGLESTRIP);
  const std::vector<int> counts = Counts();
  for (UINT y = 4; y < 28; ++y)
    for (UINT x = 3; x < 26; ++x) EXPECT_EQ(counts[y * kSize + x], 1) << x << "," << y;
}

TEST_F(FillRule, AScreenSizedQuadCoversTheTargetExactly) {
  // The host's background quad: corners at (0, 0) and the target's size.
  const float s = float(kSize);
  DrawScreen({V(0, 0), V(s, 0), V(0, s), V(s, 0), V(s, s), V(0, s)});
  for (int count : Counts()) ASSERT_EQ(count, 1);
}

}  // namespace
