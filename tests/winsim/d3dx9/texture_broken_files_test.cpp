// Broken and hostile image files: truncated, with bad header values or sizes past their data.
// Each gives D3DX's error, from the image info and from loading, and leaves nothing alive.
#include <sys/stat.h>

#include <functional>

#include "support/apng_writer.h"
#include "winsim/d3dx9/texture_file_fixture.h"

namespace {

using imagewriter::Put16;
using imagewriter::Put32;

// Keeps the first `keep` bytes. TgaTruncated's 18 + 40 keeps the 18-byte header and 40 of the 256
// pixel bytes. DdsTruncated's 200 keeps the 4-byte magic and the 124-byte header plus 72 pixel
// bytes. DdsHeaderOnly's 60 stops inside that header.
std::string Cut(const std::string& bytes, size_t keep) { return bytes.substr(0, keep); }
// Overwrites bytes in place from offset `at` on. There is no bounds check, so every offset must
// lie inside the string. In a TGA, byte 2 is the image type, 12 the little-endian 16-bit width and
// 16 the pixel depth. In a DDS, byte 4 is the header's size field and byte 112 its second caps
// word. There, {0, 0x02, 0, 0} leaves only the cube-map flag 0x200 and clears every face flag,
// which share that word.
std::string Patch(std::string bytes, size_t at, std::initializer_list<uint8_t> values) {
  for (uint8_t v : values) bytes[at++] = char(v);
  return bytes;
}

// Every case built from a valid file starts from this one 8x8 opaque image, so the header offsets
// the cases patch stay fixed.
const imagewriter::Pixels kImage{8, 8, std::vector<uint32_t>(64, 0xff336699)};

// A PNG whose header declares the size and whose image data is one pixel's worth, valid CRCs.
std::string PngDeclaring(uint32_t width, uint32_t height) {
  // Both CRCs are valid, so a refusal can come only from the declared width and height. One pixel
  // of IDAT is far short of what any declared size needs.
  return apngwriter::Write(
      {{"IHDR", apngwriter::Ihdr(width, height)}, {"IDAT", apngwriter::ImageData(1, 1, {0})}, {"IEND", ""}});
}

// Starts from a valid 8x8 one-level 32-bit DDS with 8 × 8 × 4 = 256 bytes of pixel data. The case
// then alters the description before it is written, so the header and the data disagree only where
// the case chooses.
std::string Dds(std::function<void(imagewriter::Dds&)> change) {
  imagewriter::Dds dds;
  dds.width = 8, dds.height = 8, dds.levels = 1;
  // These 256 bytes fill exactly one 8x8 level. Four levels (8, 4, 2, 1) would need 256 + 64 + 16
  // + 4 = 340 bytes, and an 8x8 chain has no fifth level at all.
  dds.data = std::string(8 * 8 * 4, '\x7f');
  // The change runs after the defaults, so it may overwrite any of them. DdsHuge declares 65536 ×
  // 65536 × 4 bytes, which is 16 GiB. DdsHugeVolume declares 8 × 8 × 1048576 × 4 bytes, which is
  // 256 MiB. Both are short of data as well, yet both expect E_OUTOFMEMORY.
  change(dds);
  return imagewriter::WriteDds(dds);
}

// One row of the table. The name becomes the test's suffix, the bytes are made only when the test
// runs, and `result` is the HRESULT every call in the test must return.
struct BrokenCase {
  const char* name;
  std::function<std::string()> bytes;
  HRESULT result;
};

// Offsets follow the standard layouts. In a PNG, byte 16 is the big-endian IHDR width and 20 the
// height, so PngHuge declares 65536 × 65536. In a BMP, byte 10 is the pixel-data offset, 18 and 22
// the little-endian width and height, 28 the bit count and 30 the compression. BmpHuge declares
// 16384 × 16384, which is 1 GiB at 4 bytes a pixel. BmpHeightPastTheData's 256 rows merely overrun
// the data.
const BrokenCase kBroken[] = {
    {"NotAnImage", [] { return std::string("hello, this is text"); }, D3DXERR_INVALIDDATA},
    {"PngTruncated", [] { return Cut(imagewriter::Png(kImage, true), 60); }, D3DXERR_INVALIDDATA},
    {"PngSignatureOnly", [] { return Cut(imagewriter::Png(kImage, true), 8); }, D3DXERR_INVALIDDATA},
    {"PngZeroWidth", [] { return Patch(imagewriter::Png(kImage, true), 16, {0, 0, 0, 0}); }, D3DXERR_INVALIDDATA},
    {"PngHuge", [] { return Patch(imagewriter::Png(kImage, true), 16, {0, 1, 0, 0, 0, 1, 0, 0}); },
     D3DXERR_INVALIDDATA},  // the header's CRC no longer matches
    // A header alone declares the size: past libpng's own width limit the file is refused at
    // once, and past the pixel limit before any row of it is allocated.
    {"PngWidthPastLibpngsLimit", [] { return PngDeclaring(2147483647, 1); }, D3DXERR_INVALIDDATA},
    {"PngFiftyMillionWide", [] { return PngDeclaring(50000000, 1); }, D3DXERR_INVALIDDATA},
    {"PngPastThePixelLimit", [] { return PngDeclaring(5000, 4000); }, E_OUTOFMEMORY},
    {"JpegTruncated",
     [] {
       const std::string jpeg = imagewriter::Jpeg(kImage);
       // The cut point is half the encoder's actual output, so it moves with whatever the writer
       // produces. The file still begins with the JPEG start-of-image marker.
       return Cut(jpeg, jpeg.size() / 2);
     },
     D3DXERR_INVALIDDATA},
    {"JpegMarkerOnly", [] { return std::string("\xff\xd8\xff", 3); }, D3DXERR_INVALIDDATA},
    {"BmpTruncatedPixels", [] { return Cut(imagewriter::Bmp(kImage, 24), 100); }, D3DXERR_INVALIDDATA},
    {"BmpHeaderOnly", [] { return Cut(imagewriter::Bmp(kImage, 24), 20); }, D3DXERR_INVALIDDATA},
    {"BmpBadBitCount", [] { return Patch(imagewriter::Bmp(kImage, 24), 28, {7, 0}); }, D3DXERR_INVALIDDATA},
    {"BmpRle", [] { return Patch(imagewriter::Bmp(kImage, 8), 30, {1}); }, D3DXERR_INVALIDDATA},
    {"BmpHeightPastTheData", [] { return Patch(imagewriter::Bmp(kImage, 24), 22, {0, 1, 0, 0}); },
     D3DXERR_INVALIDDATA},
    {"BmpHuge", [] { return Patch(imagewriter::Bmp(kImage, 24), 18, {0, 0x40, 0, 0, 0, 0x40, 0, 0}); },
     E_OUTOFMEMORY},
    {"BmpPixelsOffsetPastTheEnd", [] { return Patch(imagewriter::Bmp(kImage, 24), 10, {0xff, 0xff, 0xff, 0x7f}); },
     D3DXERR_INVALIDDATA},
    {"TgaTruncated", [] { return Cut(imagewriter::Tga(kImage, 32), 18 + 40); }, D3DXERR_INVALIDDATA},
    {"TgaRleTruncated", [] { return Cut(imagewriter::Tga(kImage, 32, true), 20); }, D3DXERR_INVALIDDATA},
    {"TgaUnknownType", [] { return Patch(imagewriter::Tga(kImage, 32), 2, {5}); }, D3DXERR_INVALIDDATA},
    {"TgaBadDepth", [] { return Patch(imagewriter::Tga(kImage, 32), 16, {12}); }, D3DXERR_INVALIDDATA},
    {"TgaZeroWidth", [] { return Patch(imagewriter::Tga(kImage, 32), 12, {0, 0}); }, D3DXERR_INVALIDDATA},
    {"DdsTruncated", [] { return Cut(Dds([](auto&) {}), 200); }, D3DXERR_INVALIDDATA},
    {"DdsHeaderOnly", [] { return Cut(Dds([](auto&) {}), 60); }, D3DXERR_INVALIDDATA},
    {"DdsBadHeaderSize", [] { return Patch(Dds([](auto&) {}), 4, {100}); }, D3DXERR_INVALIDDATA},
    {"DdsTooManyLevels", [] { return Dds([](auto& d) { d.levels = 5; }); }, D3DXERR_INVALIDDATA},
    {"DdsLevelsPastTheData", [] { return Dds([](auto& d) { d.levels = 4; }); }, D3DXERR_INVALIDDATA},
    {"DdsUnknownFourCC", [] { return Dds([](auto& d) { d.fourCC = imagewriter::FourCC("ABCD"); }); },
     D3DXERR_INVALIDDATA},
    {"DdsUnknownMasks", [] { return Dds([](auto& d) { d.r = 0x123; }); }, D3DXERR_INVALIDDATA},
    {"DdsCubeWithoutFaces", [] { return Patch(Dds([](auto& d) { d.cube = true; }), 112, {0, 0x02, 0, 0}); },
     D3DXERR_INVALIDDATA},
    {"DdsHuge", [] { return Dds([](auto& d) { d.width = d.height = 0x10000; }); }, E_OUTOFMEMORY},
    {"DdsHugeVolume", [] { return Dds([](auto& d) { d.volume = true, d.depth = 0x100000; }); }, E_OUTOFMEMORY},
    {"DdsDxtPastTheData",
     [] {
       // DXT5 stores 16 bytes per 4x4 block. A 64x64 level therefore needs 16 × 16 × 16 = 4096
       // bytes, against the 256 the base description supplies.
       return Dds([](auto& d) {
         d.fourCC = imagewriter::FourCC("DXT5");
         d.width = d.height = 64;
       });
     },
     D3DXERR_INVALIDDATA},
};

class BrokenFiles : public TextureFileTest, public ::testing::WithParamInterface<BrokenCase> {};

// Every entry point that reads the file must give the same HRESULT: image info from a path and
// from memory, a 2D texture and a volume texture. Each failed create must also leave its out
// pointer null.
TEST_P(BrokenFiles, GiveTheErrorAndNoTexture) {
  const BrokenCase& c = GetParam();
  // The bytes are made once and used both for the file on disk and for the in-memory call, so both
  // paths see identical input.
  const std::string bytes = c.bytes();
  const std::string path = File("broken.img", bytes);
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), c.result);
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), &info), c.result);
  IDirect3DTexture9* texture = nullptr;
  // Size, levels and filters all stay at their defaults, so the error can only come from the
  // file's data, not from the arguments.
  EXPECT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            c.result);
  EXPECT_EQ(texture, nullptr);
  IDirect3DVolumeTexture9* volume = nullptr;
  // The volume loader also accepts flat images, so it is one more reader of the same bytes that
  // must refuse them in the same way.
  EXPECT_EQ(D3DXCreateVolumeTextureFromFileA(device, path.c_str(), &volume), c.result);
  EXPECT_EQ(volume, nullptr);
}

