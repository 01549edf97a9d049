// JPEG files through libjpeg: grey and colour images. libjpeg reports errors by longjmp, so each
// step that can fail sits in a function of plain locals; a file that only decodes with warnings
// (a truncated one) is broken too.
#include <cstdio>
#include <csetjmp>
#include <memory>

#include <jpeglib.h>

#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {
namespace {

// manager must stay the first member so the err pointer libjpeg hands back can be cast to the
// whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// Takes the place of libjpeg's fatal-error exit: jumps back to the setjmp of the running step,
// which then returns false.
void Fail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings are counted, not printed.
void Quiet(j_common_ptr info, int level) {
  // Only negative levels are warnings; trace messages are dropped.
  if (level < 0) ++info->err->num_warnings;
}

bool ReadHeader(jpeg_decompress_struct* info, JpegError* error, const uint8_t* data, size_t size) {
  // Each step sets its own jump point and holds only plain locals, so a jump out of libjpeg
  // unwinds no C++ objects.
  if (setjmp(error->jump)) return false;
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  // Only one or three-channel images are decoded; others are refused.
  if (info->num_components != 1 && info->num_components != 3) return false;
  info->out_color_space = info->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  return true;
}

bool ReadRows(jpeg_decompress_struct* info, JpegError* error, uint8_t* pixels, size_t rowBytes) {
  if (setjmp(error->jump)) return false;
  jpeg_start_decompress(info);
  // Rows are read one at a time, each into its place given by output_scanline.
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = pixels + rowBytes * info->output_scanline;
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(info);
  // Data that decoded only with warnings, such as a truncated file, is refused.
  return error->manager.num_warnings == 0;
}

// Destroys the decompressor when DecodeJpeg returns, on every path.
struct JpegHandle {
  jpeg_decompress_struct info{};
  ~JpegHandle() { jpeg_destroy_decompress(&info); }
};

}  // namespace

HRESULT DecodeJpeg(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image) {
  JpegError error;
  JpegHandle handle;
  // Fatal errors go to Fail and messages to Quiet instead of libjpeg's defaults.
  handle.info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = Fail;
  error.manager.emit_message = Quiet;
  jpeg_create_decompress(&handle.info);
  if (!ReadHeader(&handle.info, &error, data, size)) return D3DXERR_INVALIDDATA;
  const UINT width = handle.info.image_width, height = handle.info.image_height;
  if (width == 0 || height == 0) return D3DXERR_INVALIDDATA;
  // Checked before the pixel buffer is allocated.
  if (uint64_t(width) * height > maxPixels) return E_OUTOFMEMORY;
  const int channels = handle.info.num_components;
  PixelBox& box = StartPlainImage(image, width, height, channels == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8, D3DXIFF_JPG);
  if (headerOnly) return D3D_OK;

  const size_t rowBytes = size_t(width) * channels;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * height]);
  if (!ReadRows(&handle.info, &error, pixels.get(), rowBytes)) return D3DXERR_INVALIDDATA;
  box.Resize(width, height, 1);
  for (UINT y = 0; y < height; ++y) {
    const uint8_t* p = pixels.get() + rowBytes * y;
    for (UINT x = 0; x < width; ++x, p += channels) {
      float* out = box.At(x, y);
      out[0] = p[0] / 255.0f;
      // Grey images repeat their one channel into red, green and blue.
      out[1] = p[channels == 1 ? 0 : 1] / 255.0f;
      out[2] = p[channels == 1 ? 0 : 2] / 255.0f;
      out[3] = 1.0f;
    }
  }
  return D3D_OK;
}

}  // namespace winsim::d3dx9
