// Assembly and clipping, and the input a rasteriser must survive: strips and fans, culling by
// winding, lines and points, triangles through the near plane or behind the camera, positions
// that are not numbers, degenerate triangles, indices and streams past their buffers.
#include <cmath>
#include <cstring>
#include <limits>

#include "raster_fixture.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;

class Assembly : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    Clear(0);
  }
  int Drawn() {
    const winsim::SurfacePixels pixels = Read(backBuffer);
    int drawn = 0;
    for (UINT y = 0; y < kSize; ++y)
      for (UINT x = 0; x < kSize; ++x) drawn += At(pixels, x, y)[0] > 0;
    return drawn;
  }
  ID3DXEffect* Red() {
    return Effect(std::string(kPassThrough) +
                  "float4 PS() : COLOR { return float4(1, 0, 0, 1); }\n"
                  "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  }
};

TEST_F(Assembly, CullingFollowsTheWinding) {
  const std::vector<ScreenVertex> clockwise = {{2, 2, 0, 1, kRed}, {30, 2, 0, 1, kRed}, {2, 30, 0, 1, kRed}};
  const std::vector<ScreenVertex> counter = {{2, 2, 0, 1, kRed}, {2, 30, 0, 1, kRed}, {30, 2, 0, 1, kRed}};
  for (const auto& [mode, clockwiseDrawn, counterDrawn] :
       {std::tuple{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}}) {
    device->SetRenderState(D3DRS_CULLMODE, mode);
    Clear(0);
    DrawScreen(clockwise);
    EXPECT_EQ(Drawn() > 0, clockwiseDrawn) << mode;
    Clear(0);
    DrawScreen(counter);
    EXPECT_EQ(Drawn() > 0, counterDrawn) << mode;
  }
}

TEST_F(Assembly, LinesAndPointsArePixelsWide) {
  DrawScreen({{4, 10, 0, 1, kRed}, {28, 10, 0, 1, kRed}}, D3DPT_LINELIST);
  EXPECT_EQ(Drawn(), 24);
  EXPECT_EQ(Pixel(4, 10)[0], 1.0f);
  Clear(0);
  DrawScreen({{5, 5, 0, 1, kRed}, {20, 25, 0, 1, kRed}}, D3DPT_POINTLIST);
  EXPECT_EQ(Drawn(), 2);
  EXPECT_EQ(Pixel(20, 25)[0], 1.0f);
}

TEST_F(Assembly, TrianglesThroughTheNearPlaneAreCutThere) {
  ID3DXEffect* effect = Red();
  // One corner behind the camera (w < 0): only the part in front is drawn, from the clipped
  // edges inward, and nothing wraps around to the other side of the screen.
  DrawWith(effect, {{-0.5f, -0.5f, 0.5f, 1, 0, 0}, {0.5f, -0.5f, 0.5f, 1, 0, 0}, {0, 1, -1, -1, 0, 0}});
  const int partial = Drawn();
  EXPECT_GT(partial, 0);
  EXPECT_EQ(Pixel(16, 2)[0], 0.0f);
  // Wholly behind: nothing.
  Clear(0);
  DrawWith(effect, {{-0.5f, -0.5f, -1, -1, 0, 0}, {0.5f, -0.5f, -1, -1, 0, 0}, {0, 0.5f, -1, -1, 0, 0}});
  EXPECT_EQ(Drawn(), 0);
  // Far past the viewport's edges: clipped to the guard band, the visible part still drawn.
  Clear(0);
  DrawWith(effect, {{-1e6f, -1, 0.5f, 1, 0, 0}, {1e6f, -1, 0.5f, 1, 0, 0}, {0, 1e6f, 0.5f, 1, 0, 0}});
  EXPECT_EQ(Drawn(), int(kSize * kSize));
}

TEST_F(Assembly, PositionsThatAreNotNumbersAndDegenerateTrianglesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  DrawScreen({{nan, 2, 0, 1, kRed}, {30, 2, 0, 1, kRed}, {2, 30, 0, 1, kRed},
              {2, 2, 0, 1, kRed}, {inf, 2, 0, 1, kRed}, {2, 30, 0, 1, kRed},
              {2, 2, 0, 1, kRed}, {16, 16, 0, 1, kRed}, {30, 30, 0, 1, kRed},
              {9, 9, 0, 1, kRed}, {9, 9, 0, 1, kRed}, {9, 9, 0, 1, kRed}});
  EXPECT_EQ(Drawn(), 0);
  // The next triangle of the same draw is not lost.
  DrawScreen({{nan, nan, nan, nan, kRed}, {0, 0, 0, 1, kRed}, {0, 0, 0, 1, kRed}, {2, 2, 0, 1, kRed}, {30, 2, 0, 1, kRed}, {2, 30, 0, 1, kRed}});
  EXPECT_GT(Drawn(), 300);
}

TEST_F(Assembly, IndicesAndStreamsPastTheirBuffersReadNothingOutside) {
  ID3DXEffect* effect = Red();
  IDirect3DVertexBuffer9* vertices = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(3 * sizeof(ClipVertex), 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
  const ClipVertex triangle[3] = {{-1, -1, 0.5f, 1, 0, 0}, {1, -1, 0.5f, 1, 0, 0}, {-1, 1, 0.5f, 1, 0, 0}};
  std::memcpy(data, triangle, sizeof triangle);
  vertices->Unlock();
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  const WORD list[6] = {0, 1, 2, 0, 60000, 2};
  std::memcpy(data, list, sizeof list);
  indices->Unlock();
  device->SetFVF(D3DFVF_XYZW | D3DFVF_TEX1);
  device->SetStreamSource(0, vertices, 0, sizeof(ClipVertex));
  device->SetIndices(indices);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  // Vertex 60000 and three more triangles than the indices hold.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 5), D3D_OK);
  EXPECT_GT(Drawn(), 0);
  // A stream whose offset is past its end, and a stride that runs past it.
  device->SetStreamSource(0, vertices, 4096, sizeof(ClipVertex));
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  device->SetStreamSource(0, vertices, 0, 4000);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 10), D3D_OK);
  // A draw of more vertices than a draw may have is skipped with a message, not allocated.
  winsim::TakeRenderMessages();
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1u << 30), D3D_OK);
  const std::vector<std::string> messages = winsim::TakeRenderMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "draw skipped: 3221225472 vertices are more than a draw may have (1048576)");
  effect->EndPass();
  effect->End();
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  vertices->Release();
  indices->Release();
}

TEST_F(Assembly, TargetsLargerThanTheCapsAreRefused) {
  IDirect3DSurface9* surface = nullptr;
  EXPECT_EQ(device->CreateRenderTarget(16384, 16384, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(device->CreateDepthStencilSurface(16384, 16384, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
            D3DERR_INVALIDCALL);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(16384, 16384, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3DERR_INVALIDCALL);
}

}  // namespace
