// The PNG and APNG writer of the test fixtures (see apng_writer.h).
#include "support/apng_writer.h"

#include <algorithm>

namespace apngwriter {
namespace {

// The CRC-32 that PNG uses, worked out bit by bit with no table: it starts from all ones, shifts
// each byte through the reflected polynomial 0xEDB88320 and inverts the result. Write runs it over
// a chunk's type and data.
uint32_t Crc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// The zlib Adler-32 checksum. `a` is 1 plus the sum of the bytes and `b` is the sum of every `a`,
// both taken modulo 65521, with `b` in the high half. For the bytes {1, 2}, a goes 2 then 4 and b
// goes 2 then 6, giving 0x00060004.
uint32_t Adler32(const std::string& bytes) {
  uint32_t a = 1, b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Writes the high byte first, as fcTL's 16-bit delay fields need.
std::string BigEndian16(uint16_t value) { return {char(value >> 8), char(value & 0xFF)}; }

}  // namespace

// Writes the most significant byte first, as PNG stores lengths, CRCs and numeric fields;
// 0x01020304 becomes 01 02 03 04.
std::string BigEndian32(uint32_t value) {
  return {char(value >> 24), char((value >> 16) & 0xFF), char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// Widens to size_t before multiplying so the pixel count cannot wrap in 32 bits. Delay, dispose
// and blend keep the Frame defaults.
Frame SolidFrame(uint32_t width, uint32_t height, uint32_t argb, uint32_t x, uint32_t y) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.x = x;
  frame.y = y;
  frame.argb.assign(size_t(width) * height, argb);
  return frame;
}

// The 13 bytes of IHDR data are width, height and bit depth, then colour type 6 (RGBA),
// compression 0, filter 0 and interlace 0. The explicit length keeps the embedded zero bytes.
std::string Ihdr(uint32_t width, uint32_t height, int bitDepth) {
  return BigEndian32(width) + BigEndian32(height) + char(bitDepth) + std::string("\x06\x00\x00\x00", 4);
}

std::string Gama(uint32_t gamma) { return BigEndian32(gamma); }

// Counts the frames and the plays; under APNG, 0 plays means the animation loops forever.
std::string Actl(uint32_t frames, uint32_t plays) { return BigEndian32(frames) + BigEndian32(plays); }

// The 26 bytes of fcTL data are the sequence number, size and offset as 32-bit values, the delay
// numerator and denominator as 16-bit values, then one byte each for dispose and blend.
std::string Fctl(uint32_t sequence, const Frame& frame) {
  return BigEndian32(sequence) + BigEndian32(frame.width) + BigEndian32(frame.height) + BigEndian32(frame.x) +
         BigEndian32(frame.y) + BigEndian16(frame.delayNum) + BigEndian16(frame.delayDen) + char(frame.dispose) +
         char(frame.blend);
}

namespace {

// The zlib stream of filtered rows. Deflate's stored blocks: no compression, so no zlib is needed.
std::string ZlibStored(const std::string& raw) {
  // The zlib header selects deflate with a 32K window, and 0x7801 is a multiple of 31 (31 * 991),
  // so the header check passes.
  std::string stream = "\x78\x01";
  size_t offset = 0;
  // A do-while, so that empty input still gets one final stored block of length 0. Each block is a
  // header byte carrying the final bit, LEN in little-endian order, NLEN as its complement, then
  // up to 65535 raw bytes.
  do {
    // For example, 70000 bytes become a block of 65535 and then a last block of 4465.
    const size_t length = std::min<size_t>(raw.size() - offset, 65535);
    const bool last = offset + length == raw.size();
    stream += char(last ? 1 : 0);
    stream += char(length & 0xFF);
    stream += char(length >> 8);
    stream += char(~length & 0xFF);
    stream += char((~length >> 8) & 0xFF);
    stream += raw.substr(offset, length);
    offset += length;
  } while (offset < raw.size());
  // zlib ends with the Adler-32 of the uncompressed data, stored big-endian.
  return stream + BigEndian32(Adler32(raw));
}

}  // namespace

// Each row starts with filter byte 0. The shifts 16, 8, 0 and 24 reorder 0xAARRGGBB into R, G, B,
// A. Pixels beyond the end of `argb` read as 0, which is transparent black.
std::string ImageData(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb, int bitDepth) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    for (uint32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * width + x;
      const uint32_t p = i < argb.size() ? argb[i] : 0;
      for (int shift : {16, 8, 0, 24}) {
        const char sample = char((p >> shift) & 0xFF);
        raw += sample;
        // At 16 bits, 0x80 is written as 0x80 0x80.
        if (bitDepth == 16) raw += sample;  // v * 257: the same byte twice
      }
    }
  }
  return ZlibStored(raw);
}

// Bit depth 8 and colour type 3, followed by compression, filter and interlace 0.
std::string IhdrIndexed(uint32_t width, uint32_t height) {
  return BigEndian32(width) + BigEndian32(height) + std::string("\x08\x03\x00\x00\x00", 5);
}

// Each row holds its filter byte and then one index per pixel; indices beyond the vector are
// written as 0.
std::string IndexedImageData(uint32_t width, uint32_t height, const std::vector<uint8_t>& indices) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < width; ++x) {
      const size_t i = size_t(y) * width + x;
      raw += char(i < indices.size() ? indices[i] : 0);
    }
  }
  return ZlibStored(raw);
}

