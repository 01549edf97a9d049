// Bitmaps in 32-bit ARGB: on memory of their own, zeroed (transparent black), or drawing straight
// into the caller's memory, as a locked Direct3D texture level is wrapped.
#include <new>

#include "gdiplus/objects.h"

namespace Gdiplus::DllExports {
using namespace winsim::gdiplus;

// Only PixelFormat32bppARGB is supported. The caller's memory must be 4-byte aligned, with a
// positive stride, a multiple of 4, of at least width * 4 bytes.
extern "C" GpStatus WINGDIPAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                                         BYTE* scan0, GpBitmap** bitmap) {
  if (!bitmap) return InvalidParameter;
  *bitmap = nullptr;
  if (width <= 0 || height <= 0 || format != PixelFormat32bppARGB) return InvalidParameter;
  if (scan0 && (stride <= 0 || stride % 4 != 0 || uint64_t(stride) < uint64_t(width) * 4 ||
                reinterpret_cast<uintptr_t>(scan0) % 4 != 0))
    return InvalidParameter;
  if (Status status = InjectedStatus("GdipCreateBitmapFromScan0")) return status;
  try {
    auto image = std::make_unique<Image>();
    image->dimension = FrameDimensionPage;
    if (scan0) {
      image->pixels.width = uint32_t(width);
      image->pixels.height = uint32_t(height);
      image->pixels.stride = size_t(stride);
      image->pixels.bits = scan0;
    } else if (!image->pixels.Allocate(uint32_t(width), uint32_t(height))) {
      return OutOfMemory;
    }
    Register(image.get());
    *bitmap = image.release();
    return Ok;
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

}  // namespace Gdiplus::DllExports
