// The toon colour of a texture: the bottom-left texel of level 0 by format, white otherwise, and
// kept with the texture once read.
#include <cstring>
#include <vector>

#include "render/param_fixture.h"
#include "scene/ToonColor.h"

namespace {

// Fixture helpers that make small textures with a known bottom-left texel and read their toon
// colour as a vector of four floats, so that EXPECT_EQ can compare and print all four channels at
// once.
class ToonColorTest : public ParamTest {
 protected:
  // A 2 x 3 texture of `format` whose bottom-left texel holds `bottomLeft` (in the format's
  // layout, little-endian) and every other texel 0xEE bytes.
  ComPtr<IDirect3DTexture9> MakeTexture(D3DFORMAT format, int bytesPerTexel, DWORD bottomLeft) {
    ComPtr<IDirect3DTexture9> texture;
    // Two levels are created in the managed pool so that level 0 can be locked and written; only
    // level 0 is filled, and level 1 keeps whatever it was created with.
    EXPECT_EQ(Device()->CreateTexture(2, 3, 2, 0, format, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    // The failed EXPECT has already been recorded; an empty pointer goes back so that the caller's
    // ASSERT_TRUE stops the test.
    if (!texture) return texture;
    Fill(texture.Get(), bytesPerTexel, bottomLeft);
    return texture;
  }
  static void Fill(IDirect3DTexture9* texture, int bytesPerTexel, DWORD bottomLeft) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    auto* bits = static_cast<BYTE*>(locked.pBits);
    // Rows are stepped by Pitch, not by width times bytesPerTexel, and only the two texels of each
    // row are set. Row 2 is the last row of the locked rectangle, which is where memcpy writes. On
    // a little-endian host the low bytes of the DWORD go first, so 0x80336699 becomes 99 66 33 80,
    // which A8R8G8B8 reads as blue, green, red, alpha.
    for (int row = 0; row < 3; ++row) std::memset(bits + row * locked.Pitch, 0xEE, 2 * bytesPerTexel);
    std::memcpy(bits + 2 * locked.Pitch, &bottomLeft, bytesPerTexel);
    texture->UnlockRect(0);
  }
  static std::vector<float> Of(IDirect3DBaseTexture9* texture) {
    const D3DXVECTOR4 v = ToonColorOf(texture);
    return {v.x, v.y, v.z, v.w};
  }
};

const std::vector<float> kWhite{1, 1, 1, 1};

struct FormatCase {
  D3DFORMAT format;
  int bytesPerTexel;
  DWORD bottomLeft;
  std::vector<float> expected;
};

// Gives gtest a short name for each case instead of a byte dump of a struct that holds a vector.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << "format " << c.format; }

const FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, 0x80336699, {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0x80 / 255.0f}},
    {D3DFMT_X8R8G8B8, 4, 0x80336699, {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}},
    {D3DFMT_R8G8B8, 3, 0x00336699, {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}},
    {D3DFMT_A4R4G4B4, 2, 0x1234, kWhite},
    {D3DFMT_L8, 1, 0x40, kWhite},
};

class ToonFormatTest : public ToonColorTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ToonFormatTest, BottomLeftTexelByFormat) {
  const FormatCase& c = GetParam();
  ComPtr<IDirect3DTexture9> texture = MakeTexture(c.format, c.bytesPerTexel, c.bottomLeft);
  ASSERT_TRUE(texture);
  EXPECT_EQ(Of(texture.Get()), c.expected) << "format " << c.format;
}

INSTANTIATE_TEST_SUITE_P(Formats, ToonFormatTest, ::testing::ValuesIn(kFormats));

TEST_F(ToonColorTest, NoTextureIsWhite) { EXPECT_EQ(Of(nullptr), kWhite); }

TEST_F(ToonColorTest, ACubeTextureIsWhite) {
  ComPtr<IDirect3DCubeTexture9> cube;
  ASSERT_EQ(Device()->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.ReleaseAndGetAddressOf(),
                                        nullptr),
            D3D_OK);
  EXPECT_EQ(Of(cube.Get()), kWhite);
}

TEST_F(ToonColorTest, AFailedLockIsWhite) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(D3DFMT_A8R8G8B8, 4, 0xFF102030);
  ASSERT_TRUE(texture);
  // A LockRect failure is injected. ReadToonColor is called directly, which reads the texture
  // itself and so reaches the failing lock.
  winsim::InjectFault("IDirect3DTexture9::LockRect", 1, D3DERR_INVALIDCALL);
  EXPECT_EQ(ReadToonColor(texture.Get()), D3DXVECTOR4(1, 1, 1, 1));
}

TEST_F(ToonColorTest, TheColourIsReadOncePerTexture) {
  ComPtr<IDirect3DTexture9> texture = MakeTexture(D3DFMT_A8R8G8B8, 4, 0xFF000000);
  ASSERT_TRUE(texture);
  EXPECT_EQ(Of(texture.Get()), (std::vector<float>{0, 0, 0, 1}));
  // Level 0 is overwritten with all-0xFF texels. ToonColorOf still answers black, while
  // ReadToonColor sees the new white texel. This shows that the kept value answers, not the
  // texture.
  Fill(texture.Get(), 4, 0xFFFFFFFF);
  EXPECT_EQ(Of(texture.Get()), (std::vector<float>{0, 0, 0, 1}));  // kept from the first read
  EXPECT_EQ(ReadToonColor(texture.Get()), D3DXVECTOR4(1, 1, 1, 1));
}

TEST_F(ToonColorTest, ANewTextureNeverSeesTheColourOfAReleasedOne) {
  // Textures come and go with the host's objects; a new one may well take a released one's place.
  for (DWORD texel : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u}) {
    // Each texture is released at the end of its round. The expected colour changes every round,
    // so an answer carried over from the previous texture would fail.
    ComPtr<IDirect3DTexture9> texture = MakeTexture(D3DFMT_X8R8G8B8, 4, texel);
    ASSERT_TRUE(texture);
    // X8R8G8B8 layout: 0xFF0000FF gives red 0, green 0, blue 1, and alpha is always 1.
    const std::vector<float> expected{((texel >> 16) & 0xFF) / 255.0f, ((texel >> 8) & 0xFF) / 255.0f,
                                      (texel & 0xFF) / 255.0f, 1.0f};
    EXPECT_EQ(Of(texture.Get()), expected);
  }
}

}  // namespace
