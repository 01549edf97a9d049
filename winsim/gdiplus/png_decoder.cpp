// PNG decoding with libpng's simplified reader: any PNG becomes non-premultiplied 8-bit BGRA,
// which is GDI+'s 32-bit ARGB in memory. The file's gamma is converted to sRGB on the way; a
// file that states none is taken as sRGB at every bit depth, as the platform's decoder takes it
// (libpng alone would take 16-bit samples as linear light and brighten them).
#include <png.h>

#include <new>

#include "gdiplus/objects.h"

namespace winsim::gdiplus {

Status DecodePng(const uint8_t* data, size_t size, PixelBuffer& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return Gdiplus::OutOfMemory;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;  // only after begin_read, which sets the flags
  if (image.width == 0 || image.height == 0 || !pixels.Allocate(image.width, image.height)) {
    png_image_free(&image);
    return Gdiplus::OutOfMemory;
  }
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, pixels.bits, png_int_32(pixels.stride), nullptr)) {
    png_image_free(&image);
    return Gdiplus::OutOfMemory;
  }
  return Gdiplus::Ok;
}

}  // namespace winsim::gdiplus
