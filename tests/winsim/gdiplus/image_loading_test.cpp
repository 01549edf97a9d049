// Images from files and streams: GIF frames in the time dimension with their delays and loop
// count, PNG images of one page, and the statuses of files that are missing or no image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winsim/control.h>
#include <winsim/windows.h>
#include <winsim/gdiplus.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/apng_writer.h"
#include "support/gif_writer.h"
#include "support/live_objects.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Each test works in a folder of its own under the system temp directory and must leave no GDI+ or
// Direct3D object alive behind it.
class ImageLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test processes running at once, and the counter, bumped on every
    // SetUp, separates the tests of one process.
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("fennivar-gdiplus-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    winsim::ClearFaults();
    EXPECT_EQ(winsim::LiveGdiplusObjects(), 0);
    EXPECT_TRUE(NoLiveDirect3DObjects());
    // The error_code overload reports a failed removal instead of throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes the file and gives its Windows path as GDI+ takes it.
  std::wstring WriteFile(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // GDI+ opens the path.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    // Maps the host path to its Windows form and widens it for GdipLoadImageFromFile.
    return Wide(winsim::ToWindowsPath((folder_ / name).string()));
  }
  static std::wstring Wide(const std::string& ansi) {
    // One extra slot holds the terminator. With length -1, MultiByteToWideChar converts through
    // the NUL and counts it, so n - 1 is the text's length: for "ab", n is 3 and the result is 2
    // characters long. A failed call (n == 0) gives an empty string.
    std::wstring wide(ansi.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), int(wide.size()));
    wide.resize(n > 0 ? size_t(n - 1) : 0);
    return wide;
  }

  // The pixels of `image` (its active frame), drawn into memory of the test's own.
  static std::vector<uint32_t> Pixels(GpImage* image) {
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    // Each pixel starts at a fill value that drawing must overwrite, so any pixel the draw leaves
    // out shows up in the comparison.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xDEADBEEF);
    GpBitmap* target = nullptr;
    // Rows are packed: 4 bytes per pixel, width * 4 bytes per row.
    EXPECT_EQ(GdipCreateBitmapFromScan0(INT(width), INT(height), INT(width * 4), PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(pixels.data()), &target),
              Ok);
    GpGraphics* graphics = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
    // Source-copy keeps the image's alpha exactly, so a half-transparent pixel such as 0x80FF0000
    // reads back as itself instead of being mixed with the fill.
    GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
    EXPECT_EQ(GdipDrawImageI(graphics, image, 0, 0), Ok);
    // The graphics is deleted before its target, since an image that still has a graphics on it
    // cannot be disposed.
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(target);
    return pixels;
  }

  // The test's own folder, where it also makes folders and pipes named like images.
  std::filesystem::path folder_;
};

// A 2 x 1 GIF with a three-colour palette and a loop count of 3. As the tests read it back, frame
// 0 fills both pixels with colour 0 and has a delay of 10, frame 1 paints the left pixel with
// colour 1, and frame 2 paints one pixel with colour 2 and has a delay of 250.
gifwriter::Gif ThreeFrames() {
  gifwriter::Gif gif;
  gif.width = 2;
  gif.height = 1;
  gif.palette = {0xFF0000, 0x00FF00, 0x0000FF};
  gif.loopCount = 3;
  gif.frames = {gifwriter::SolidFrame(2, 1, 0, 10), gifwriter::SolidFrame(1, 1, 1, 0),
                gifwriter::SolidFrame(1, 1, 2, 250)};
  // Frame 1 has no graphic control block, so its delay reads back as 0.
  gif.frames[1].control = false;
  // Moves frame 2 to the right pixel, so frame 1's left pixel shows beside it.
  gif.frames[2].left = 1;
  return gif;
}

