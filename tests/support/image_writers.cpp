// Image fixture writers.
#include "support/image_writers.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

namespace imagewriter {
namespace {

// These split 0xAARRGGBB into its channels.
uint8_t A(uint32_t c) { return uint8_t(c >> 24); }
uint8_t R(uint32_t c) { return uint8_t(c >> 16); }
uint8_t G(uint32_t c) { return uint8_t(c >> 8); }
uint8_t B(uint32_t c) { return uint8_t(c); }

// libpng's write callback appends to the std::string given to png_set_write_fn. Flush does
// nothing, because the output is only in memory.
void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void Flush(png_structp) {}

}  // namespace

// Writes the lowest byte first.
void Put32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(char(value >> (8 * i)));
}
void Put16(std::string* out, uint16_t value) {
  out->push_back(char(value));
  out->push_back(char(value >> 8));
}

// The first character goes in the low byte, so "DXT1" packs to the little-endian value that DDS
// stores.
uint32_t FourCC(const char code[4]) {
  return uint32_t(uint8_t(code[0])) | (uint32_t(uint8_t(code[1])) << 8) | (uint32_t(uint8_t(code[2])) << 16) |
         (uint32_t(uint8_t(code[3])) << 24);
}

// At 8 bits, the palette holds each distinct colour with alpha forced opaque, in first-seen order,
// and a pixel's index is its position in that list.
std::string Bmp(const Pixels& image, int bits) {
  std::vector<uint32_t> palette;
  if (bits == 8) {
    for (uint32_t c : image.argb)
      if (std::find(palette.begin(), palette.end(), c | 0xff000000) == palette.end()) palette.push_back(c | 0xff000000);
  }
  // The stride rounds each row up to whole 4-byte words; width 3 at 24 bits gives (72 + 31) / 32 *
  // 4 = 12 bytes, 9 of pixels and 3 of padding.
  const uint32_t stride = ((image.width * bits + 31) / 32) * 4;
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry.
  const uint32_t offset = 14 + 40 + uint32_t(palette.size()) * 4;
  std::string out = "BM";
  Put32(&out, offset + stride * image.height);
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, 40);
  Put32(&out, image.width);
  Put32(&out, image.height);
  Put16(&out, 1);
  Put16(&out, uint16_t(bits));
  // Compression 0 (BI_RGB), the image size, 2835 pixels per metre on both axes, the number of
  // palette colours used and 0 important colours.
  for (uint32_t v : {0u, stride * image.height, 2835u, 2835u, uint32_t(palette.size()), 0u}) Put32(&out, v);
  // Writing 0x00RRGGBB little-endian gives each entry the B, G, R, 0 order that BMP expects.
  for (uint32_t c : palette) Put32(&out, c & 0x00ffffff);
  // A positive height means rows are stored bottom-up. `y-- > 0` runs from height - 1 down to 0
  // without unsigned wrap.
  for (uint32_t y = image.height; y-- > 0;) {
    std::string row;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.argb[y * image.width + x];
      if (bits == 8) {
        row.push_back(char(std::find(palette.begin(), palette.end(), c | 0xff000000) - palette.begin()));
      } else {
        row += {char(B(c)), char(G(c)), char(R(c))};
        if (bits == 32) row.push_back(char(A(c)));
      }
    }
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

