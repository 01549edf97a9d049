// The output merger against numbers worked out by hand: depth order, every blend factor and
// operation over a known destination, write masks, stencil, the alpha test, several render
// targets at once, and pixels a shader clips.
#include "raster_fixture.h"

namespace {

// The effect's `Colour` parameter is what the pixel shader returns. Merger::Colour overwrites it,
// and kPassThrough supplies the VS this technique compiles.
constexpr char kColourShader[] =
    "float4 Colour = float4(0.5, 0.25, 1, 0.5);\n"
    "float4 PS() : COLOR { return Colour; }\n"
    "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n";

class Merger : public RasterTest {
 protected:
  // Each call compiles a separate effect, which the fixture keeps until the test ends, so red and
  // green hold independent `Colour` values.
  ID3DXEffect* Colour(const D3DXVECTOR4& colour) {
    ID3DXEffect* effect = Effect(std::string(kPassThrough) + kColourShader);
    effect->SetVector("Colour", &colour);
    return effect;
  }
};

// With a clear depth of 1 and D3DCMP_LESS: when red (0.7) is drawn first, green (0.3) passes over
// it. When green is drawn first, red fails against 0.3. Either way the pixel ends up green.
TEST_F(Merger, NearerPixelsStayWhateverTheOrder) {
  ID3DXEffect* red = Colour({1, 0, 0, 1});
  ID3DXEffect* green = Colour({0, 1, 0, 1});
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  for (bool nearFirst : {false, true}) {
    Clear(0);
    DrawWith(nearFirst ? green : red, FullScreen(nearFirst ? 0.3f : 0.7f));
    DrawWith(nearFirst ? red : green, FullScreen(nearFirst ? 0.7f : 0.3f));
    EXPECT_EQ(Pixel(5, 5), (Rgba{0, 1, 0, 1})) << nearFirst;
  }
  // Without depth writes the later draw is not hidden by the earlier one.
  Clear(0);
  // With depth writes off, the depth stays at the cleared 1, so both draws pass LESS and the last
  // one (red) wins. Channel 0 of the depth surface read still holds 1.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  DrawWith(green, FullScreen(0.3f));
  DrawWith(red, FullScreen(0.7f));
  EXPECT_EQ(Pixel(5, 5), (Rgba{1, 0, 0, 1}));
  // The lambda releases the depth surface as soon as its pixels have been read.
  const winsim::SurfacePixels depth = [&] {
    IDirect3DSurface9* surface = nullptr;
    device->GetDepthStencilSurface(&surface);
    const winsim::SurfacePixels read = Read(surface);
    surface->Release();
    return read;
  }();
  EXPECT_EQ(At(depth, 5, 5)[0], 1.0f);
}

// `source` and `destination` are D3DBLEND factors and `operation` is a D3DBLENDOP. `name` labels
// failures.
struct BlendCase {
  const char* name;
  DWORD source, destination, operation;
  Rgba expected;  // source (0.5, 0.25, 1, 0.5) over destination (0.2, 0.4, 0.6, 0.8)
};

class Blending : public Merger, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, GivesTheHandComputedColour) {
  const BlendCase& c = GetParam();
  // The clear colour holds 0x33, 0x66, 0x99 and 0xCC out of 255, which is the destination (0.2,
  // 0.4, 0.6, 0.8) given in the comment on BlendCase.
  Clear(D3DCOLOR_ARGB(0xCC, 0x33, 0x66, 0x99));
  ID3DXEffect* effect = Colour({0.5f, 0.25f, 1.0f, 0.5f});
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, c.source);
  device->SetRenderState(D3DRS_DESTBLEND, c.destination);
  device->SetRenderState(D3DRS_BLENDOP, c.operation);
  // The blend factor as a colour is (0.4, 0.6, 0.8) with alpha 0.2. Only the "blend factor" case
  // reads it.
  device->SetRenderState(D3DRS_BLENDFACTOR, D3DCOLOR_ARGB(0x33, 0x66, 0x99, 0xCC));
  DrawWith(effect, FullScreen());
  const Rgba pixel = Pixel(7, 3);
  // The tolerance is a little over half of one 8-bit step, which allows for rounding into the
  // A8R8G8B8 target.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixel[std::size_t(k)], c.expected[std::size_t(k)], 0.6f / 255) << c.name << " [" << k << "]";
}

