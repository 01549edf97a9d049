// A tiny PNG and APNG writer for test fixtures: RGBA images (8 or 16 bits a sample) stored
// uncompressed in their zlib stream, chunks as a list a test can reorder, damage or cut before it
// is written out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace apngwriter {

struct Chunk {
  std::string type;  // four letters
  std::string data;
  bool badCrc = false;  // write a CRC that does not match
};

struct Frame {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint16_t delayNum = 1;
  uint16_t delayDen = 10;
  uint8_t dispose = 0;
  uint8_t blend = 0;
  std::vector<uint32_t> argb;  // width * height pixels, 0xAARRGGBB
};

struct Apng {
  uint32_t width = 0;  // the canvas
  uint32_t height = 0;
  uint32_t plays = 0;
  std::vector<Frame> frames;
  // True: the default image (IDAT) is the first frame. False: `defaultImage` (canvas-sized)
  // stands before the first fcTL and is not part of the animation.
  bool defaultImageIsFirstFrame = true;
  std::vector<uint32_t> defaultImage;
  int bitDepth = 8;     // 16: every 8-bit value v is stored as v * 257
  uint32_t gamma = 0;   // a gAMA chunk with this value (gamma x 100000) after IHDR; 0: none
};

// A frame of one colour.
Frame SolidFrame(uint32_t width, uint32_t height, uint32_t argb, uint32_t x = 0, uint32_t y = 0);

std::string BigEndian32(uint32_t value);
// The data of the chunks.
std::string Ihdr(uint32_t width, uint32_t height, int bitDepth = 8);  // RGBA
std::string Actl(uint32_t frames, uint32_t plays);
std::string Fctl(uint32_t sequence, const Frame& frame);
std::string Gama(uint32_t gamma);
// The zlib stream of an RGBA image, for IDAT or (after a sequence number) fdAT; at 16 bits each
// 8-bit value v of `argb` becomes v * 257.
std::string ImageData(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, int bitDepth = 8);

// The same for an 8-bit palette image (colour type 3): one index a pixel.
std::string IhdrIndexed(uint32_t width, uint32_t height);
std::string IndexedImageData(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices);

// IHDR, acTL, then per frame fcTL and IDAT or fdAT, and IEND.
std::vector<Chunk> Chunks(const Apng& apng);
// A still PNG of one image.
std::vector<Chunk> StillChunks(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// The file's bytes: the signature and the chunks, each with its length and CRC.
std::string Write(const std::vector<Chunk>& chunks);

}  // namespace apngwriter
