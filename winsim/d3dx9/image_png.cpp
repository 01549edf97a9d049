// PNG files through libpng: every colour type and bit depth, expanded to RGBA floats. libpng
// reports errors by longjmp, so each step that can fail sits in a function of plain locals.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {
namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "truncated");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int colorType = 0, bitDepth = 0, channels = 0, outDepth = 0;
  bool transparency = false;
  size_t rowBytes = 0;
};

// Reads up to the image data; false for a broken file. Nothing sized by the image exists yet.
bool ReadHeader(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colorType, nullptr, nullptr,
               nullptr);
  header->transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

// Sets the expansions; libpng allocates its row buffers here, so only for an image of a size
// that may be decoded.
bool StartRows(png_structp png, png_infop info, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  header->channels = png_get_channels(png, info);
  header->outDepth = png_get_bit_depth(png, info);
  header->rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

D3DFORMAT ReportedFormat(const PngHeader& h) {
  const bool wide = h.bitDepth == 16;
  switch (h.colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      return D3DFMT_P8;
    case PNG_COLOR_TYPE_GRAY:
      if (h.transparency) return wide ? D3DFMT_A16B16G16R16 : D3DFMT_A8L8;
      return wide ? D3DFMT_L16 : D3DFMT_L8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return wide ? D3DFMT_A16B16G16R16 : D3DFMT_A8L8;
    case PNG_COLOR_TYPE_RGB:
      if (wide) return D3DFMT_A16B16G16R16;
      return h.transparency ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    default:
      return wide ? D3DFMT_A16B16G16R16 : D3DFMT_A8R8G8B8;
  }
}

struct PngHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

HRESULT DecodePng(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image) {
  PngHandles handles;
  handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!handles.png) return E_OUTOFMEMORY;
  handles.info = png_create_info_struct(handles.png);
  if (!handles.info) return E_OUTOFMEMORY;
  PngSource source{data, size, 0};
  png_set_read_fn(handles.png, &source, ReadFromMemory);
  // libpng's own limits (image width and height, chunk sizes) stay on; the pixel limit is checked
  // from the header, before libpng or this decoder allocates anything sized by the image.
  PngHeader h;
  if (!ReadHeader(handles.png, handles.info, &h)) return D3DXERR_INVALIDDATA;
  if (h.width == 0 || h.height == 0) return D3DXERR_INVALIDDATA;
  if (uint64_t(h.width) * h.height > maxPixels) return E_OUTOFMEMORY;
  if (!StartRows(handles.png, handles.info, &h)) return D3DXERR_INVALIDDATA;
  if (h.channels < 1 || h.channels > 4) return D3DXERR_INVALIDDATA;
  PixelBox& box = StartPlainImage(image, h.width, h.height, ReportedFormat(h), D3DXIFF_PNG);
  if (headerOnly) return D3D_OK;

  std::unique_ptr<png_byte[]> pixels(new png_byte[h.rowBytes * h.height]);
  std::unique_ptr<png_bytep[]> rows(new png_bytep[h.height]);
  for (png_uint_32 y = 0; y < h.height; ++y) rows[y] = pixels.get() + h.rowBytes * y;
  if (!ReadRows(handles.png, rows.get())) return D3DXERR_INVALIDDATA;

  box.Resize(h.width, h.height, 1);
  const bool wide = h.outDepth == 16;
  const float scale = wide ? 1.0f / 65535.0f : 1.0f / 255.0f;
  for (png_uint_32 y = 0; y < h.height; ++y) {
    const png_byte* p = rows[y];
    for (png_uint_32 x = 0; x < h.width; ++x) {
      float sample[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      for (int c = 0; c < h.channels; ++c) {
        const unsigned value = wide ? (unsigned(p[0]) << 8) | p[1] : p[0];
        sample[c] = float(value) * scale;
        p += wide ? 2 : 1;
      }
      float* out = box.At(x, y);
      if (h.channels <= 2) {
        out[0] = out[1] = out[2] = sample[0];
        out[3] = h.channels == 2 ? sample[1] : 1.0f;
      } else {
        out[0] = sample[0], out[1] = sample[1], out[2] = sample[2];
        out[3] = h.channels == 4 ? sample[3] : 1.0f;
      }
    }
  }
  return D3D_OK;
}

}  // namespace winsim::d3dx9
