// Writers of small image files for texture-loading fixtures: BMP, TGA and DDS by hand, PNG
// through libpng and JPEG through libjpeg. Each returns the file's bytes, which a test may cut
// or damage before it writes them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagewriter {

struct Pixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;  // width * height, rows top to bottom, 0xAARRGGBB
};

// Bits 24 or 32 (BI_RGB, bottom-up rows), or 8 with a palette of the image's distinct colours.
std::string Bmp(const Pixels& image, int bits);
// Bits 24 or 32 (alpha bits 8), true-colour; `rle` packs runs; rows stored bottom-up unless
// `topDown`. Bits 8 makes a grey image of the red channel.
std::string Tga(const Pixels& image, int bits, bool rle = false, bool topDown = false);
// RGBA (`alpha`) or RGB, 8 bits per channel; `grey` writes the red channel as a grey image.
std::string Png(const Pixels& image, bool alpha, bool grey = false);
std::string Jpeg(const Pixels& image, int quality = 100, bool grey = false);

struct Dds {
  uint32_t width = 0, height = 0, depth = 0;
  uint32_t levels = 0;  // 0: no mipmap count in the header
  uint32_t fourCC = 0;  // a code such as "DXT1" read little-endian, or a D3DFORMAT number
  uint32_t pixelFlags = 0x41;  // DDPF_RGB | DDPF_ALPHAPIXELS unless fourCC is set
  uint32_t bits = 32, r = 0x00ff0000, g = 0x0000ff00, b = 0x000000ff, a = 0xff000000;
  bool cube = false;
  bool volume = false;
  std::string data;  // every surface in file order
};
std::string WriteDds(const Dds& dds);
uint32_t FourCC(const char code[4]);

// Little-endian appenders for building DDS data.
void Put32(std::string* out, uint32_t value);
void Put16(std::string* out, uint16_t value);

// Writes `bytes` to `path` (a host path); false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);

}  // namespace imagewriter
