// The GIF writer of the test fixtures (see gif_writer.h).
#include "support/gif_writer.h"

namespace gifwriter {
namespace {

// GIF stores its 16-bit fields low byte first.
void Put16(std::string& out, uint16_t value) {
  out += char(value & 0xFF);
  out += char(value >> 8);
}

// LZW codes packed least significant bit first, then cut into sub-blocks.
class CodeWriter {
 public:
  // Every code is 9 bits wide and is placed above the pending bits; whole bytes then leave least
  // significant first. The first clear code, 256, emits one 0x00 byte and leaves 1 bit pending.
  void Put(uint32_t code) {
    buffer_ |= code << bits_;
    bits_ += 9;
    while (bits_ >= 8) {
      bytes_ += char(buffer_ & 0xFF);
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  // Pads the last partial byte with zero bits, cuts the bytes into sub-blocks of at most 255, each
  // preceded by its length, and ends with a zero-length block.
  std::string Finish() {
    if (bits_ > 0) bytes_ += char(buffer_ & 0xFF);
    std::string blocks;
    for (size_t i = 0; i < bytes_.size(); i += 255) {
      const std::string piece = bytes_.substr(i, 255);
      blocks += char(piece.size());
      blocks += piece;
    }
    blocks += '\0';
    return blocks;
  }

 private:
  uint32_t buffer_ = 0;
  int bits_ = 0;
  std::string bytes_;
};

// Each pixel goes out as a literal code and never as a string code. The leading byte 8 is the
// minimum code size, which makes 256 the clear code and 257 the end code.
std::string ImageData(const std::vector<uint8_t>& pixels) {
  const uint32_t kClear = 256;
  const uint32_t kEnd = 257;
  CodeWriter writer;
  writer.Put(kClear);
  int sinceClear = 0;
  for (uint8_t pixel : pixels) {
    // The decoder's table grows by one code per code; a clear keeps codes at 9 bits.
    if (sinceClear == 250) {
      writer.Put(kClear);
      sinceClear = 0;
    }
    writer.Put(pixel);
    ++sinceClear;
  }
  writer.Put(kEnd);
  return std::string(1, char(8)) + writer.Finish();
}

// The four GIF interlace passes take every 8th row from 0, every 8th from 4, every 4th from 2,
// then every 2nd from 1; a height of 5 gives rows 0, 4, 2, 1, 3. `indices` must hold width *
// height entries.
std::vector<uint8_t> InterlacedRows(const Frame& frame) {
  std::vector<uint8_t> rows;
  static const int kStart[] = {0, 4, 2, 1};
  static const int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < frame.height; y += kStep[pass])
      rows.insert(rows.end(), frame.indices.begin() + y * frame.width,
                  frame.indices.begin() + (y + 1) * frame.width);
  return rows;
}

}  // namespace

// The delay is in hundredths of a second. The frame keeps the default control block, with no
// transparency and disposal 0.
Frame SolidFrame(uint16_t width, uint16_t height, uint8_t index, uint16_t delay) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.indices.assign(size_t(width) * height, index);
  frame.delay = delay;
  return frame;
}

std::string Write(const Gif& gif) {
  std::string out = "GIF89a";
  Put16(out, gif.width);
  Put16(out, gif.height);
  // 0xF7 sets the global-table flag, colour resolution 7 and a size field of 7, which means
  // 2^(7+1) = 256 entries.
  out += char(0xF7);  // global table of 256 entries
  out += '\0';        // background index
  out += '\0';        // aspect
  // The palette is padded to 256 entries with black; entries beyond 256 are not written.
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t rgb = i < gif.palette.size() ? gif.palette[i] : 0;
    out += char((rgb >> 16) & 0xFF);
    out += char((rgb >> 8) & 0xFF);
    out += char(rgb & 0xFF);
  }
  // The NETSCAPE2.0 application block holds a 3-byte sub-block: id 1, then the loop count
  // little-endian, where 0 conventionally means loop forever.
  if (gif.loopCount) {
    out += "\x21\xFF\x0BNETSCAPE2.0";
    out += "\x03\x01";
    Put16(out, *gif.loopCount);
    out += '\0';
  }
  for (const Frame& frame : gif.frames) {
    if (frame.control) {
      out += "\x21\xF9\x04";
      // Disposal goes in bits 2 to 4 and the transparency flag in bit 0; without transparency, the
      // index byte is 0.
      out += char(((frame.disposal & 7) << 2) | (frame.transparent >= 0 ? 1 : 0));
      Put16(out, frame.delay);
      out += char(frame.transparent >= 0 ? frame.transparent : 0);
      out += '\0';
    }
    out += ',';
    Put16(out, frame.left);
    Put16(out, frame.top);
    Put16(out, frame.width);
    Put16(out, frame.height);
    // 0x40 is the interlace flag; no local colour table is ever written.
    out += char(frame.interlaced ? 0x40 : 0x00);
    out += ImageData(frame.interlaced ? InterlacedRows(frame) : frame.indices);
  }
  // With `trailer` false, the ';' terminator is left off.
  if (gif.trailer) out += ';';
  return out;
}

}  // namespace gifwriter
