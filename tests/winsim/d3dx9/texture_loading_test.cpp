// Textures from image files: each file format read back exactly, the image info D3DX reports,
// sizes from the file, format conversion, colour keys and pools.
#include <cmath>
#include <functional>

#include "winsim/d3dx9/texture_file_fixture.h"

namespace {

using imagewriter::Pixels;

// 4x2 pixels of distinct colours, all opaque unless the case keeps alpha.
const std::vector<uint32_t> kColours = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff,
                                        0xff000000, 0xff102030, 0xff808080, 0xfffedcba};
// The alphas are 0x80, 0xff, 0x00, 0x40, 0x11 and 0xc0. Formats that keep alpha must return these
// exactly, including the colour of the fully transparent 0x000000ff, which must not be
// premultiplied away.
const std::vector<uint32_t> kTranslucent = {0x80ff0000, 0xff00ff00, 0x000000ff, 0x40ffffff,
                                            0xff000000, 0x11102030, 0xff808080, 0xc0fedcba};

struct FormatCase {
  const char* name;
  std::function<std::string()> write;
  // fileFormat is what both the image info and the loaded info report for the file. textureFormat
  // is what the texture becomes when D3DFMT_UNKNOWN lets D3DX choose.
  D3DFORMAT fileFormat;
  D3DXIMAGE_FILEFORMAT fileType;
  D3DFORMAT textureFormat;
  std::vector<uint32_t> expected;  // what LockRect reads back
};

// The expected read-back for a file or texture without alpha. For example, 0x40ffffff becomes
// 0xffffffff.
std::vector<uint32_t> Opaque(std::vector<uint32_t> argb) {
  for (uint32_t& c : argb) c |= 0xff000000;
  return argb;
}
// The expected grey is each colour's red byte, repeated into all three channels with full alpha,
// which is how Argb expands an L8 texel. For example, 0xfffedcba gives 0xfffefefe.
std::vector<uint32_t> Grey(const std::vector<uint32_t>& argb) {
  std::vector<uint32_t> out;
  for (uint32_t c : argb) out.push_back(0xff000000u | ((c >> 16) & 0xff) * 0x010101u);
  return out;
}

// Put32 stores each 0xAARRGGBB value in its little-endian byte order, which is the A8R8G8B8 layout
// in memory. The translucent pixels should therefore read back unchanged.
std::string DdsArgb() {
  imagewriter::Dds dds;
  dds.width = 4, dds.height = 2;
  for (uint32_t c : kTranslucent) imagewriter::Put32(&dds.data, c);
  return imagewriter::WriteDds(dds);
}

// Bmp32 is reported as X8R8G8B8, so its alpha bytes are dropped and read back as 0xff. Bmp8 is
// palettised P8 and loads as A8R8G8B8. The greyscale TGA and PNG stay L8.
const FormatCase kFormatCases[] = {
    {"Bmp24", [] { return imagewriter::Bmp({4, 2, kColours}, 24); }, D3DFMT_R8G8B8, D3DXIFF_BMP, D3DFMT_X8R8G8B8,
     kColours},
    {"Bmp32", [] { return imagewriter::Bmp({4, 2, kTranslucent}, 32); }, D3DFMT_X8R8G8B8, D3DXIFF_BMP,
     D3DFMT_X8R8G8B8, Opaque(kTranslucent)},
    {"Bmp8", [] { return imagewriter::Bmp({4, 2, kColours}, 8); }, D3DFMT_P8, D3DXIFF_BMP, D3DFMT_A8R8G8B8, kColours},
    {"Tga24", [] { return imagewriter::Tga({4, 2, kColours}, 24); }, D3DFMT_R8G8B8, D3DXIFF_TGA, D3DFMT_X8R8G8B8,
     kColours},
    {"Tga32RleTopDown", [] { return imagewriter::Tga({4, 2, kTranslucent}, 32, true, true); }, D3DFMT_A8R8G8B8,
     D3DXIFF_TGA, D3DFMT_A8R8G8B8, kTranslucent},
    {"Tga8Grey", [] { return imagewriter::Tga({4, 2, kColours}, 8, true); }, D3DFMT_L8, D3DXIFF_TGA, D3DFMT_L8,
     Grey(kColours)},
    {"PngRgba", [] { return imagewriter::Png({4, 2, kTranslucent}, true); }, D3DFMT_A8R8G8B8, D3DXIFF_PNG,
     D3DFMT_A8R8G8B8, kTranslucent},
    {"PngRgb", [] { return imagewriter::Png({4, 2, kTranslucent}, false); }, D3DFMT_X8R8G8B8, D3DXIFF_PNG,
     D3DFMT_X8R8G8B8, Opaque(kTranslucent)},
    {"PngGrey", [] { return imagewriter::Png({4, 2, kColours}, false, true); }, D3DFMT_L8, D3DXIFF_PNG, D3DFMT_L8,
     Grey(kColours)},
    {"DdsA8R8G8B8", DdsArgb, D3DFMT_A8R8G8B8, D3DXIFF_DDS, D3DFMT_A8R8G8B8, kTranslucent},
};

