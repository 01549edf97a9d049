// A device that renders, with a small back buffer and a D24S8 depth buffer, made fresh for each
// test; draws of pre-transformed vertices and of effects' passes; the pixels of any surface.
#pragma once

#include <gtest/gtest.h>
#include <winsim/control.h>
#include <winsim/d3d9.h>
#include <winsim/d3dx9.h>

#include <array>
#include <string>
#include <vector>

#include "support/live_objects.h"

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// Position in clip space and one texture coordinate, for effects' vertex shaders.
struct ClipVertex {
  float x, y, z, w;
  float u, v;
};

using Rgba = std::array<float, 4>;

class RasterTest : public ::testing::Test {
 protected:
  static constexpr UINT kSize = 32;

  void SetUp() override {
    winsim::SetRendering(true);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = kSize;
    pp.BackBufferHeight = kSize;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
  }

  void TearDown() override {
    // Draws a test did not expect to be skipped.
    for (const std::string& message : winsim::TakeRenderMessages()) ADD_FAILURE() << message;
    for (ID3DXEffect* effect : effects) effect->Release();
    if (backBuffer) backBuffer->Release();
    if (device) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    EXPECT_TRUE(NoLiveDirect3DObjects());
    winsim::SetRendering(false);
    winsim::SetRenderThreads(0);
    winsim::TakeRenderMessages();
  }

  void Clear(D3DCOLOR color, float z = 1.0f) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, z, 0), D3D_OK);
  }

  void DrawScreen(const std::vector<ScreenVertex>& vertices, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    const UINT count = type == D3DPT_TRIANGLELIST ? UINT(vertices.size() / 3)
                       : type == D3DPT_LINELIST   ? UINT(vertices.size() / 2)
                       : type == D3DPT_POINTLIST  ? UINT(vertices.size())
                                                  : UINT(vertices.size() - 2);
    ASSERT_EQ(device->DrawPrimitiveUP(type, count, vertices.data(), sizeof(ScreenVertex)), D3D_OK);
  }

  // An effect from text; the test keeps it until its end.
  ID3DXEffect* Effect(const std::string& text) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(device, text.data(), UINT(text.size()), nullptr, nullptr, 0, nullptr, &effect, &errors);
    if (errors) {
      ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
      errors->Release();
    }
    EXPECT_EQ(hr, D3D_OK);
    if (effect) effects.push_back(effect);
    return effect;
  }

  // Draws `vertices` (triangle list, or strip/fan/...) through pass 0 of the effect's first technique.
  void DrawWith(ID3DXEffect* effect, const std::vector<ClipVertex>& vertices, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST,
                UINT pass = 0) {
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZW | D3DFVF_TEX1), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(pass), D3D_OK);
    const UINT count = type == D3DPT_TRIANGLELIST ? UINT(vertices.size() / 3) : UINT(vertices.size() - 2);
    EXPECT_EQ(device->DrawPrimitiveUP(type, count, vertices.data(), sizeof(ClipVertex)), D3D_OK);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
  }

  // Two triangles over the whole viewport, texture coordinates (0, 0) at the top left.
  static std::vector<ClipVertex> FullScreen(float z = 0.5f) {
    return {{-1, 1, z, 1, 0, 0}, {1, 1, z, 1, 1, 0}, {-1, -1, z, 1, 0, 1},
            {1, 1, z, 1, 1, 0},  {1, -1, z, 1, 1, 1}, {-1, -1, z, 1, 0, 1}};
  }

  static winsim::SurfacePixels Read(IDirect3DSurface9* surface) {
    winsim::SurfacePixels pixels;
    EXPECT_TRUE(winsim::ReadSurface(surface, &pixels));
    return pixels;
  }
  static Rgba At(const winsim::SurfacePixels& pixels, UINT x, UINT y) {
    const float* p = &pixels.rgba[(std::size_t(y) * pixels.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  Rgba Pixel(UINT x, UINT y) { return At(Read(backBuffer), x, y); }
  // A colour channel as the byte the target holds.
  static int Byte(float value) { return int(value * 255.0f + 0.5f); }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DSurface9* backBuffer = nullptr;
  std::vector<ID3DXEffect*> effects;
};

// A vertex shader that passes clip-space positions and one coordinate through.
constexpr char kPassThrough[] =
    "struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; };\n"
    "VS_OUT VS(float4 pos : POSITION, float2 uv : TEXCOORD0) { VS_OUT o; o.pos = pos; o.uv = uv; return o; }\n";
