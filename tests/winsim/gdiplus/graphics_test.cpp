// Bitmaps in 32-bit ARGB and the graphics that draw on them: clearing, drawing images with
// source-copy and source-over compositing, filling with solid brushes, clipping, and the checks
// every call makes of its arguments.
#include <gtest/gtest.h>

#include <winsim/control.h>
#include <winsim/windows.h>
#include <winsim/gdiplus.h>

#include <cstring>
#include <vector>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// TearDown imposes one rule on every test: each bitmap, graphics and brush it creates must be
// deleted again, or the live-object count stays above zero and the test fails.
class GraphicsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Faults injected with winsim::InjectFault are cleared here, so a fault one test set up cannot
    // reach the next test.
    winsim::ClearFaults();
    EXPECT_EQ(winsim::LiveGdiplusObjects(), 0);
  }
};

// A bitmap over `pixels` (width x height, rows `stride` pixels apart).
GpBitmap* Wrap(std::vector<uint32_t>& pixels, INT width, INT height, INT stride) {
  // The bitmap draws straight into `pixels`, as the tests read their results from the vector, so
  // the vector must outlive the bitmap and keep its storage.
  GpBitmap* bitmap = nullptr;
  // Stride is passed in bytes, four per 32-bit pixel: a stride of 4 pixels gives 16. EXPECT is
  // used rather than ASSERT because gtest's fatal assertions only work in functions returning
  // void; on failure the caller gets whatever the call left in bitmap.
  EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, stride * 4, PixelFormat32bppARGB,
                                      reinterpret_cast<BYTE*>(pixels.data()), &bitmap),
            Ok);
  return bitmap;
}

TEST_F(GraphicsTest, BitmapsOnTheirOwnMemoryStartTransparent) {
  GpBitmap* bitmap = nullptr;
  // Stride 0 with no memory makes the bitmap allocate its own pixels.
  ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
  UINT width = 0, height = 0;
  PixelFormat format = 0;
  EXPECT_EQ(GdipGetImageWidth(bitmap, &width), Ok);
  EXPECT_EQ(GdipGetImageHeight(bitmap, &height), Ok);
  EXPECT_EQ(GdipGetImagePixelFormat(bitmap, &format), Ok);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(format, PixelFormat32bppARGB);
  // Pins the numeric value of the format constant as well as its name.
  EXPECT_EQ(format, 0x0026200A);
  // Drawn into memory of ours, it shows what it holds.
  std::vector<uint32_t> target(6, 0xFFFFFFFF);
  GpBitmap* wrapper = Wrap(target, 3, 2, 3);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(wrapper, &graphics), Ok);
  // Source-copy is needed for this check: under the default source-over, a fully transparent
  // source would leave the white target unchanged (see CompositingModes).
  EXPECT_EQ(GdipSetCompositingMode(graphics, CompositingModeSourceCopy), Ok);
  EXPECT_EQ(GdipDrawImageI(graphics, bitmap, 0, 0), Ok);
  EXPECT_EQ(GdipFlush(graphics, FlushIntentionFlush), Ok);
  // All six pixels became 0, so the bitmap's own memory starts as transparent black.
  EXPECT_EQ(target, std::vector<uint32_t>(6, 0));
  // The graphics goes before its image, since disposing an image that still has a graphics on it
  // returns ObjectBusy.
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  EXPECT_EQ(GdipDisposeImage(wrapper), Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
}

