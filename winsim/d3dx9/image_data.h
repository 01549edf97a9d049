// An image file decoded for texture loading: what D3DXGetImageInfo reports, and every surface
// (faces, mip levels, volume slices) as RGBA floats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "winsim/d3dx9.h"

namespace winsim::d3dx9 {

// A width x height x depth block of pixels, four floats each, rows top to bottom.
struct PixelBox {
  UINT width = 0, height = 0, depth = 1;
  std::vector<float> rgba;

  void Resize(UINT w, UINT h, UINT d) {
    width = w, height = h, depth = d;
    rgba.assign(size_t(w) * h * d * 4, 0.0f);
  }
  float* At(UINT x, UINT y, UINT z = 0) { return &rgba[((size_t(z) * height + y) * width + x) * 4]; }
  const float* At(UINT x, UINT y, UINT z = 0) const { return &rgba[((size_t(z) * height + y) * width + x) * 4]; }
};

struct DecodedImage {
  D3DXIMAGE_INFO info{};
  UINT faces = 1;                  // 6 for cube maps
  std::vector<PixelBox> surfaces;  // face-major: face * info.MipLevels + level
  // DDS files also keep each surface's bytes in info.Format, so that a texture of the file's own
  // format (compressed ones included) gets them unchanged.
  std::vector<std::vector<uint8_t>> bytes;

  const PixelBox& Surface(UINT face, UINT level) const { return surfaces[size_t(face) * info.MipLevels + level]; }
};

// Images larger than this many pixels in all are refused with E_OUTOFMEMORY.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 24;

// Recognises the file by its contents and decodes all of it, also when only the info is wanted
// (`headerOnly`), so that a broken file has no info either. Broken or unknown files give
// D3DXERR_INVALIDDATA; images past `maxPixels` give E_OUTOFMEMORY.
HRESULT DecodeImage(const uint8_t* data, size_t size, bool headerOnly, DecodedImage* image,
                    uint64_t maxPixels = kMaxImagePixels);

// The decoders behind it, one per file format; each gets a file that starts with its signature
// (TGA has none: it is tried last).
HRESULT DecodePng(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image);
HRESULT DecodeJpeg(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image);
HRESULT DecodeBmp(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image);
HRESULT DecodeTga(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image);
HRESULT DecodeDds(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image);

// Fills `info` and makes the one surface of a plain 2D image.
PixelBox& StartPlainImage(DecodedImage* image, UINT width, UINT height, D3DFORMAT format, D3DXIMAGE_FILEFORMAT file);

}  // namespace winsim::d3dx9