// Worked cases. Alpha: 0.5·src + 0.5·dst, red 0.25 + 0.1 = 0.35. Blend factor: red 0.5·0.4 +
// 0.2·0.6 = 0.32, alpha 0.5·0.2 + 0.8·0.8 = 0.74. SRCALPHASAT scales colour by min(0.5, 1 − 0.8) =
// 0.2 and keeps alpha, so red 0.1 and alpha 0.5. Subtract clamps green 0.25 − 0.4 to 0. Add clamps
// blue 1 + 0.6 to 1. Min and max ignore both factors.
const BlendCase kBlends[] = {
    {"opaque", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, {0.5f, 0.25f, 1, 0.5f}},
    {"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, {0.35f, 0.325f, 0.8f, 0.65f}},
    {"both source alpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, {0.35f, 0.325f, 0.8f, 0.65f}},
    {"both inverse source alpha", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, {0.35f, 0.325f, 0.8f, 0.65f}},
    {"additive, saturated", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, {0.7f, 0.65f, 1, 1}},
    {"subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, {0.3f, 0, 0.4f, 0}},
    {"reverse subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, {0, 0.15f, 0, 0.3f}},
    {"min", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MIN, {0.2f, 0.25f, 0.6f, 0.5f}},
    {"max", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MAX, {0.5f, 0.4f, 1, 0.8f}},
    {"multiply by destination", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, {0.1f, 0.1f, 0.6f, 0.4f}},
    {"multiply by source", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, {0.1f, 0.1f, 0.6f, 0.4f}},
    {"inverse colours", D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, {0.5f, 0.45f, 0.4f, 0.5f}},
    {"destination alpha", D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, D3DBLENDOP_ADD, {0.26f, 0.37f, 0.68f, 0.74f}},
    {"source alpha saturated", D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, D3DBLENDOP_ADD, {0.1f, 0.05f, 0.2f, 0.5f}},
    {"blend factor", D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD, {0.32f, 0.31f, 0.92f, 0.74f}},
};
// Each kBlends entry runs as its own instance of GivesTheHandComputedColour.
INSTANTIATE_TEST_SUITE_P(Modes, Blending, ::testing::ValuesIn(kBlends));

// The colour uses ONE and ZERO, so red becomes the source's 0.5. The alpha uses ZERO and ONE, so
// it keeps the destination's 0.8.
TEST_F(Merger, SeparateAlphaAndWriteMasks) {
  Clear(D3DCOLOR_ARGB(0xCC, 0x33, 0x66, 0x99));
  ID3DXEffect* effect = Colour({0.5f, 0.25f, 1.0f, 0.5f});
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
  DrawWith(effect, FullScreen());
  const Rgba blended = Pixel(1, 1);
  EXPECT_NEAR(blended[0], 0.5f, 0.6f / 255);
  EXPECT_NEAR(blended[3], 0.8f, 0.6f / 255);
  Clear(D3DCOLOR_ARGB(0xCC, 0x33, 0x66, 0x99));
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // With blending off, only green and alpha take the source (0.25, 0.5). Red and blue keep the
  // cleared 0.2 and 0.6.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_ALPHA);
  DrawWith(effect, FullScreen());
  const Rgba masked = Pixel(1, 1);
  EXPECT_NEAR(masked[0], 0.2f, 0.6f / 255);
  EXPECT_NEAR(masked[1], 0.25f, 0.6f / 255);
  EXPECT_NEAR(masked[2], 0.6f, 0.6f / 255);
  EXPECT_NEAR(masked[3], 0.5f, 0.6f / 255);
}

TEST_F(Merger, StencilMarksWhereTheSecondDrawMayGo) {
  Clear(0);
  ID3DXEffect* red = Colour({1, 0, 0, 1});
  ID3DXEffect* green = Colour({0, 1, 0, 1});
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device->SetRenderState(D3DRS_STENCILREF, 5);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  // The left half gets stencil 5.
  DrawWith(red, {{-1, 1, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}, {-1, -1, 0, 1, 0, 0}, {0, 1, 0, 1, 0, 0}, {0, -1, 0, 1, 0, 0}, {-1, -1, 0, 1, 0, 0}});
  // Only pixels whose stencil equals 5 (the left half, x below 16) pass. INCR raises them to 6,
  // while the right half keeps the cleared 0 and no colour.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  DrawWith(green, FullScreen());
  EXPECT_EQ(Pixel(3, 10), (Rgba{0, 1, 0, 1}));
  EXPECT_EQ(Pixel(25, 10), (Rgba{0, 0, 0, 0}));
  IDirect3DSurface9* surface = nullptr;
  device->GetDepthStencilSurface(&surface);
  const winsim::SurfacePixels stencil = Read(surface);
  surface->Release();
  EXPECT_EQ(At(stencil, 3, 10)[1], 6.0f);
  EXPECT_EQ(At(stencil, 25, 10)[1], 0.0f);
}

TEST_F(Merger, AlphaTestAndClipDropPixels) {
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "float4 Fade(float2 uv : TEXCOORD0) : COLOR { return float4(1, 1, 1, uv.x); }\n"
                               "float4 Cut(float2 uv : TEXCOORD0) : COLOR { clip(uv.y - 0.5); return 1; }\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Fade(); }\n"
                               "              pass Q { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Cut(); } }\n");
  Clear(0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 128);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  DrawWith(effect, FullScreen());
  // Alpha x/32 reaches 128/255 from pixel 17 on.
  EXPECT_EQ(Pixel(15, 4)[0], 0.0f);
  EXPECT_EQ(Pixel(17, 4)[0], 1.0f);
  Clear(0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // Pass 1 is Q. Row 16 has uv.y = 0.5 exactly, so clip(0) keeps it and row 15 is the last one
  // dropped.
  DrawWith(effect, FullScreen(), D3DPT_TRIANGLELIST, 1);
  EXPECT_EQ(Pixel(4, 15)[0], 0.0f);
  EXPECT_EQ(Pixel(4, 16)[0], 1.0f);
}

// The second target uses a 16-bit float format at index 1, written through COLOR1.
TEST_F(Merger, ShadersWriteSeveralTargets) {
  IDirect3DSurface9* second = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_A16B16G16R16F, D3DMULTISAMPLE_NONE, 0, FALSE, &second, nullptr), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(1, second), D3D_OK);
  Clear(0);
  ID3DXEffect* effect = Effect(std::string(kPassThrough) +
                               "void PS(float2 uv : TEXCOORD0, out float4 a : COLOR0, out float4 b : COLOR1) {\n"
                               "  a = float4(1, 0, 0, 1); b = float4(uv, 2.5, -1);\n}\n"
                               "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  DrawWith(effect, FullScreen());
  EXPECT_EQ(Pixel(8, 16), (Rgba{1, 0, 0, 1}));
  // A float target keeps values outside [0, 1].
  const Rgba b = At(Read(second), 8, 16);
  // At pixel (8, 16), uv is (8/32, 16/32) = (0.25, 0.5).
  EXPECT_FLOAT_EQ(b[0], 0.25f);
  EXPECT_FLOAT_EQ(b[1], 0.5f);
  EXPECT_FLOAT_EQ(b[2], 2.5f);
  EXPECT_FLOAT_EQ(b[3], -1.0f);
  // Target 1 is unbound before the surface is released.
  device->SetRenderTarget(1, nullptr);
  second->Release();
}

}  // namespace