// Each case's name becomes the test's suffix, as in PngHuge. Names must stay unique and
// alphanumeric for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

using TextureFileErrors = TextureFileTest;

TEST_F(TextureFileErrors, MissingFilesAndBadArguments) {
  IDirect3DTexture9* texture = nullptr;
  // A file that does not exist is reported as invalid data, not as a file-system error.
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, "C:\\no\\such\\file.png", &texture), D3DXERR_INVALIDDATA);
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileA("C:\\no\\such\\file.png", &info), D3DXERR_INVALIDDATA);
  // A null path, device or out pointer is refused as INVALIDCALL, even when the file itself is
  // valid.
  EXPECT_EQ(D3DXGetImageInfoFromFileA(nullptr, &info), D3DERR_INVALIDCALL);
  const std::string path = File("fine.png", imagewriter::Png(kImage, false));
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, path.c_str(), &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, nullptr, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), nullptr), D3DERR_INVALIDCALL);
  // A data size of 0 is refused as INVALIDCALL, even though the pointer is not null.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, "x", 0, 1, 1, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), nullptr), D3D_OK) << "the info is optional";
  // None of the failing calls above wrote a texture into the out pointer.
  EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureFileErrors, InjectedFaultsAreReturnedAndNothingLeaks) {
  const std::string path = File("fine.png", imagewriter::Png(kImage, false));
  // Each fault sits in a different layer that the short form D3DXCreateTextureFromFileA is
  // expected to pass through. The test expects the injected HRESULT to come back unchanged from
  // the outermost call.
  const std::pair<const char*, HRESULT> faults[] = {
      {"D3DXCreateTextureFromFileExA", E_OUTOFMEMORY},
      {"D3DXCreateTextureFromFileInMemoryEx", E_OUTOFMEMORY},
      {"IDirect3DDevice9::CreateTexture", D3DERR_OUTOFVIDEOMEMORY},
  };
  for (const auto& [method, hr] : faults) {
    winsim::InjectFault(method, 1, hr);
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileA(device, path.c_str(), &texture);
    // Cleared before the checks, so a fault the call did not consume cannot fire during the next
    // iteration.
    winsim::ClearFaults();
    EXPECT_EQ(result, hr) << method;
    EXPECT_EQ(texture, nullptr) << method;
  }
  // The cube, volume and info short forms are each checked against a fault in their own Ex or path
  // function.
  IDirect3DCubeTexture9* cube = nullptr;
  winsim::InjectFault("D3DXCreateCubeTextureFromFileExA", 1, E_FAIL);
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(device, path.c_str(), &cube), E_FAIL);
  IDirect3DVolumeTexture9* volume = nullptr;
  winsim::InjectFault("D3DXCreateVolumeTextureFromFileExA", 1, E_FAIL);
  EXPECT_EQ(D3DXCreateVolumeTextureFromFileA(device, path.c_str(), &volume), E_FAIL);
  winsim::InjectFault("D3DXGetImageInfoFromFileA", 1, E_FAIL);
  EXPECT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), nullptr), E_FAIL);
}

