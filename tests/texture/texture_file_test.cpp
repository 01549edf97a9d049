// Textures loaded from image files: shared through the cache by file version, size and levels,
// loaded again after the file changes or the index is emptied, and never affected by Format.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/apng_writer.h"
#include "texture/DXTextureCache.h"
#include "texture/texture_parameter_fixture.h"

namespace {

class TextureFileTest : public TextureParameterTest {
 protected:
  void WriteImage(uint32_t argb, time_t seconds = 1'600'000'000) {
    Write("image.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {argb, argb, argb, argb})), seconds);
  }
  std::unique_ptr<EffectData> LoadImage(const std::string& annotations) {
    int rc = -1;
    auto e = Load(EffectWith("texture T < string ResourceName = \"image.png\"; " + annotations + " >;"), rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(e->messages, "");
    return e;
  }
  static uint32_t FirstTexel(IDirect3DBaseTexture9* texture) {
    D3DLOCKED_RECT locked{};
    auto* plain = static_cast<IDirect3DTexture9*>(texture);
    if (!texture || FAILED(plain->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    const uint32_t value = *static_cast<const uint32_t*>(locked.pBits);
    plain->UnlockRect(0);
    return value;
  }
};

TEST_F(TextureFileTest, TheImageIsLoadedOnceAndShared) {
  WriteImage(0xFF336699);
  auto first = LoadImage("");
  EXPECT_THAT(NewLog(), ::testing::Contains("Loading texture file: " + Path("image.png")));
  const TextureData* t = Data(*first, "T");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->texture, nullptr);
  ASSERT_NE(t->cacheRef, nullptr);
  EXPECT_EQ(t->cacheRef->Texture(), t->texture.Get());
  EXPECT_EQ(Held(*first, "T"), t->texture);
  EXPECT_EQ(LevelDesc(t->texture.Get()).Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(FirstTexel(t->texture.Get()), 0xFF336699u);

  // Another effect naming the same file (Format does not matter for files) gets the same texture.
  auto second = LoadImage("string Format = \"R32F\";");
  EXPECT_THAT(NewLog(), ::testing::Not(::testing::Contains("Loading texture file: " + Path("image.png"))));
  EXPECT_EQ(Data(*second, "T")->texture, t->texture);
  EXPECT_EQ(Data(*second, "T")->cacheRef, t->cacheRef);

  // Another size is another texture.
  auto sized = LoadImage("int Width = 4; int Height = 4;");
  EXPECT_NE(Data(*sized, "T")->texture, t->texture);
  EXPECT_EQ(LevelDesc(Data(*sized, "T")->texture.Get()).Width, 4u);
}

TEST_F(TextureFileTest, ASavedImageIsReadAgain) {
  WriteImage(0xFF0000FF);
  auto before = LoadImage("");
  WriteImage(0xFF00FF00, 1'600'000'100);
  auto after = LoadImage("");
  EXPECT_NE(Data(*after, "T")->texture, Data(*before, "T")->texture);
  EXPECT_EQ(FirstTexel(Data(*after, "T")->texture.Get()), 0xFF00FF00u);
  EXPECT_EQ(FirstTexel(Data(*before, "T")->texture.Get()), 0xFF0000FFu);
}

TEST_F(TextureFileTest, TheIndexHoldsNoTextureAlive) {
  WriteImage(0xFF123456);
  auto first = LoadImage("");
  const size_t entries = TextureCacheIndexSize();
  EXPECT_GE(entries, 1u);
  first.reset();
  // The entry is dead: the next user loads the file again.
  NewLog();
  auto second = LoadImage("");
  EXPECT_THAT(NewLog(), ::testing::Contains("Loading texture file: " + Path("image.png")));

  // After the index is emptied (device loss, Reload All) even a live texture is not found.
  ClearTextureCacheIndex();
  auto third = LoadImage("");
  EXPECT_NE(Data(*third, "T")->texture, Data(*second, "T")->texture);
}

// A name that leads to a folder (the effect's own with "" or ".", or a sub-folder) or to a pipe is
// no image: the parameter fails with D3DX's error, for every kind of texture, and the host goes
// on (a pipe without a writer must not make it wait).
TEST_F(TextureFileTest, ANameLeadingToAFolderOrAPipeFailsTheParameter) {
  std::filesystem::create_directory(winsim::ToHostPath(Path("sub")));
  ASSERT_EQ(mkfifo(winsim::ToHostPath(Path("pipe.png")).c_str(), 0600), 0);
  for (const char* type : {"texture", "texture2D", "texture3D", "textureCUBE"}) {
    for (const char* name : {"", ".", "sub", "pipe.png"}) {
      SCOPED_TRACE(std::string(type) + " '" + name + "'");
      int rc = -1;
      auto e = Load(EffectWith(std::string(type) + " T < string ResourceName = \"" + name + "\"; >;"), rc);
      EXPECT_NE(rc, 0);
      EXPECT_EQ(e->messages, "Error: failed to create texture (parameter: 'T'): The data is not valid. [88760B59]\n");
      EXPECT_EQ(Data(*e, "T"), nullptr);
    }
  }
}

}  // namespace
