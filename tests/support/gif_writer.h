// A tiny GIF writer for test fixtures: a 256-colour global table, frames with optional control
// blocks (delay, disposal, transparency), interlacing and the looping block. The image data is
// LZW with a clear code often enough that every code stays 9 bits wide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gifwriter {

struct Frame {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> indices;  // width * height, rows top to bottom
  bool control = true;           // write a graphic control block before the image
  uint16_t delay = 0;            // hundredths of a second
  uint8_t disposal = 0;
  int transparent = -1;          // the transparent index, or -1
  bool interlaced = false;
};

struct Gif {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint32_t> palette;       // 0xRRGGBB; padded to 256 entries with black
  std::optional<uint16_t> loopCount;   // writes a NETSCAPE2.0 block
  std::vector<Frame> frames;
  bool trailer = true;
};

// A frame of one colour index.
Frame SolidFrame(uint16_t width, uint16_t height, uint8_t index, uint16_t delay = 0);

// The file's bytes.
std::string Write(const Gif& gif);

}  // namespace gifwriter
