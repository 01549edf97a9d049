// Image files: recognised by their first bytes and handed to their decoder; the image-info
// entry points.
#include <cstring>

#include "com/fault.h"
#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {

PixelBox& StartPlainImage(DecodedImage* image, UINT width, UINT height, D3DFORMAT format, D3DXIMAGE_FILEFORMAT file) {
  image->info = {width, height, 1, 1, format, D3DRTYPE_TEXTURE, file};
  image->faces = 1;
  image->surfaces.resize(1);
  image->bytes.clear();
  return image->surfaces[0];
}

HRESULT DecodeImage(const uint8_t* data, size_t size, bool headerOnly, DecodedImage* image, uint64_t maxPixels) {
  *image = DecodedImage{};
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  auto startsWith = [&](const char* magic, size_t length) { return size >= length && !std::memcmp(data, magic, length); };
  // The info of a file comes from decoding all of it: a file whose pixels are broken has no info.
  (void)headerOnly;
  HRESULT hr;
  try {
    if (startsWith("\x89PNG\r\n\x1a\n", 8)) hr = DecodePng(data, size, false, maxPixels, image);
    else if (startsWith("\xff\xd8\xff", 3)) hr = DecodeJpeg(data, size, false, maxPixels, image);
    else if (startsWith("BM", 2)) hr = DecodeBmp(data, size, false, maxPixels, image);
    else if (startsWith("DDS ", 4)) hr = DecodeDds(data, size, false, maxPixels, image);
    else hr = DecodeTga(data, size, false, maxPixels, image);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) *image = DecodedImage{};
  return hr;
}

}  // namespace winsim::d3dx9

extern "C" {

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
  if (HRESULT hr = winsim::Fault("D3DXGetImageInfoFromFileInMemory")) return hr;
  if (!data || size == 0) return D3DERR_INVALIDCALL;
  winsim::d3dx9::DecodedImage image;
  if (HRESULT hr = winsim::d3dx9::DecodeImage(static_cast<const uint8_t*>(data), size, true, &image)) return hr;
  if (info) *info = image.info;
  return D3D_OK;
}

}  // extern "C"