std::string Tga(const Pixels& image, int bits, bool rle, bool topDown) {
  const bool grey = bits == 8;
  std::string out;
  // Image type 2 is true-colour and 3 is grey; adding 8 selects the RLE forms, 10 and 11.
  out += {char(0), char(0), char((grey ? 3 : 2) + (rle ? 8 : 0))};
  out.append(5, '\0');  // no colour map
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, uint16_t(image.width));
  Put16(&out, uint16_t(image.height));
  out.push_back(char(bits));
  // The descriptor holds 8 alpha bits at 32 bits per pixel, and bit 0x20 marks a top-left origin.
  out.push_back(char((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0)));
  auto pixel = [&](uint32_t c) {
    std::string p;
    if (grey) return std::string(1, char(R(c)));
    p += {char(B(c)), char(G(c)), char(R(c))};
    if (bits == 32) p.push_back(char(A(c)));
    return p;
  };
  // `order` flattens the pixels in the row order the file stores them, so RLE runs may cross row
  // ends.
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < image.height; ++i) {
    const uint32_t y = topDown ? i : image.height - 1 - i;
    for (uint32_t x = 0; x < image.width; ++x) order.push_back(image.argb[y * image.width + x]);
  }
  for (size_t i = 0; i < order.size();) {
    if (!rle) {
      out += pixel(order[i++]);
      continue;
    }
    size_t run = 1;
    while (i + run < order.size() && run < 128 && order[i + run] == order[i]) ++run;
    if (run > 1) {
      out.push_back(char(0x80 | (run - 1)));
      out += pixel(order[i]);
      i += run;
    } else {
      out.push_back(char(0));  // a raw packet of one
      out += pixel(order[i++]);
    }
  }
  return out;
}

// libpng reports errors by longjmp back to this setjmp, which frees both structs and returns an
// empty string.
std::string Png(const Pixels& image, bool alpha, bool grey) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, Flush);
  const int type = grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                        : (alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
  png_set_IHDR(png, info, image.width, image.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row;
  for (uint32_t y = 0; y < image.height; ++y) {
    row.clear();
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.argb[y * image.width + x];
      // A grey image takes its value from the red channel.
      if (grey) row.push_back(R(c));
      else row.insert(row.end(), {R(c), G(c), B(c)});
      if (alpha) row.push_back(A(c));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// jpeg_mem_dest has libjpeg allocate the output buffer and set `size` at finish. The bytes are
// copied into the string before the compressor and buffer are released. Alpha is dropped.
std::string Jpeg(const Pixels& image, int quality, bool grey) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row;
  // next_scanline advances with each written row, so it also serves as the source row index.
  while (info.next_scanline < info.image_height) {
    row.clear();
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.argb[info.next_scanline * image.width + x];
      if (grey) row.push_back(R(c));
      else row.insert(row.end(), {R(c), G(c), B(c)});
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

std::string WriteDds(const Dds& dds) {
  std::string out = "DDS ";
  // The bits are DDSD_CAPS, HEIGHT, WIDTH and PIXELFORMAT; 0x20000 marks a mipmap count and
  // 0x800000 a depth.
  uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
  if (dds.levels) flags |= 0x20000;
  if (dds.volume) flags |= 0x800000;
  Put32(&out, 124);
  Put32(&out, flags);
  Put32(&out, dds.height);
  Put32(&out, dds.width);
  Put32(&out, 0);  // pitch or linear size
  Put32(&out, dds.depth);
  Put32(&out, dds.levels);
  // 11 reserved 32-bit words.
  for (int i = 0; i < 11; ++i) Put32(&out, 0);
  // The pixel format block is 32 bytes. With a fourCC, only the flag 0x4 is set and the bit count
  // and masks are zeroed.
  Put32(&out, 32);
  Put32(&out, dds.fourCC ? 0x4 : dds.pixelFlags);
  Put32(&out, dds.fourCC);
  for (uint32_t v : {dds.bits, dds.r, dds.g, dds.b, dds.a}) Put32(&out, dds.fourCC ? 0 : v);
  uint32_t caps = 0x1000, caps2 = 0;
  // 0x1000 marks a texture, 0x8 complex and 0x400000 mipmap.
  if (dds.levels > 1) caps |= 0x400008;
  // For a cube map, caps2 0x200 marks it as a cube and 0xfc00 adds all six faces.
  if (dds.cube) caps |= 0x8, caps2 |= 0x200 | 0xfc00;
  if (dds.volume) caps |= 0x8, caps2 |= 0x200000;
  Put32(&out, caps);
  Put32(&out, caps2);
  // caps3, caps4 and one reserved word bring the header to 124 bytes after the magic.
  for (int i = 0; i < 3; ++i) Put32(&out, 0);
  return out + dds.data;
}

// The stream's state after the write tells whether the open and the write both succeeded.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace imagewriter
