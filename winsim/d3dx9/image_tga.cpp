// TGA files: colour-mapped, true-colour and grey images, plain or run-length encoded, in either
// row order. TGA has no signature, so the header is checked closely: anything else is not a TGA.
#include <algorithm>
#include <vector>

#include "d3dx9/image_bytes.h"
#include "d3dx9/image_data.h"

namespace winsim::d3dx9 {
namespace {

// One stored pixel or colour-map entry of `bits` bits as RGBA.
void Unpack(const uint8_t* p, int bits, bool grey, bool alpha, float* out) {
  // A grey entry keeps luminance in its first byte and, at 16 bits, alpha in its second.
  if (grey) {
    out[0] = out[1] = out[2] = p[0] / 255.0f;
    out[3] = bits == 16 ? p[1] / 255.0f : 1.0f;
    return;
  }
  switch (bits) {
    case 15:
    case 16: {
      const uint32_t w = Read16(p);
      // Red, green and blue take 5 bits each from bit 14 down, so 0x7c00 gives red 31/31 = 1 with
      // green and blue 0. Bit 15 becomes alpha only at 16 bits when alpha is asked for; otherwise
      // the pixel is opaque.
      out[0] = ((w >> 10) & 31) / 31.0f;
      out[1] = ((w >> 5) & 31) / 31.0f;
      out[2] = (w & 31) / 31.0f;
      out[3] = bits == 16 && alpha ? float(w >> 15) : 1.0f;
      return;
    }
    default:
      // 24- and 32-bit entries are stored blue, green, red, then alpha.
      out[0] = p[2] / 255.0f;
      out[1] = p[1] / 255.0f;
      out[2] = p[0] / 255.0f;
      out[3] = bits == 32 && alpha ? p[3] / 255.0f : 1.0f;
  }
}

}  // namespace

HRESULT DecodeTga(const uint8_t* data, size_t size, bool headerOnly, uint64_t maxPixels, DecodedImage* image) {
  if (!Inside(size, 0, 18)) return D3DXERR_INVALIDDATA;
  const uint8_t idLength = data[0], mapType = data[1], type = data[2];
  const uint32_t mapFirst = Read16(data + 3), mapLength = Read16(data + 5);
  const int mapBits = data[7];
  const UINT width = Read16(data + 12), height = Read16(data + 14);
  const int bits = data[16];
  const uint8_t descriptor = data[17];
  // The low four descriptor bits count alpha bits, and any nonzero count makes stored alpha be
  // used.
  const int alphaBits = descriptor & 15;
  // Types 9 to 11 are the run-length forms of 1 to 3, so base is 1 for colour-mapped, 2 for true
  // colour and 3 for grey.
  const bool rle = type >= 9;
  const int base = rle ? type - 8 : type;
  const bool mapped = base == 1, grey = base == 3;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return D3DXERR_INVALIDDATA;
  // A colour-mapped image needs a map and 8-bit indices. A map on other types is accepted, and its
  // bytes are skipped before the pixels.
  if (mapType > 1 || (mapped && (mapType != 1 || bits != 8 || mapLength == 0))) return D3DXERR_INVALIDDATA;
  if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return D3DXERR_INVALIDDATA;
  if (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return D3DXERR_INVALIDDATA;
  if (grey && bits != 8 && bits != 16) return D3DXERR_INVALIDDATA;
  // The top two descriptor bits must be clear.
  if (width == 0 || height == 0 || (descriptor & 0xc0)) return D3DXERR_INVALIDDATA;
  if (uint64_t(width) * height > maxPixels) return E_OUTOFMEMORY;

  // This is only the reported format; the pixels are always decoded to RGBA floats.
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  if (mapped) format = D3DFMT_P8;
  else if (grey) format = bits == 16 ? D3DFMT_A8L8 : D3DFMT_L8;
  else if (bits <= 16) format = bits == 16 && alphaBits ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
  else if (bits == 24) format = D3DFMT_R8G8B8;
  else if (!alphaBits) format = D3DFMT_X8R8G8B8;
  PixelBox& box = StartPlainImage(image, width, height, format, D3DXIFF_TGA);

  // Entry size rounds up to whole bytes, so 256 entries of 15 bits span 512 bytes after the
  // 18-byte header and the ID field.
  const uint64_t mapBytes = mapType ? uint64_t(mapLength) * ((mapBits + 7) / 8) : 0;
  if (!Inside(size, 18 + uint64_t(idLength), mapBytes)) return D3DXERR_INVALIDDATA;
  size_t at = 18 + idLength + size_t(mapBytes);
  const size_t pixelBytes = size_t((bits + 7) / 8);
  // Uncompressed data must hold every pixel before decoding starts. Run-length data is checked
  // packet by packet instead.
  if (!rle && !Inside(size, at, uint64_t(width) * height * pixelBytes)) return D3DXERR_INVALIDDATA;
  if (headerOnly) return D3D_OK;

  // Sized by mapLength even when mapType is 0, but filled only when a map is present.
  std::vector<float> map(size_t(mapLength) * 4, 0.0f);
  for (uint32_t i = 0; i < (mapType ? mapLength : 0); ++i)
    Unpack(data + 18 + idLength + i * size_t((mapBits + 7) / 8), mapBits, false, alphaBits > 0 || mapBits == 32,
           &map[i * 4]);

  box.Resize(width, height, 1);
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  const uint64_t total = uint64_t(width) * height;
  uint64_t done = 0;
  auto put = [&](const uint8_t* p) {
    const UINT x = UINT(done % width), y = UINT(done / width);
    // Rows run bottom-up unless bit 0x20 is set. In a 4-wide, 3-high bottom-up image, done = 5 (x
    // 1, y 1) lands on row 1 from the top.
    float* out = box.At(rightToLeft ? width - 1 - x : x, topDown ? y : height - 1 - y);
    if (mapped) {
      const uint32_t index = p[0];
      // Indices count from mapFirst, so with mapFirst 16, index 20 takes map entry 4.
      if (index >= mapFirst && index - mapFirst < mapLength) std::copy_n(&map[(index - mapFirst) * 4], 4, out);
      else out[3] = 1.0f;  // outside the map: black
    } else {
      Unpack(p, bits, grey, alphaBits > 0, out);
    }
    ++done;
  };
  while (done < total) {
    if (!rle) {
      put(data + at);
      at += pixelBytes;
      continue;
    }
    if (!Inside(size, at, 1)) return D3DXERR_INVALIDDATA;
    const uint8_t packet = data[at++];
    // The low seven bits hold the count minus one, so packet 0x85 repeats one pixel 6 times. The
    // count is capped at the pixels still missing, so a run past the last pixel writes nothing
    // outside the box.
    const uint64_t count = std::min<uint64_t>((packet & 0x7f) + 1, total - done);
    // A set top bit repeats one stored pixel count times; otherwise count raw pixels follow the
    // packet byte.
    if (packet & 0x80) {
      if (!Inside(size, at, pixelBytes)) return D3DXERR_INVALIDDATA;
      for (uint64_t i = 0; i < count; ++i) put(data + at);
      at += pixelBytes;
    } else {
      if (!Inside(size, at, count * pixelBytes)) return D3DXERR_INVALIDDATA;
      for (uint64_t i = 0; i < count; ++i, at += pixelBytes) put(data + at);
    }
  }
  // Bytes after the last pixel are ignored.
  return D3D_OK;
}

}  // namespace winsim::d3dx9