// What is no regular file, or cannot be read to its end, is invalid data to every D3DX call
// that reads a file: a folder, a device (one that never ends among them), a pipe without a
// writer, and a file whose read fails.
TEST_F(TextureFileErrors, FoldersDevicesPipesAndFailedReadsAreInvalidData) {
  const std::string image = File("fine.png", imagewriter::Png(kImage, false));
  // The image's Windows path up to its last backslash, which is the test's folder.
  const std::string folder = image.substr(0, image.find_last_of('\\'));
  // Drops the 8 characters of "fine.png", so the pipe sits in the same folder as the image.
  const std::string pipe = image.substr(0, image.size() - 8) + "pipe.png";
  // mkfifo works on host paths, so the folder is translated and joined with '/'. Nothing ever
  // opens the pipe for writing.
  ASSERT_EQ(mkfifo(winsim::ToHostPath(folder).append("/pipe.png").c_str(), 0600), 0);
  struct Source {
    std::string path;
    bool failRead;
  };
  // The folder is tried both with and without a trailing backslash. /dev/zero never ends, and
  // /dev/null is empty. Only the real image gets a read fault.
  const Source sources[] = {{folder, false}, {folder + "\\", false}, {"C:\\dev\\zero", false},
                            {"C:\\dev\\null", false}, {pipe, false}, {image, true}};
  for (const Source& source : sources) {
    SCOPED_TRACE(source.path + (source.failRead ? " (read fails)" : ""));
    // The fault is armed again before every call, so each of the six readers meets a failing read.
    const auto failNextRead = [&] {
      if (source.failRead) winsim::InjectFault("ReadFile", 1, E_FAIL);
    };
    D3DXIMAGE_INFO info{};
    failNextRead();
    EXPECT_EQ(D3DXGetImageInfoFromFileA(source.path.c_str(), &info), D3DXERR_INVALIDDATA);
    IDirect3DTexture9* texture = nullptr;
    failNextRead();
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, source.path.c_str(), &texture), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    IDirect3DCubeTexture9* cube = nullptr;
    failNextRead();
    EXPECT_EQ(D3DXCreateCubeTextureFromFileA(device, source.path.c_str(), &cube), D3DXERR_INVALIDDATA);
    IDirect3DVolumeTexture9* volume = nullptr;
    failNextRead();
    EXPECT_EQ(D3DXCreateVolumeTextureFromFileA(device, source.path.c_str(), &volume), D3DXERR_INVALIDDATA);
    ID3DXEffect* effect = nullptr;
    failNextRead();
    EXPECT_EQ(D3DXCreateEffectFromFileA(device, source.path.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    ID3DXBuffer* code = nullptr;
    failNextRead();
    EXPECT_EQ(D3DXCompileShaderFromFileA(source.path.c_str(), nullptr, nullptr, "F", "tx_1_0", 0, &code, nullptr,
                                         nullptr),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    // Any fault still armed is cleared here, so it cannot reach the next source.
    winsim::ClearFaults();
  }
}

}  // namespace
