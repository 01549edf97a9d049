// GIF files as GDI+ delivers them: the logical screen as the image, one frame per image block with
// its delay, and each frame composited over the ones before it by their disposal methods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdiplus/objects.h"

namespace winsim::gdiplus {

struct GifFrame {
  int64_t left = 0;
  int64_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> indices;   // width * height colour indices, rows top to bottom
  std::vector<uint32_t> palette;  // the local or global colour table as opaque ARGB
  int transparent = -1;           // the transparent index, or -1
  int disposal = 0;               // 2: back to transparent, 3: back to the previous state
  uint32_t delay = 0;             // hundredths of a second; 0 without a control block
};

struct GifAnimation {
  uint32_t width = 0;  // the logical screen
  uint32_t height = 0;
  std::vector<GifFrame> frames;
  bool hasLoopCount = false;  // a NETSCAPE2.0 block was found
  uint16_t loopCount = 0;

  // Composition state: the frame the canvas shows (-1: none yet) and, while that frame's
  // disposal restores the previous state, the canvas from before it was drawn.
  int64_t composed = -1;
  std::vector<uint32_t> saved;
};

// Decodes every complete frame of `data`. A file cut short or damaged inside a frame keeps the
// frames before it; a file without any complete frame, or with an empty screen, is OutOfMemory.
Status DecodeGif(const uint8_t* data, size_t size, GifAnimation& gif);

// Makes `canvas` (screen-sized) show frame `index`, composing on from the frame it shows when
// that is earlier, else from the start. Allocates nothing.
void ComposeGifFrame(GifAnimation& gif, uint32_t index, PixelBuffer& canvas);

}  // namespace winsim::gdiplus