TEST_F(ImageLoadingTest, GifFramesLieInTheTimeDimension) {
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(WriteFile("a.gif", gifwriter::Write(ThreeFrames())).c_str(), &image), Ok);
  UINT count = 0;
  EXPECT_EQ(GdipImageGetFrameDimensionsCount(image, &count), Ok);
  EXPECT_EQ(count, 1u);
  GUID dimension{};
  // The caller's count must equal the number of dimensions; 2 is rejected because only 1 dimension
  // exists.
  EXPECT_EQ(GdipImageGetFrameDimensionsList(image, &dimension, 2), InvalidParameter);
  ASSERT_EQ(GdipImageGetFrameDimensionsList(image, &dimension, 1), Ok);
  EXPECT_TRUE(dimension == FrameDimensionTime);
  // A GIF has only the time dimension, so asking for pages fails.
  EXPECT_EQ(GdipImageGetFrameCount(image, &FrameDimensionPage, &count), InvalidParameter);
  ASSERT_EQ(GdipImageGetFrameCount(image, &dimension, &count), Ok);
  EXPECT_EQ(count, 3u);
  PixelFormat format = 0;
  EXPECT_EQ(GdipGetImagePixelFormat(image, &format), Ok);
  EXPECT_EQ(format, PixelFormat8bppIndexed);
  GpGraphics* graphics = nullptr;
  // Indexed images refuse a graphics, and the status is OutOfMemory.
  EXPECT_EQ(GdipGetImageGraphicsContext(image, &graphics), OutOfMemory);  // indexed: no drawing on it

  // The first frame is active; each later one is composed over the ones before.
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000}));
  // Frame 2 lays blue on the right pixel over frame 1's green left pixel, which itself lay over
  // frame 0's red. Selecting frame 1 afterwards gives green and red, so each selection is composed
  // afresh from frame 0 rather than from the last frame shown.
  ASSERT_EQ(GdipImageSelectActiveFrame(image, &dimension, 2), Ok);
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFF00FF00, 0xFF0000FF}));
  ASSERT_EQ(GdipImageSelectActiveFrame(image, &dimension, 1), Ok);
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFF00FF00, 0xFFFF0000}));
  // Frame indexes run from 0 to 2, so 3 is out of range.
  EXPECT_EQ(GdipImageSelectActiveFrame(image, &dimension, 3), InvalidParameter);
  EXPECT_EQ(GdipDisposeImage(image), Ok);
}

TEST_F(ImageLoadingTest, GifPropertyItems) {
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromFile(WriteFile("a.gif", gifwriter::Write(ThreeFrames())).c_str(), &image), Ok);
  UINT size = 0;
  ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size), Ok);
  // Three 4-byte delays follow the PropertyItem header in one block.
  EXPECT_EQ(size, sizeof(PropertyItem) + 12);
  // A buffer of uint64_t, rounded up to whole 8-byte words, keeps the PropertyItem aligned; a size
  // of 20, for example, gives 3 words.
  std::vector<uint64_t> buffer((size + 7) / 8);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  // A buffer one byte short of the reported size is refused.
  EXPECT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size - 1, item), InvalidParameter);
  ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item), Ok);
  EXPECT_EQ(item->id, PropertyTagFrameDelay);
  EXPECT_EQ(item->type, PropertyTagTypeLong);
  ASSERT_EQ(item->length, 12u);
  uint32_t delays[3];
  // The value is copied out rather than read through a cast of item->value.
  std::memcpy(delays, item->value, 12);
  EXPECT_EQ(delays[0], 10u);
  EXPECT_EQ(delays[1], 0u);  // no control block
  EXPECT_EQ(delays[2], 250u);

  ASSERT_EQ(GdipGetPropertyItemSize(image, PropertyTagLoopCount, &size), Ok);
  // The loop count is a single 2-byte short.
  EXPECT_EQ(size, sizeof(PropertyItem) + 2);
  buffer.assign((size + 7) / 8, 0);
  ASSERT_EQ(GdipGetPropertyItem(image, PropertyTagLoopCount, size, item), Ok);
  EXPECT_EQ(item->type, PropertyTagTypeShort);
  uint16_t loops = 0;
  std::memcpy(&loops, item->value, 2);
  EXPECT_EQ(loops, 3u);
  // A tag the image does not carry.
  EXPECT_EQ(GdipGetPropertyItemSize(image, 0x1234, &size), PropertyNotFound);
  EXPECT_EQ(GdipDisposeImage(image), Ok);

  // Without a looping block there is no loop count.
  gifwriter::Gif endless = ThreeFrames();
  endless.loopCount.reset();
  ASSERT_EQ(GdipLoadImageFromFile(WriteFile("b.gif", gifwriter::Write(endless)).c_str(), &image), Ok);
  EXPECT_EQ(GdipGetPropertyItemSize(image, PropertyTagLoopCount, &size), PropertyNotFound);
  EXPECT_EQ(GdipDisposeImage(image), Ok);
}

