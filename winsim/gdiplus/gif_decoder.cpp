// GIF decoding with giflib, record by record, so that every frame's size is checked against the
// memory limit before its pixels are read, and frame composition by disposal method.
#include "gdiplus/gif_decoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace winsim::gdiplus {
namespace {

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// This is giflib's read callback. It copies at most what remains of the buffer and returns the
// count, which is 0 once the data is used up.
int ReadMemory(GifFileType* file, GifByteType* buffer, int length) {
  auto* input = static_cast<MemoryInput*>(file->UserData);
  if (length <= 0) return 0;
  const size_t count = std::min(size_t(length), input->size - input->position);
  std::memcpy(buffer, input->data + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

// This deleter lets the unique_ptr close the giflib handle on every return path of DecodeGif; the
// close error is ignored.
struct GifCloser {
  void operator()(GifFileType* file) const {
    int error = 0;
    DGifCloseFile(file, &error);
  }
};

// What a graphic control block says about the image that follows it.
struct Control {
  bool present = false;
  int disposal = 0;
  // -1 when the block's transparency flag is clear, otherwise an index from 0 to 255.
  int transparent = -1;
  uint32_t delay = 0;
};

// Reads one extension record; a control block goes to `control`, a looping block to `gif`.
bool ReadExtension(GifFileType* file, Control& control, GifAnimation& gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return false;
  bool looping = false;
  bool first = true;
  // The loop walks the sub-blocks until giflib hands back a null block. Every sub-block is
  // consumed, so the next record starts in the right place.
  while (block) {
    const unsigned length = block[0];
    // Byte 1 packs the transparency flag in bit 0 and the disposal in bits 2 to 4. The delay is
    // little-endian in bytes 2 and 3, so bytes 0x0A 0x00 give 10 hundredths.
    if (first && code == GRAPHICS_EXT_FUNC_CODE && length >= 4) {
      control.present = true;
      control.disposal = (block[1] >> 2) & 7;
      control.delay = block[2] | (block[3] << 8);
      control.transparent = (block[1] & 1) ? block[4] : -1;
    } else if (first && code == APPLICATION_EXT_FUNC_CODE && length == 11) {
      // Only the identifier sub-block decides whether the later sub-blocks are read as a loop
      // count.
      looping = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 || std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
    } else if (!first && looping && length >= 3 && block[1] == 1) {
      gif.hasLoopCount = true;
      gif.loopCount = uint16_t(block[2] | (block[3] << 8));
      looping = false;
    }
    first = false;
    if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The rows of an interlaced image in the order they are stored.
std::vector<uint32_t> RowOrder(uint32_t height, bool interlaced) {
  std::vector<uint32_t> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (uint32_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // Four passes with these starts and steps; for height 10 the stored order is 0, 8, 4, 2, 6, 1,
  // 3, 5, 7, 9.
  static const uint32_t kStart[] = {0, 4, 2, 1};
  static const uint32_t kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (uint32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// Reads the image record whose descriptor giflib has just read. False when its data is damaged or
// cut short (the frame is then dropped) or too large.
bool ReadImage(GifFileType* file, const Control& control, uint64_t& budget, GifAnimation& gif) {
  const GifImageDesc& desc = file->Image;
  GifFrame frame;
  frame.left = desc.Left;
  frame.top = desc.Top;
  frame.width = desc.Width > 0 ? uint32_t(desc.Width) : 0;
  frame.height = desc.Height > 0 ? uint32_t(desc.Height) : 0;
  const uint64_t pixels = uint64_t(frame.width) * frame.height;
  // budget holds the pixels still allowed across all frames. A frame that does not fit ends
  // decoding, and the earlier frames are kept.
  if (pixels > budget) return false;
  budget -= pixels;

  // A local colour table wins over the global one. With neither, palette stays empty and DrawFrame
  // paints those pixels opaque black.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : file->SColorMap;
  if (map && map->Colors && map->ColorCount > 0) {
    frame.palette.resize(size_t(map->ColorCount));
    for (int i = 0; i < map->ColorCount; ++i) {
      const GifColorType& c = map->Colors[i];
      frame.palette[size_t(i)] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
  }
  // The control block read before this image applies to it alone; DecodeGif resets it afterwards.
  frame.transparent = control.transparent;
  frame.disposal = control.disposal;
  frame.delay = control.delay;

  if (pixels == 0) {
    // Nothing to draw, but the image data still has to be read past.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(file, &codeSize, &block) == GIF_ERROR) return false;
    while (block)
      if (DGifGetCodeNext(file, &block) == GIF_ERROR) return false;
  } else {
    // Each row lands at its display position whatever the stored order, so indices always ends up
    // top to bottom.
    frame.indices.resize(size_t(pixels));
    for (uint32_t y : RowOrder(frame.height, desc.Interlace)) {
      if (DGifGetLine(file, frame.indices.data() + size_t(y) * frame.width, int(frame.width)) == GIF_ERROR)
        return false;
    }
  }
  gif.frames.push_back(std::move(frame));
  return true;
}

// Clips to the canvas. Pixels with the transparent index leave the canvas as it is, and indices
// past the palette become opaque black.
void DrawFrame(const GifFrame& frame, PixelBuffer& canvas) {
  const int64_t left = std::max<int64_t>(frame.left, 0);
  const int64_t top = std::max<int64_t>(frame.top, 0);
  const int64_t right = std::min<int64_t>(frame.left + frame.width, canvas.width);
  const int64_t bottom = std::min<int64_t>(frame.top + frame.height, canvas.height);
  for (int64_t y = top; y < bottom; ++y) {
    const uint8_t* from = frame.indices.data() + size_t(y - frame.top) * frame.width;
    uint32_t* to = canvas.Row(uint32_t(y));
    for (int64_t x = left; x < right; ++x) {
      const uint8_t index = from[x - frame.left];
      if (index == frame.transparent) continue;
      to[x] = index < frame.palette.size() ? frame.palette[index] : 0xFF000000u;
    }
  }
}

// Disposal 2 turns the frame's rectangle into transparent black (0), clipped like any fill.
void ClearRect(const GifFrame& frame, PixelBuffer& canvas) {
  FillPixels(canvas, frame.left, frame.top, frame.width, frame.height, 0, Gdiplus::CompositingModeSourceCopy);
}

// Copies whole screen rows, so the vector must hold width * height pixels, as DecodeGif sizes
// saved.
void CopyCanvas(const PixelBuffer& canvas, std::vector<uint32_t>& to) {
  for (uint32_t y = 0; y < canvas.height; ++y)
    std::copy(canvas.Row(y), canvas.Row(y) + canvas.width, to.begin() + size_t(y) * canvas.width);
}

void RestoreCanvas(const std::vector<uint32_t>& from, PixelBuffer& canvas) {
  for (uint32_t y = 0; y < canvas.height; ++y)
    std::copy(from.begin() + size_t(y) * canvas.width, from.begin() + size_t(y + 1) * canvas.width, canvas.Row(y));
}

}  // namespace

Status DecodeGif(const uint8_t* data, size_t size, GifAnimation& gif) {
  MemoryInput input{data, size, 0};
  int error = 0;
  // input outlives the handle, because the handle is closed when file goes out of scope first.
  std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&input, ReadMemory, &error));
  if (!file) return Gdiplus::OutOfMemory;
  // A zero or negative screen size fails the whole file.
  if (file->SWidth <= 0 || file->SHeight <= 0) return Gdiplus::OutOfMemory;
  gif.width = uint32_t(file->SWidth);
  gif.height = uint32_t(file->SHeight);
  const uint64_t screen = uint64_t(gif.width) * gif.height;
  // The check uses twice the screen because the canvas and the saved copy both count; a 1000 x
  // 1000 screen takes 2,000,000 of the limit.
  if (screen * 2 > kMaxImagePixels) return Gdiplus::OutOfMemory;
  // The canvas and the copy kept for "restore to previous" come out of the same budget.
  uint64_t budget = kMaxImagePixels - screen * 2;

  try {
    Control control;
    bool done = false;
    while (!done) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      // A read error ends the loop; frames already decoded are kept.
      if (DGifGetRecordType(file.get(), &type) == GIF_ERROR) break;
      switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
          // Any failure in the descriptor or the image data stops reading, and earlier frames
          // stay.
          if (DGifGetImageDesc(file.get()) == GIF_ERROR || !ReadImage(file.get(), control, budget, gif)) done = true;
          control = Control{};
          break;
        case EXTENSION_RECORD_TYPE:
          if (!ReadExtension(file.get(), control, gif)) done = true;
          break;
        default:  // the trailer, or something that is not a record
          done = true;
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    return Gdiplus::OutOfMemory;
  }
  // Zero complete frames makes the whole file fail.
  if (gif.frames.empty()) return Gdiplus::OutOfMemory;
  for (const GifFrame& frame : gif.frames) {
    // saved is allocated once here, screen-sized, and only when some frame restores to previous;
    // ComposeGifFrame then copies into it without allocating.
    if (frame.disposal == 3) {
      gif.saved.assign(size_t(screen), 0u);
      break;
    }
  }
  return Gdiplus::Ok;
}

void ComposeGifFrame(GifAnimation& gif, uint32_t index, PixelBuffer& canvas) {
  // An index out of range or a canvas that is not screen-sized leaves everything unchanged.
  if (index >= gif.frames.size() || canvas.width != gif.width || canvas.height != gif.height) return;
  if (gif.composed == int64_t(index)) return;
  // Disposal effects cannot be undone, so going backwards clears the canvas to transparent and
  // replays from frame 0. Showing 5 and asking for 2 redraws 0, 1 and 2; showing 2 and asking for
  // 5 continues with 3, 4 and 5.
  if (gif.composed < 0 || gif.composed > int64_t(index)) {
    FillPixels(canvas, 0, 0, canvas.width, canvas.height, 0, Gdiplus::CompositingModeSourceCopy);
    gif.composed = -1;
  }
  while (gif.composed < int64_t(index)) {
    // The disposal of the frame being left is applied before the next frame is drawn over it.
    if (gif.composed >= 0) {
      const GifFrame& shown = gif.frames[size_t(gif.composed)];
      if (shown.disposal == 2) ClearRect(shown, canvas);
      if (shown.disposal == 3) RestoreCanvas(gif.saved, canvas);
    }
    const GifFrame& next = gif.frames[size_t(gif.composed + 1)];
    // The canvas is saved just before a disposal-3 frame is drawn, so restoring after it brings
    // back the state before it.
    if (next.disposal == 3) CopyCanvas(canvas, gif.saved);
    DrawFrame(next, canvas);
    ++gif.composed;
  }
}

}  // namespace winsim::gdiplus
