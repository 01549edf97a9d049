// Whole draws: the same bytes whatever the number of threads, a texture read while it is also
// the target, the fixed-function path of the host's own draws, and shaders that cannot run
// skipping their draws with one message each.
#include <cstring>

#include "raster_fixture.h"

namespace {

// The colour varies from pixel to pixel, and the loop count grows with uv.x, so pixels differ in
// both value and work. An alpha of 0.4 makes each blended result depend on what was drawn before
// it.
constexpr char kBlobs[] =
    "float4 PS(float2 uv : TEXCOORD0, float2 pos : VPOS) : COLOR {\n"
    "  float4 c = float4(frac(uv * 7.3), sin(pos.x * 0.37) * 0.5 + 0.5, 0.4);\n"
    "  for (int i = 0; i < (int)(uv.x * 6); i++) c.b = c.b * 0.9 + 0.05;\n"
    "  return c;\n}\n"
    "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n";

class Renderer : public RasterTest {};

// 60 overlapping, alpha-blended triangles are drawn, so the picture depends on draw order. Byte
// equality across 1, 3 and 8 threads shows that the order is kept. TearDown puts the thread count
// back to 0.
TEST_F(Renderer, TheThreadCountDoesNotChangeAByte) {
  ID3DXEffect* effect = Effect(std::string(kPassThrough) + kBlobs);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  std::vector<ClipVertex> triangles;
  unsigned seed = 7;
  // `next` maps 16 bits of the updated seed to [-1, 1) by dividing by 32768 and subtracting 1.
  // Positions are then scaled by 1.4, so some corners fall outside the viewport, and z lands in
  // [0, 1).
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xFFFF) / 32768.0f - 1.0f;
  };
  for (int i = 0; i < 60; ++i)
    for (int k = 0; k < 3; ++k) triangles.push_back({next() * 1.4f, next() * 1.4f, next() * 0.5f + 0.5f, 1, next(), next()});
  // One float RGBA buffer per thread count, compared exactly.
  std::vector<std::vector<float>> pictures;
  for (int threads : {1, 3, 8}) {
    winsim::SetRenderThreads(threads);
    Clear(0xFF202020);
    DrawWith(effect, triangles);
    pictures.push_back(Read(backBuffer).rgba);
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
  EXPECT_TRUE(pictures[0] == pictures[2]);
}

TEST_F(Renderer, ATextureThatIsAlsoTheTargetIsReadAsItWasBeforeTheDraw) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  device->SetRenderTarget(0, level);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // Every texel starts with red 64/255, so swapping uv to .yx samples the same value everywhere.
  Clear(D3DCOLOR_ARGB(255, 64, 0, 0));
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "texture Tex; sampler S = sampler_state { Texture = <Tex>; };\n"
                               "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv.yx) + float4(0.25, 0, 0, 0); }\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  effect->SetTexture("Tex", texture);
  DrawWith(effect, FullScreen());
  // Each pixel is the old red plus a quarter, once: no pixel read what the draw had written.
  const winsim::SurfacePixels pixels = Read(level);
  for (UINT y = 0; y < kSize; y += 5)
    for (UINT x = 0; x < kSize; x += 3) EXPECT_EQ(Byte(At(pixels, x, y)[0]), 64 + 64) << x << "," << y;
  // The texture and the target are unbound, and the back buffer put back, before the surface and
  // the texture are released.
  effect->SetTexture("Tex", nullptr);
  device->SetRenderTarget(0, backBuffer);
  level->Release();
  texture->Release();
}

TEST_F(Renderer, TheFixedFunctionPathLightsAndTexturesTheHostsDraws) {
  struct MeshVertex {
    float x, y, z, nx, ny, nz;
  };
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // With identity transforms, the XYZ positions reach the rasteriser unchanged as clip
  // coordinates, so the quad fills the screen.
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) device->SetTransform(t, &identity);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};  // straight at a surface facing -z
  // The light shines along +z onto normals of -z, a full-strength hit. Diffuse (0.5, 0.25, 1) plus
  // emissive (0.25, 0, 0) gives (0.75, 0.25, 1).
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  D3DMATERIAL9 material{};
  material.Diffuse = {0.5f, 0.25f, 1, 1};
  material.Emissive = {0.25f, 0, 0, 0};
  device->SetMaterial(&material);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  const MeshVertex quad[6] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1},
                              {1, 1, 0.5f, 0, 0, -1},  {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}};
  Clear(0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(MeshVertex)), D3D_OK);
  const Rgba lit = Pixel(10, 10);
  EXPECT_NEAR(lit[0], 0.75f, 1.0f / 255);
  EXPECT_NEAR(lit[1], 0.25f, 1.0f / 255);
  EXPECT_NEAR(lit[2], 1.0f, 1.0f / 255);
}

TEST_F(Renderer, AShaderThatCannotRunSkipsItsDrawsWithOneMessage) {
  // Earlier messages are drained first, so only this test's draws are counted.
  winsim::TakeRenderMessages();
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "float4 Forever(float2 uv : TEXCOORD0) : COLOR {\n  float x = 0;\n  while (uv.x > -1) x += 1;\n  return x;\n}\n"
                               "float4 Switch(float2 uv : TEXCOORD0) : COLOR { switch (1) { default: break; } return 1; }\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Forever(); }\n"
                               "              pass Q { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Switch(); } }\n");
  Clear(0);
  DrawWith(effect, FullScreen());
  DrawWith(effect, FullScreen());
  DrawWith(effect, FullScreen(), D3DPT_TRIANGLELIST, 1);
  DrawWith(effect, FullScreen(), D3DPT_TRIANGLELIST, 1);
  const std::vector<std::string> messages = winsim::TakeRenderMessages();
  // Each pass is drawn twice but reports once. Taking the messages here also keeps TearDown from
  // turning them into failures.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "draw skipped: 'Forever' (memory(5,3)): loops ran more than 65536 times for one batch");
  EXPECT_EQ(messages[1], "draw skipped: memory(8,48): error X3000: 'switch' is not supported in pixel shaders");
  // Nothing reached the target from the pass that cannot be compiled.
  EXPECT_EQ(Pixel(30, 30), (Rgba{0, 0, 0, 0}));
}

}  // namespace