TEST_F(ImageLoadingTest, PngFromAStreamIsOnePageOfArgb) {
  const std::string bytes = apngwriter::Write(apngwriter::StillChunks(2, 1, {0x80FF0000, 0xFF00FF00}));
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  // The loader starts at the stream's current position: four junk bytes come first, and the Seek
  // below moves the position to the PNG's first byte.
  ASSERT_EQ(stream->Write("junk", 4, nullptr), S_OK);  // read from the position on
  ASSERT_EQ(stream->Write(bytes.data(), ULONG(bytes.size()), nullptr), S_OK);
  LARGE_INTEGER start{};
  start.QuadPart = 4;
  ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  GpImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromStreamICM(stream, &image), Ok);
  EXPECT_EQ(stream->Release(), 0u);  // the image keeps nothing of the stream
  GUID dimension{};
  ASSERT_EQ(GdipImageGetFrameDimensionsList(image, &dimension, 1), Ok);
  // A PNG's single image lies in the page dimension, not the time dimension a GIF uses.
  EXPECT_TRUE(dimension == FrameDimensionPage);
  UINT count = 0;
  ASSERT_EQ(GdipImageGetFrameCount(image, &dimension, &count), Ok);
  EXPECT_EQ(count, 1u);
  // The half-transparent first pixel comes back unchanged.
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0x80FF0000, 0xFF00FF00}));
  GpGraphics* graphics = nullptr;
  EXPECT_EQ(GdipGetImageGraphicsContext(image, &graphics), Ok);  // ARGB images can be drawn on
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  // Here count only serves as the output; a PNG has no frame delay property.
  EXPECT_EQ(GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &count), PropertyNotFound);
  EXPECT_EQ(GdipDisposeImage(image), Ok);
}

TEST_F(ImageLoadingTest, Statuses) {
  GpImage* image = reinterpret_cast<GpImage*>(1);
  // Bytes that are not an image give OutOfMemory, not a file error, and the output is set to
  // nullptr.
  EXPECT_EQ(GdipLoadImageFromFile(WriteFile("text.gif", "GIF? no, text").c_str(), &image), OutOfMemory);
  EXPECT_EQ(image, nullptr);
  // A path missing on C: and one on another drive both give FileNotFound.
  EXPECT_EQ(GdipLoadImageFromFile(Wide("C:\\no\\such\\file.gif").c_str(), &image), FileNotFound);
  EXPECT_EQ(GdipLoadImageFromFile(Wide("D:\\other\\drive.gif").c_str(), &image), FileNotFound);
  std::string png = apngwriter::Write(apngwriter::StillChunks(1, 1, {0}));
  // A PNG cut 20 bytes short fails the same way as the text file.
  EXPECT_EQ(GdipLoadImageFromFile(WriteFile("cut.png", png.substr(0, png.size() - 20)).c_str(), &image),
            OutOfMemory);
  // A null file name, stream or image pointer is rejected with InvalidParameter.
  EXPECT_EQ(GdipLoadImageFromFile(nullptr, &image), InvalidParameter);
  EXPECT_EQ(GdipLoadImageFromStream(nullptr, &image), InvalidParameter);
  EXPECT_EQ(GdipImageGetFrameDimensionsList(nullptr, nullptr, 1), InvalidParameter);

  const std::wstring good = WriteFile("a.gif", gifwriter::Write(ThreeFrames()));
  // Even with a valid, readable file, an injected fault fails the load and leaves the output null.
  winsim::InjectFault("GdipLoadImageFromFile", 1, E_OUTOFMEMORY);
  EXPECT_EQ(GdipLoadImageFromFile(good.c_str(), &image), OutOfMemory);
  EXPECT_EQ(image, nullptr);
}

// A folder, a device or a pipe behind the name, or a read that fails, is an error of the
// system, not an exception that ends the host.
TEST_F(ImageLoadingTest, FoldersDevicesPipesAndFailedReadsAreWin32Errors) {
  // A sentinel that each failure must overwrite with nullptr.
  GpImage* image = reinterpret_cast<GpImage*>(1);
  std::filesystem::create_directory(folder_ / "dir.gif");
  // A FIFO named like a GIF; the load below returns Win32Error on it rather than waiting for a
  // writer.
  ASSERT_EQ(mkfifo((folder_ / "pipe.gif").c_str(), 0600), 0);
  // Five names that exist but hold no regular file: a folder, the test folder with a trailing
  // backslash, the FIFO, and C:\dev\zero and C:\dev\null, which are given directly in Windows
  // form.
  for (const std::string& path : {winsim::ToWindowsPath((folder_ / "dir.gif").string()),
                                 winsim::ToWindowsPath(folder_.string()) + "\\",
                                 winsim::ToWindowsPath((folder_ / "pipe.gif").string()), std::string("C:\\dev\\zero"),
                                 std::string("C:\\dev\\null")}) {
    // Adds the path to any failure inside the loop.
    SCOPED_TRACE(path);
    EXPECT_EQ(GdipLoadImageFromFile(Wide(path).c_str(), &image), Win32Error);
    EXPECT_EQ(image, nullptr);
  }
  const std::wstring good = WriteFile("a.gif", gifwriter::Write(ThreeFrames()));
  // A failed read of a good file is also a Win32Error, not the OutOfMemory that bad image data
  // gives.
  winsim::InjectFault("ReadFile", 1, E_FAIL);
  EXPECT_EQ(GdipLoadImageFromFile(good.c_str(), &image), Win32Error);
  EXPECT_EQ(image, nullptr);
}

}  // namespace