TEST_F(GraphicsTest, CompositingModes) {
  struct Case {
    CompositingMode mode;
    uint32_t source;
    uint32_t target;
    uint32_t result;
  };
  // Source-over mixes straight (not premultiplied) ARGB. For 0x8000FF00 over 0xFFFF0000 the source
  // alpha is 128 of 255: red is 255 × 127/255 = 127 (0x7F), green is 255 × 128/255 = 128 (0x80),
  // and alpha stays 0xFF. For half over half, alpha is 128 + 128 × 127/255 ≈ 192 (0xC0), and each
  // colour is divided by it: red 255 × 128/192 ≈ 170 (0xAA), blue 255 × 63.75/192 ≈ 85 (0x55).
  const Case cases[] = {
      {CompositingModeSourceCopy, 0x80FF0000, 0xFF00FF00, 0x80FF0000},  // alpha included
      {CompositingModeSourceCopy, 0x00000000, 0xFF00FF00, 0x00000000},
      {CompositingModeSourceOver, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000},  // opaque replaces
      {CompositingModeSourceOver, 0x00FF0000, 0xFF00FF00, 0xFF00FF00},  // transparent keeps
      {CompositingModeSourceOver, 0x8000FF00, 0xFFFF0000, 0xFF7F8000},  // half over opaque
      {CompositingModeSourceOver, 0x80FF0000, 0x00000000, 0x80FF0000},  // over nothing: itself
      {CompositingModeSourceOver, 0x80FF0000, 0x800000FF, 0xC0AA0055},  // half over half
  };
  // Each case gets fresh 1 x 1 bitmaps and a fresh graphics, so no mode or pixel carries over to
  // the next case.
  for (const Case& c : cases) {
    std::vector<uint32_t> source{c.source};
    std::vector<uint32_t> target{c.target};
    GpBitmap* from = Wrap(source, 1, 1, 1);
    GpBitmap* to = Wrap(target, 1, 1, 1);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(to, &graphics), Ok);
    // Seeded with the non-default value, so the check below proves that GdipGetCompositingMode
    // wrote it.
    CompositingMode mode = CompositingModeSourceCopy;
    EXPECT_EQ(GdipGetCompositingMode(graphics, &mode), Ok);
    EXPECT_EQ(mode, CompositingModeSourceOver);  // the default
    ASSERT_EQ(GdipSetCompositingMode(graphics, c.mode), Ok);
    ASSERT_EQ(GdipDrawImageI(graphics, from, 0, 0), Ok);
    EXPECT_EQ(target[0], c.result) << std::hex << c.source << " on " << c.target << " mode " << c.mode;
    // Return codes go unchecked here, but the calls are still needed for TearDown's count of live
    // objects.
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(from);
    GdipDisposeImage(to);
  }
}

// Pixel (x, y) of the target is at index y * 4 + x; indexes 3, 7 and 11 are the padding that must
// stay 0x11111111.
TEST_F(GraphicsTest, DrawingIsClippedToTheTargetAndRespectsItsStride) {
  // 3 x 3 target in rows of 4 pixels; the fourth pixel of each row is not the bitmap's.
  std::vector<uint32_t> target(12, 0x11111111);
  std::vector<uint32_t> source(4, 0xFFABCDEF);
  GpBitmap* to = Wrap(target, 3, 3, 4);
  GpBitmap* from = Wrap(source, 2, 2, 2);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(to, &graphics), Ok);
  ASSERT_EQ(GdipDrawImageI(graphics, from, 2, -1), Ok);  // only (2, 0) lands inside
  ASSERT_EQ(GdipDrawImageI(graphics, from, -5, 7), Ok);  // nothing lands inside
  // The 2 x 2 source at (2, -1) covers x 2 to 3 and y -1 to 0, of which only (2, 0) is inside, at
  // index 0 * 4 + 2 = 2. At (-5, 7) it covers x -5 to -4 and y 7 to 8, all outside.
  const std::vector<uint32_t> expected = {0x11111111, 0x11111111, 0xFFABCDEF, 0x11111111,
                                          0x11111111, 0x11111111, 0x11111111, 0x11111111,
                                          0x11111111, 0x11111111, 0x11111111, 0x11111111};
  EXPECT_EQ(target, expected);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(from);
  GdipDisposeImage(to);
}

TEST_F(GraphicsTest, ClearAndFill) {
  std::vector<uint32_t> target(9, 0);
  GpBitmap* to = Wrap(target, 3, 3, 3);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(to, &graphics), Ok);
  ASSERT_EQ(GdipGraphicsClear(graphics, 0xFF0000FF), Ok);  // whatever the mode
  EXPECT_EQ(target, std::vector<uint32_t>(9, 0xFF0000FF));
  GpSolidFill* brush = nullptr;
  // A fully transparent colour, chosen so that source-over and source-copy give different results.
  ASSERT_EQ(GdipCreateSolidFill(0x00000000, &brush), Ok);
  ASSERT_EQ(GdipFillRectangleI(graphics, brush, 1, 1, 5, 5), Ok);  // over: transparent changes nothing
  EXPECT_EQ(target, std::vector<uint32_t>(9, 0xFF0000FF));
  ASSERT_EQ(GdipSetCompositingMode(graphics, CompositingModeSourceCopy), Ok);
  // The 5 x 5 rectangle from (1, 1) is cut to columns 1 to 2 and rows 1 to 2 of the 3 x 3 target,
  // so indexes 4, 5, 7 and 8 become 0, as the expected vector shows.
  ASSERT_EQ(GdipFillRectangleI(graphics, brush, 1, 1, 5, 5), Ok);  // copy: clipped to (1,1)-(2,2)
  // A negative width draws nothing yet still returns Ok.
  ASSERT_EQ(GdipFillRectangleI(graphics, brush, 0, 0, -1, 3), Ok);  // no width: nothing
  const uint32_t b = 0xFF0000FF;
  EXPECT_EQ(target, (std::vector<uint32_t>{b, b, b, b, 0, 0, b, 0, 0}));
  EXPECT_EQ(GdipDeleteBrush(brush), Ok);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(to);
}

