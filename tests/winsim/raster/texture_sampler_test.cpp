// Texture reads against texels worked out by hand: point and linear filters under every address
// mode, the level of detail given, derived from the quad or biased, cube faces, volume slices,
// and a sampler without a texture.
#include <cstring>

#include "raster_fixture.h"

namespace {

// A 2x2 texture: red, green on the first row; blue, white on the second.
constexpr DWORD kTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Pass P reads with tex2Dlod, so Coord.w is the level of detail and no derivatives are involved.
// Pass Q reads with tex2D at uv scaled by Coord.xy, so the level comes from how fast the
// coordinates change across the quad. Sampler S names only its texture, so filters and address
// modes come from the device's stage 0 states set by States.
constexpr char kSampleEffect[] =
    "texture Tex;\n"
    "float4 Coord;\n"
    "sampler S = sampler_state { Texture = <Tex>; };\n"
    "float4 PS() : COLOR { return tex2Dlod(S, Coord); }\n"
    "float4 Screen(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv * Coord.xy); }\n"
    "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); }\n"
    "              pass Q { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Screen(); } }\n";

// Each test samples at a constant coordinate or scale, so every pixel of the full-screen draw
// holds the same filtered value, and one read pixel stands for the whole target.
class Sampling : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    // Depth is off so a full-screen draw is never rejected by whatever the depth buffer holds.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    // A float target stores sampled values without rounding them to 8 bits, so blends such as 0.75
    // red come back within the 1e-5 tolerance.
    ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_A32B32G32R32F, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    // kPassThrough supplies the VS that both passes compile.
    effect = Effect(std::string(kPassThrough) + kSampleEffect);
  }
  void TearDown() override {
    if (texture) texture->Release();
    if (target) target->Release();
    RasterTest::TearDown();
  }

  // A 2D texture whose level i is filled by fill(level, x, y).
  void MakeTexture(UINT size, UINT levels, DWORD (*fill)(UINT level, UINT x, UINT y)) {
    IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(device->CreateTexture(size, size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
    for (UINT level = 0; level < levels; ++level) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(made->LockRect(level, &locked, nullptr, 0), D3D_OK);
      // Each level halves the edge, stopping at 1: for size 4 and 3 levels the edges are 4, 2 and
      // 1.
      const UINT edge = std::max(size >> level, 1u);
      for (UINT y = 0; y < edge; ++y)
        for (UINT x = 0; x < edge; ++x) {
          const DWORD texel = fill(level, x, y);
          // Rows step by Pitch rather than edge * 4, since a locked row may be longer than its
          // texels. An A8R8G8B8 value such as 0xFFFF0000 is opaque red.
          std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        }
      made->UnlockRect(level);
    }
    // The texture is kept in the fixture so TearDown releases it.
    texture = made;
    effect->SetTexture("Tex", texture);
  }

  // Magnification and minification share one filter, and U and V share one address mode. The mip
  // filter defaults to none, so only level 0 is read unless a test asks otherwise.
  void States(DWORD filter, DWORD address, DWORD mip = D3DTEXF_NONE) {
    for (D3DSAMPLERSTATETYPE s : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER}) device->SetSamplerState(0, s, filter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
    for (D3DSAMPLERSTATETYPE s : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV}) device->SetSamplerState(0, s, address);
  }

  Rgba Sample(float u, float v, float lod = 0) {
    // Coord.w carries the level for tex2Dlod.
    const D3DXVECTOR4 coord(u, v, 0, lod);
    effect->SetVector("Coord", &coord);
    Clear(0);
    DrawWith(effect, FullScreen());
    // Any pixel would do. (3, 3) is well inside the full-screen quad.
    return At(Read(target), 3, 3);
  }

  IDirect3DSurface9* target = nullptr;
  IDirect3DBaseTexture9* texture = nullptr;
  ID3DXEffect* effect = nullptr;
};

struct AddressCase {
  DWORD filter, address;
  float u, v;
  Rgba expected;
};

class Addressing : public Sampling, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(Addressing, ReadsTheTexelsWorkedOut) {
  const AddressCase& c = GetParam();
  MakeTexture(2, 1, [](UINT, UINT x, UINT y) { return kTexels[y * 2 + x]; });
  States(c.filter, c.address);
  // Only the BORDER cases read this colour. 0x80 per channel becomes kGrey, 128/255, in the float
  // target.
  device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF808080);
  const Rgba got = Sample(c.u, c.v);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[std::size_t(k)], c.expected[std::size_t(k)], 1e-5f) << c.u << "," << c.v << " [" << k << "]";
}