// fcTL and fdAT share one sequence counter that starts at 0. When the first frame is the IDAT, the
// order is fcTL 0, IDAT, fcTL 1, fdAT 2. With a separate default image it is IDAT, fcTL 0, fdAT 1,
// fcTL 2, fdAT 3.
std::vector<Chunk> Chunks(const Apng& apng) {
  std::vector<Chunk> chunks;
  chunks.push_back({"IHDR", Ihdr(apng.width, apng.height, apng.bitDepth)});
  // gAMA is added only when `gamma` is non-zero, and then directly after IHDR and before acTL.
  if (apng.gamma != 0) chunks.push_back({"gAMA", Gama(apng.gamma)});
  // The separate default image is not counted here, only the entries of `frames`.
  chunks.push_back({"acTL", Actl(uint32_t(apng.frames.size()), apng.plays)});
  uint32_t sequence = 0;
  if (!apng.defaultImageIsFirstFrame)
    chunks.push_back({"IDAT", ImageData(apng.width, apng.height, apng.defaultImage, apng.bitDepth)});
  // Every frame is encoded at the APNG's bit depth, with the frame's own size rather than the
  // canvas size.
  for (size_t i = 0; i < apng.frames.size(); ++i) {
    const Frame& frame = apng.frames[i];
    chunks.push_back({"fcTL", Fctl(sequence++, frame)});
    const std::string data = ImageData(frame.width, frame.height, frame.argb, apng.bitDepth);
    if (i == 0 && apng.defaultImageIsFirstFrame) {
      chunks.push_back({"IDAT", data});
    } else {
      chunks.push_back({"fdAT", BigEndian32(sequence++) + data});
    }
  }
  chunks.push_back({"IEND", ""});
  return chunks;
}

// An 8-bit RGBA image without acTL, so readers see a still PNG.
std::vector<Chunk> StillChunks(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  return {{"IHDR", Ihdr(width, height)}, {"IDAT", ImageData(width, height, argb)}, {"IEND", ""}};
}

std::string Write(const std::vector<Chunk>& chunks) {
  // The 8-byte PNG signature.
  std::string out("\x89PNG\r\n\x1a\n", 8);
  for (const Chunk& chunk : chunks) {
    out += BigEndian32(uint32_t(chunk.data.size()));
    const std::string typed = chunk.type + chunk.data;
    out += typed;
    // The CRC covers the type and the data but not the length. `badCrc` XORs in 0x5A5A5A5A, so the
    // stored value never matches.
    out += BigEndian32(Crc(typed) ^ (chunk.badCrc ? 0x5A5A5A5Au : 0u));
  }
  return out;
}

}  // namespace apngwriter
