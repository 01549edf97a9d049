// Plain textures filled by a texture shader from the effect's own file: default sizes, the
// shader's colour in every texel, and a file that wins over the function.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/apng_writer.h"
#include "texture/texture_parameter_fixture.h"

namespace {

// The shader ignores its uv and size inputs and returns opaque green, so every texel it fills
// holds the same value and any one texel can be checked.
constexpr char kFill[] = "float4 Fill(float2 uv : POSITION, float2 size : PSIZE) : COLOR { return float4(0, 1, 0, 1); }\n";

TEST_F(TextureParameterTest, ATextureShaderFillsAManagedTexture) {
  struct Case {
    const char* declaration;
    D3DRESOURCETYPE type;
    UINT width, height;
  };
  // The first case gives no size, so the expected 64 by 64 is the default; the cube's Width alone
  // gives a 4 by 4 face, and the volume's Dimensions {4, 4, 2} give width 4 and depth 2.
  const Case cases[] = {
      {"texture T < string Function = \"Fill\"; >;", D3DRTYPE_TEXTURE, 64, 64},
      {"texture2D T < string Function = \"Fill\"; int Width = 8; int Height = 4; string Format = \"X8R8G8B8\"; >;",
       D3DRTYPE_TEXTURE, 8, 4},
      {"textureCUBE T < string Function = \"Fill\"; int Width = 4; >;", D3DRTYPE_CUBETEXTURE, 4, 4},
      {"texture3D T < string Function = \"Fill\"; int3 Dimensions = {4, 4, 2}; >;", D3DRTYPE_VOLUMETEXTURE, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(std::string(kFill) + c.declaration), rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(e->messages, "");
    const TextureData* t = Data(*e, "T");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    // The effect must hold the very texture stored in the parameter's data, not a second one.
    EXPECT_EQ(Held(*e, "T"), t->texture);
    EXPECT_EQ(t->texture->GetType(), c.type);
    // A volume has no surface description, so it is checked through its own level description, and
    // the height entry in its table row goes unchecked.
    if (c.type == D3DRTYPE_VOLUMETEXTURE) {
      D3DVOLUME_DESC desc{};
      static_cast<IDirect3DVolumeTexture9*>(t->texture.Get())->GetLevelDesc(0, &desc);
      EXPECT_EQ(desc.Width, c.width);
      EXPECT_EQ(desc.Depth, 2u);
      EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
      continue;
    }
    const D3DSURFACE_DESC desc = LevelDesc(t->texture.Get());
    EXPECT_EQ(desc.Width, c.width);
    EXPECT_EQ(desc.Height, c.height);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    if (c.type == D3DRTYPE_TEXTURE) {
      auto* texture = static_cast<IDirect3DTexture9*>(t->texture.Get());
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      uint32_t texel = 0;
      std::memcpy(&texel, locked.pBits, 4);
      texture->UnlockRect(0);
      // The alpha byte is masked out because the second case's X8R8G8B8 leaves it undefined;
      // 0x0000FF00 is full green with red and blue zero, matching the shader's float4(0, 1, 0, 1).
      EXPECT_EQ(texel & 0x00FFFFFF, 0x0000FF00u);
    }
  }
}

TEST_F(TextureParameterTest, AFileWinsOverAFunction) {
  Write("image.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000})));
  int rc = -1;
  // The effect defines no function named Absent, so loading with no messages and the image's width
  // of 2 shows that the file was used and the function was never looked up.
  auto e = Load(EffectWith("texture T < string ResourceName = \"image.png\"; string Function = \"Absent\"; >;"), rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(e->messages, "");
  ASSERT_NE(Data(*e, "T"), nullptr);
  EXPECT_EQ(LevelDesc(Data(*e, "T")->texture.Get()).Width, 2u);
}

}  // namespace