class FileFormats : public TextureFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FileFormats, LoadExactlyAndReportTheirInfo) {
  const FormatCase& c = GetParam();
  const std::string path = File("image.bin", c.write());

  // The file must be described as a 4x2 single-level 2D texture in its own format, before any
  // texture is created.
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.Height, 2u);
  EXPECT_EQ(info.Depth, 1u);
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(info.Format, c.fileFormat);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(info.ImageFileFormat, c.fileType);

  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO loaded{};
  // A MipLevels of 1 creates only level 0, so Argb compares exactly the file's 8 pixels.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &loaded, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(loaded.Format, c.fileFormat);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Format, c.textureFormat);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(Argb(texture), c.expected);
  // A count of 0 after Release shows the loader kept no reference of its own.
  EXPECT_EQ(texture->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, FileFormats, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

using TextureLoading = TextureFileTest;

TEST_F(TextureLoading, JpegKeepsColoursWithinItsLoss) {
  std::vector<uint32_t> argb(16 * 16, 0xff2060c0);
  for (size_t i = 0; i < 8 * 16; ++i) argb[i] = 0xffe0a040;  // the top half another colour
  const std::string path = File("photo.jpg", imagewriter::Jpeg({16, 16, argb}));
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  const std::vector<uint32_t> read = Argb(texture);
  // Index 0 is row 0, column 0. Index 3*16+5 is row 3, column 5, and 12*16+7 is row 12, column 7.
  // Index 255 is the last pixel of row 15. Two samples fall in each colour half.
  for (size_t i : {size_t(0), size_t(3 * 16 + 5), size_t(12 * 16 + 7), size_t(255)}) {
    for (int shift : {0, 8, 16}) {
      // Blue, green and red are compared separately, each allowed within 4 of 255 levels of the
      // source.
      const int want = int((argb[i] >> shift) & 0xff), got = int((read[i] >> shift) & 0xff);
      EXPECT_NEAR(got, want, 4) << "pixel " << i << " channel " << shift;
    }
    // JPEG carries no alpha, so the X8R8G8B8 texture must read back alpha as 0xff.
    EXPECT_EQ(read[i] >> 24, 0xffu);
  }
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureLoading, DefaultSizesRoundUpToPowersOfTwoAndNonPow2KeepsThem) {
  std::vector<uint32_t> argb(3 * 5, 0xff336699);
  const std::string path = File("odd.bmp", imagewriter::Bmp({3, 5, argb}, 24));
  struct SizeCase {
    UINT width, height;
    UINT wantWidth, wantHeight;
  };
  // The file is 3x5. D3DX_DEFAULT and 0 round each side up to a power of two, so 3 becomes 4 and 5
  // becomes 8. D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep 3x5. An explicit 6x2 is used as given,
  // stretching the image.
  for (const SizeCase& s : {SizeCase{D3DX_DEFAULT, D3DX_DEFAULT, 4, 8}, SizeCase{0, 0, 4, 8},
                            SizeCase{D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 3, 5},
                            SizeCase{D3DX_FROM_FILE, D3DX_FROM_FILE, 3, 5}, SizeCase{6, 2, 6, 2}}) {
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), s.width, s.height, 1, 0, D3DFMT_UNKNOWN,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, s.wantWidth) << s.width;
    EXPECT_EQ(desc.Height, s.wantHeight) << s.height;
    EXPECT_EQ(info.Width, 3u) << "the info is the file's";
    EXPECT_EQ(Argb(texture).front(), 0xff336699u) << "a uniform image stays uniform when resized";
    EXPECT_EQ(texture->Release(), 0u);
  }
  // The short forms take the defaults: a full chain of the rounded size.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &texture), D3D_OK);
  // The default chain of 4x8 is 4x8, 2x4, 1x2 and 1x1, which makes 4 levels.
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureLoading, FileSizesBeyondTheDeviceAreRefusedOnlyWhenAskedExactly) {
  // Adding D3DPTEXTURECAPS_POW2 gives a device that needs power-of-two texture sizes. Recreate
  // replaces the fixture's device before anything is loaded.
  winsim::DeviceConfig config = Caps(D3DPTEXTURECAPS_POW2);
  Recreate(config);
  const std::string path = File("odd.png", imagewriter::Png({3, 2, std::vector<uint32_t>(6, 0xff000000)}, false));
  IDirect3DTexture9* texture = nullptr;
  // D3DX_FROM_FILE demands exactly 3x2, which this device cannot make. The call therefore fails
  // with NOTAVAILABLE instead of rounding.
  EXPECT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_FROM_FILE, D3DX_FROM_FILE, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(texture, nullptr);
  // D3DX_DEFAULT_NONPOW2 keeps the file's size only where the caps allow it, so on this device 3
  // becomes 4.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u) << "rounded by the device's caps";
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_FROM_FILE,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK)
      << "X8R8G8B8 is the file's own format";
  EXPECT_EQ(texture->Release(), 0u);
}