TEST_F(GraphicsTest, ArgumentsAreChecked) {
  std::vector<uint32_t> pixels(4, 0);
  BYTE* bits = reinterpret_cast<BYTE*>(pixels.data());
  // A non-null sentinel, so the next check shows that a failed create writes nullptr.
  GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(1);
  EXPECT_EQ(GdipCreateBitmapFromScan0(0, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), InvalidParameter);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat8bppIndexed, nullptr, &bitmap), InvalidParameter);
  // Two 32-bit pixels need 8 bytes per row, more than the 4 given.
  EXPECT_EQ(GdipCreateBitmapFromScan0(2, 2, 4, PixelFormat32bppARGB, bits, &bitmap), InvalidParameter);  // stride < 8
  // The row holds one 4-byte pixel and 6 bytes would cover it, yet this stride is rejected; it is
  // not a multiple of 4.
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 6, PixelFormat32bppARGB, bits, &bitmap), InvalidParameter);
  // Scan0 one byte past the vector's start is not 4-byte aligned and is rejected.
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB, bits + 1, &bitmap), InvalidParameter);
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB, bits, nullptr), InvalidParameter);
  // 100000 × 100000 pixels at 4 bytes each is 4 × 10^10 bytes, reported as OutOfMemory rather than
  // InvalidParameter.
  EXPECT_EQ(GdipCreateBitmapFromScan0(100000, 100000, 0, PixelFormat32bppARGB, nullptr, &bitmap), OutOfMemory);

  // Pointers that are not live objects of their kind.
  int notAnObject = 0;
  // The address of a local int: each call rejects a pointer that is not a live object of its own
  // kind.
  auto* fakeImage = reinterpret_cast<GpImage*>(&notAnObject);
  auto* fakeGraphics = reinterpret_cast<GpGraphics*>(&notAnObject);
  UINT width = 0;
  GpGraphics* graphics = nullptr;
  EXPECT_EQ(GdipGetImageWidth(fakeImage, &width), InvalidParameter);
  EXPECT_EQ(GdipGetImageWidth(nullptr, &width), InvalidParameter);
  EXPECT_EQ(GdipDisposeImage(fakeImage), InvalidParameter);
  EXPECT_EQ(GdipGetImageGraphicsContext(fakeImage, &graphics), InvalidParameter);
  EXPECT_EQ(GdipDeleteGraphics(fakeGraphics), InvalidParameter);
  EXPECT_EQ(GdipGraphicsClear(nullptr, 0), InvalidParameter);
  EXPECT_EQ(GdipDeleteBrush(nullptr), InvalidParameter);
  // The failed width queries left their output untouched.
  EXPECT_EQ(width, 0u);

  // An image cannot be disposed while a graphics object draws on it, nor drawn onto itself.
  ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB, bits, &bitmap), Ok);
  ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), ObjectBusy);
  // Drawing the bitmap into the graphics that targets it is refused the same way.
  EXPECT_EQ(GdipDrawImageI(graphics, bitmap, 0, 0), ObjectBusy);
  // CompositingMode(5) is not one of the enum's modes and is rejected.
  EXPECT_EQ(GdipSetCompositingMode(graphics, CompositingMode(5)), InvalidParameter);
  // The bitmap and its graphics.
  EXPECT_EQ(winsim::LiveGdiplusObjects(), 2);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
  EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
  // Once disposed, the pointer is no longer a live image, so a second dispose returns
  // InvalidParameter.
  EXPECT_EQ(GdipDisposeImage(bitmap), InvalidParameter);  // already gone
}

TEST_F(GraphicsTest, CallsCanBeMadeToFail) {
  GpBitmap* bitmap = nullptr;
  // The named call fails with an HRESULT mapped to a GDI+ status: E_OUTOFMEMORY gives OutOfMemory
  // and E_FAIL gives GenericError.
  winsim::InjectFault("GdipCreateBitmapFromScan0", 1, E_OUTOFMEMORY);
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), OutOfMemory);
  winsim::InjectFault("GdipCreateBitmapFromScan0", 1, E_FAIL);
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), GenericError);
  // Neither failed call produced a bitmap.
  EXPECT_EQ(bitmap, nullptr);
}

}  // namespace
