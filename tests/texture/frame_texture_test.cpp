// The textures the animated textures draw their frames into come from D3DX: on hardware that
// needs powers of two they are rounded up and the frame fills their top-left corner; an image
// past the device's texture limit fails the load instead of being drawn past a smaller texture.
#include "texture/CAnimeGIF.h"
#include "texture/CAnimePNG.h"
#include "texture/anime_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

class FrameTextureTest : public AnimeTest {
 protected:
  void SetUp() override {
    winsim::SetDeviceConfig(Config());
    AnimeTest::SetUp();
  }
  void TearDown() override {
    AnimeTest::TearDown();
    winsim::SetDeviceConfig(winsim::DeviceConfig{});
  }
  virtual winsim::DeviceConfig Config() const = 0;

  // Two frames of red and green filling a width x height canvas, 1/10 second each.
  std::string WriteGif(const std::string& name, uint16_t width, uint16_t height) {
    gifwriter::Gif gif;
    gif.width = width;
    gif.height = height;
    gif.palette = {0x000000, 0xFF0000, 0x00FF00};
    gif.frames = {gifwriter::SolidFrame(width, height, 1, 10), gifwriter::SolidFrame(width, height, 2, 10)};
    return Gif(name, gif);
  }
  std::string WriteApng(const std::string& name, uint32_t width, uint32_t height) {
    apngwriter::Apng apng;
    apng.width = width;
    apng.height = height;
    apng.frames = {apngwriter::SolidFrame(width, height, kRed), apngwriter::SolidFrame(width, height, kGreen)};
    return Png(name, apngwriter::Chunks(apng));
  }
  static D3DSURFACE_DESC Desc(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    if (texture) texture->GetLevelDesc(0, &desc);
    return desc;
  }
};

class PowerOfTwoDevice : public FrameTextureTest {
  winsim::DeviceConfig Config() const override {
    winsim::DeviceConfig config;
    config.textureCapsAdded = D3DPTEXTURECAPS_POW2;
    return config;
  }
};

TEST_F(PowerOfTwoDevice, AGifOfThreeByThreePlaysInAFourByFourTexture) {
  CAnimeGIF gif(WriteGif("a.gif", 3, 3), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.15);
  IDirect3DTexture9* texture = gif.CurrentTexture();
  EXPECT_EQ(Desc(texture).Width, 4u);
  EXPECT_EQ(Desc(texture).Height, 4u);
  EXPECT_EQ(Texel(texture, 0, 0), kGreen);
  EXPECT_EQ(Texel(texture, 2, 2), kGreen);
}

TEST_F(PowerOfTwoDevice, AnApngPlaysInTexturesRoundedUpInBothModes) {
  // 3 x 3 is pre-rendered; 1024 x 1281 is rendered on demand into a 1024 x 2048 texture.
  const struct {
    uint32_t width, height, textureHeight;
    bool preRendered;
  } cases[] = {{3, 3, 4, true}, {1024, 1281, 2048, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    CAnimePNG png(WriteApng("a" + std::to_string(c.width) + ".png", c.width, c.height), Device());
    ASSERT_EQ(png.errorText, "");
    EXPECT_EQ(png.PreRendered(), c.preRendered);
    png.Update(0.15);
    IDirect3DTexture9* texture = png.CurrentTexture();
    EXPECT_EQ(Desc(texture).Height, c.textureHeight);
    EXPECT_EQ(Texel(texture, c.width - 1, c.height - 1), kGreen);
  }
}

class SmallTextureDevice : public FrameTextureTest {
  winsim::DeviceConfig Config() const override {
    winsim::DeviceConfig config;
    config.maxTextureWidth = config.maxTextureHeight = 64;
    return config;
  }
};

TEST_F(SmallTextureDevice, AnImagePastTheTextureLimitFailsTheLoad) {
  const std::string gifPath = WriteGif("wide.gif", 100, 2);
  CAnimeGIF gif(gifPath, Device());
  EXPECT_EQ(gif.errorText, "failed to load '" + gifPath + "'\n");
  EXPECT_EQ(gif.CurrentTexture(), nullptr);
  const std::string pngPath = WriteApng("wide.png", 100, 2);
  CAnimePNG png(pngPath, Device());
  EXPECT_EQ(png.errorText, "failed to load '" + pngPath + "'\n");
  EXPECT_EQ(png.CurrentTexture(), nullptr);
  // Within the limit the same animations play.
  CAnimeGIF fits(WriteGif("fits.gif", 64, 2), Device());
  EXPECT_EQ(fits.errorText, "");
}

}  // namespace