const float kGrey = 128.0f / 255.0f;
// Texel centres of the 2x2 texture lie at 0.25 and 0.75. With wrap, -0.25 becomes 0.75, which is
// green. Mirror turns 1.25 into 0.75 (green) and 1.75 into 0.25 (red). Linear at u = 0.5 lies
// halfway between red and green, giving (0.5, 0.5, 0). At (0.5, 0.5) it averages all four texels.
// Linear with border at u = 0 mixes red half and half with grey. Anisotropic at u = 0.375 sits a
// quarter texel past red's centre, giving 0.75 red and 0.25 green.
const AddressCase kAddressCases[] = {
    {D3DTEXF_POINT, D3DTADDRESS_WRAP, 0.25f, 0.25f, {1, 0, 0, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_WRAP, 0.75f, 0.75f, {1, 1, 1, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_WRAP, 1.25f, 0.25f, {1, 0, 0, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_WRAP, -0.25f, 0.25f, {0, 1, 0, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_CLAMP, 1.5f, -3.0f, {0, 1, 0, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_MIRROR, 1.25f, 0.25f, {0, 1, 0, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_MIRROR, 1.75f, 0.25f, {1, 0, 0, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_MIRRORONCE, -0.25f, 0.75f, {0, 0, 1, 1}},
    {D3DTEXF_POINT, D3DTADDRESS_BORDER, 1.5f, 0.25f, {kGrey, kGrey, kGrey, 1}},
    {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.5f, 0.25f, {0.5f, 0.5f, 0, 1}},
    {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.5f, 0.5f, {0.5f, 0.5f, 0.5f, 1}},
    {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0.0f, 0.25f, {0.5f, 0.5f, 0, 1}},
    {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0.0f, 0.25f, {1, 0, 0, 1}},
    {D3DTEXF_LINEAR, D3DTADDRESS_BORDER, 0.0f, 0.25f, {(1 + kGrey) / 2, kGrey / 2, kGrey / 2, 1}},
    {D3DTEXF_ANISOTROPIC, D3DTADDRESS_CLAMP, 0.375f, 0.25f, {0.75f, 0.25f, 0, 1}},
};
INSTANTIATE_TEST_SUITE_P(Modes, Addressing, ::testing::ValuesIn(kAddressCases));

// Level 0 red, level 1 green, level 2 blue.
DWORD LevelColour(UINT level, UINT, UINT) { return level == 0 ? 0xFFFF0000 : level == 1 ? 0xFF00FF00 : 0xFF0000FF; }

TEST_F(Sampling, LevelsAreChosenByTheLevelOfDetail) {
  MakeTexture(4, 3, LevelColour);
  States(D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTEXF_POINT);
  EXPECT_EQ(Sample(0.5f, 0.5f, 0), (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(Sample(0.5f, 0.5f, 1), (Rgba{0, 1, 0, 1}));
  EXPECT_EQ(Sample(0.5f, 0.5f, 7), (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(Sample(0.5f, 0.5f, 0.6f), (Rgba{0, 1, 0, 1}));
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  const Rgba between = Sample(0.5f, 0.5f, 0.25f);
  EXPECT_NEAR(between[0], 0.75f, 1e-5f);
  EXPECT_NEAR(between[1], 0.25f, 1e-5f);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  // With no mip filter, only level 0 is read whatever the level asked for.
  EXPECT_EQ(Sample(0.5f, 0.5f, 2), (Rgba{1, 0, 0, 1}));
  // The largest level used, and a bias.
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  // MAXMIPLEVEL 1 makes level 1 the largest level used, so a requested level 0 reads green.
  device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1);
  EXPECT_EQ(Sample(0.5f, 0.5f, 0), (Rgba{0, 1, 0, 1}));
  device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
  const float bias = 2.0f;
  DWORD bits;
  // SetSamplerState takes a DWORD, so the bias travels as the bit pattern of the float 2.0. The
  // requested level 0 plus a bias of 2 reads blue.
  std::memcpy(&bits, &bias, 4);
  device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bits);
  EXPECT_EQ(Sample(0.5f, 0.5f, 0), (Rgba{0, 0, 1, 1}));
}

TEST_F(Sampling, TheQuadsDerivativesPickTheLevel) {
  MakeTexture(4, 3, LevelColour);
  States(D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTEXF_POINT);
  // Over 32 pixels the coordinates cover the 4-texel texture once: an eighth of a texel a pixel.
  D3DXVECTOR4 scale(1, 1, 0, 0);
  effect->SetVector("Coord", &scale);
  Clear(0);
  // The last argument 1 selects pass Q, whose tex2D derives the level from the quad's derivatives.
  DrawWith(effect, FullScreen(), D3DPT_TRIANGLELIST, 1);
  EXPECT_EQ(At(Read(target), 9, 9), (Rgba{1, 0, 0, 1}));
  // Thirty-two times over: four texels a pixel, level 2.
  scale = D3DXVECTOR4(32, 32, 0, 0);
  effect->SetVector("Coord", &scale);
  Clear(0);
  DrawWith(effect, FullScreen(), D3DPT_TRIANGLELIST, 1);
  // Scaling uv by 32 makes the 4-texel texture repeat 32 times over 32 pixels. That is four texels
  // a pixel, and log2(4) = 2 selects blue.
  EXPECT_EQ(At(Read(target), 9, 9), (Rgba{0, 0, 1, 1}));
}

// Tex is never set here, so S has no texture.
TEST_F(Sampling, ASamplerWithoutATextureReadsOpaqueBlack) {
  States(D3DTEXF_LINEAR, D3DTADDRESS_WRAP);
  EXPECT_EQ(Sample(0.5f, 0.5f), (Rgba{0, 0, 0, 1}));
}

// This sampler has no sampler_state, so it reads whatever texture device stage 1 holds.
TEST_F(Sampling, ASamplerWithoutATextureStateReadsTheStageItsRegisterNames) {
  // The host's texture, set on stage 1 before the pass: the effect names no texture for it.
  MakeTexture(2, 1, [](UINT, UINT x, UINT y) { return kTexels[y * 2 + x]; });
  ID3DXEffect* host = Effect(std::string(kPassThrough) +
                             "float4 Coord; sampler Stage : register(s1);\n"
                             "float4 PS() : COLOR { return tex2Dlod(Stage, Coord); }\n"
                             "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  ASSERT_EQ(device->SetTexture(1, texture), D3D_OK);
  // Both coordinates are texel centres, (1, 0) green and (0, 1) blue, so the result does not
  // depend on stage 1's filter.
  for (const auto& [u, v, expected] : {std::tuple{0.75f, 0.25f, Rgba{0, 1, 0, 1}}, {0.25f, 0.75f, Rgba{0, 0, 1, 1}}}) {
    const D3DXVECTOR4 coord(u, v, 0, 0);
    host->SetVector("Coord", &coord);
    Clear(0);
    DrawWith(host, FullScreen());
    EXPECT_EQ(At(Read(target), 5, 5), expected) << u << "," << v;
  }
  // Unbinding clears stage 1's reference before TearDown releases the texture.
  device->SetTexture(1, nullptr);
}

TEST_F(Sampling, CubeFacesAndVolumeSlices) {
  ID3DXEffect* cube = Effect(std::string(kPassThrough) +
                             "textureCUBE Cube; float3 Direction;\n"
                             "samplerCUBE C = sampler_state { Texture = <Cube>; };\n"
                             "texture3D Volume; float3 Point;\n"
                             "sampler3D V = sampler_state { Texture = <Volume>; MinFilter = LINEAR; MagFilter = LINEAR; };\n"
                             "float4 Face() : COLOR { return texCUBElod(C, float4(Direction, 0)); }\n"
                             "float4 Slice() : COLOR { return tex3Dlod(V, float4(Point, 0)); }\n"
                             "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Face(); }\n"
                             "              pass Q { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Slice(); } }\n");
  IDirect3DCubeTexture9* faces = nullptr;
  // Each face is 1x1, so only the face chosen matters, not the position on it.
  ASSERT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &faces, nullptr), D3D_OK);
  const DWORD colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    // Face index 0 to 5 runs +X, -X, +Y, -Y, +Z, -Z.
    ASSERT_EQ(faces->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
    std::memcpy(locked.pBits, &colours[face], 4);
    faces->UnlockRect(D3DCUBEMAP_FACES(face), 0);
  }
  cube->SetTexture("Cube", faces);
  // The component of largest magnitude picks the face. For example, (-3, 1, 1) goes to -X, and (0,
  // 0.5, -1) goes to -Z.
  const D3DXVECTOR3 directions[6] = {{2, 0.5f, -1}, {-3, 1, 1}, {0.2f, 1, 0}, {0, -4, 1}, {0.5f, 0, 2}, {0, 0.5f, -1}};
  for (int face = 0; face < 6; ++face) {
    cube->SetValue("Direction", &directions[face], sizeof directions[face]);
    Clear(0);
    DrawWith(cube, FullScreen());
    Rgba expected;
    float bytes[4];
    // This unpacks A8R8G8B8 into red, green, blue and alpha (shifts 16, 8, 0 and 24), each divided
    // by 255. 0xFFFFFF00 becomes (1, 1, 0, 1).
    for (int k = 0; k < 4; ++k) bytes[k] = float((colours[face] >> (k == 3 ? 24 : 16 - 8 * k)) & 0xFF) / 255;
    expected = {bytes[0], bytes[1], bytes[2], bytes[3]};
    EXPECT_EQ(At(Read(target), 2, 2), expected) << "face " << face;
  }
  faces->Release();

  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const DWORD texel = z == 0 ? 0xFFFF0000 : 0xFF0000FF;
        // Slice z = 0 is red and z = 1 is blue, addressed through the locked box's slice and row
        // pitches.
        std::memcpy(static_cast<BYTE*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch + x * 4, &texel, 4);
      }
  volume->UnlockBox(0);
  cube->SetTexture("Volume", volume);
  // The slice centres are w = 0.25 and 0.75. At 0.5 the linear filter blends them equally. Each
  // slice is one colour, so blending in x and y changes nothing.
  for (const auto& [w, expected] : {std::pair{0.25f, Rgba{1, 0, 0, 1}}, {0.75f, Rgba{0, 0, 1, 1}}, {0.5f, Rgba{0.5f, 0, 0.5f, 1}}}) {
    const D3DXVECTOR3 point(0.5f, 0.5f, w);
    cube->SetValue("Point", &point, sizeof point);
    Clear(0);
    DrawWith(cube, FullScreen(), D3DPT_TRIANGLELIST, 1);
    EXPECT_EQ(At(Read(target), 2, 2), expected) << w;
  }
  volume->Release();
}

}  // namespace