struct ConversionCase {
  const char* name;
  D3DFORMAT format;
  float expected[4];  // the first pixel, 0x80ff0000 in the file
  float tolerance;
};

// All values come from the first pixel, 0x80ff0000, whose alpha is 128/255. A4R4G4B4 keeps 4 alpha
// bits: 128/255 × 15 ≈ 7.53, which rounds to 8/15. R5G6B5 has no alpha, so alpha reads as 1. In
// A8L8, 76 is 255 × 0.299 rounded down. The half-float tolerance of 1e-3 is looser than the 32-bit
// float's 1e-6.
const ConversionCase kConversions[] = {
    {"A16B16G16R16F", D3DFMT_A16B16G16R16F, {1.0f, 0.0f, 0.0f, 128 / 255.0f}, 1e-3f},
    {"A32B32G32R32F", D3DFMT_A32B32G32R32F, {1.0f, 0.0f, 0.0f, 128 / 255.0f}, 1e-6f},
    {"R32F", D3DFMT_R32F, {1.0f, 1.0f, 1.0f, 1.0f}, 1e-6f},
    {"A8L8", D3DFMT_A8L8, {76 / 255.0f, 76 / 255.0f, 76 / 255.0f, 128 / 255.0f}, 1e-6f},
    {"R5G6B5", D3DFMT_R5G6B5, {1.0f, 0.0f, 0.0f, 1.0f}, 1e-6f},
    {"A4R4G4B4", D3DFMT_A4R4G4B4, {1.0f, 0.0f, 0.0f, 8 / 15.0f}, 1e-6f},
};

class Conversions : public TextureFileTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversions, IntoTheRequestedFormat) {
  const ConversionCase& c = GetParam();
  const std::string path = File("image.png", imagewriter::Png({4, 2, kTranslucent}, true));
  IDirect3DTexture9* texture = nullptr;
  // A default-pool texture cannot be locked, so its pixels are read through winsim::ReadSurface on
  // level 0 rather than through Argb.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, c.format,
                                         D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
  winsim::SurfacePixels pixels;
  ASSERT_TRUE(winsim::ReadSurface(surface, &pixels)) << "default-pool textures are filled too";
  EXPECT_EQ(pixels.format, uint32_t(c.format));
  // R32F keeps only one channel, so only red is compared, and the row's other expected values go
  // unused.
  if (c.format == D3DFMT_R32F) {
    EXPECT_NEAR(pixels.rgba[0], 1.0f, c.tolerance);
  } else {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pixels.rgba[i], c.expected[i], c.tolerance) << i;
  }
  // The surface holds a reference of its own, so it is released first for the texture's Release to
  // reach 0.
  surface->Release();
  EXPECT_EQ(texture->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, Conversions, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureLoading, TheColourKeyBecomesTransparentBlack) {
  const std::vector<uint32_t> argb = {0xff00ff00, 0xff112233, 0xff00ff00, 0xfe00ff00};
  const std::string path = File("keyed.png", imagewriter::Png({2, 2, argb}, true));
  IDirect3DTexture9* texture = nullptr;
  // D3DX_FILTER_NONE copies the 2x2 pixels without blending, so keyed texels come out exactly 0.
  // The key is compared as a full 32-bit value, alpha included.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0xff00ff00, nullptr,
                                         nullptr, &texture),
            D3D_OK);
  // Pixels 0 and 2 equal the key and become 0. Pixel 3 differs from it only in alpha (0xfe), so it
  // is kept.
  EXPECT_EQ(Argb(texture), (std::vector<uint32_t>{0, 0xff112233, 0, 0xfe00ff00})) << "alpha is part of the key";
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureLoading, UsageAndPoolRulesApplyToFilesToo) {
  const std::string path = File("image.tga", imagewriter::Tga({4, 2, kColours}, 24));
  IDirect3DTexture9* texture = nullptr;
  // Render-target usage is allowed in the default pool. Pixel (3, 0) of the 4x2 image is
  // kColours[3], white.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DUSAGE_RENDERTARGET,
                                         D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
  EXPECT_EQ(Pixel(surface, 3, 0), 0xffffffffu);
  surface->Release();
  EXPECT_EQ(texture->Release(), 0u);
  // Render-target usage combined with the managed pool is refused.
  EXPECT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DUSAGE_RENDERTARGET,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, 7, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3DERR_INVALIDCALL)
      << "not a filter";
  // The pointer still held the texture released above, so null here means the failing calls reset
  // it.
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
