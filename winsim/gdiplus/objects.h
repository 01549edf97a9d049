// The objects behind GDI+'s opaque pointers (images, graphics, brushes) and the registry that
// tells live objects from anything else a caller hands in. Shared by the files of gdiplus/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "winsim/gdiplus.h"

namespace winsim::gdiplus {

using Gdiplus::Status;

// Decoded images larger than this many pixels (frames and canvas together) are refused as GDI+
// refuses what does not fit in memory: OutOfMemory.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;

// 32-bit ARGB pixels (0xAARRGGBB; blue, green, red, alpha in memory), rows `stride` bytes apart,
// either on memory of their own or on the caller's (bitmaps from scan0).
struct PixelBuffer {
  uint32_t width = 0;
  uint32_t height = 0;
  size_t stride = 0;
  uint8_t* bits = nullptr;
  std::vector<uint32_t> owned;

  // Allocates zeroed (transparent black) pixels; false when there is no memory for them.
  bool Allocate(uint32_t w, uint32_t h);
  uint32_t* Row(uint32_t y) { return reinterpret_cast<uint32_t*>(bits + y * stride); }
  const uint32_t* Row(uint32_t y) const { return reinterpret_cast<const uint32_t*>(bits + y * stride); }
};

struct GifAnimation;  // gif_decoder.h

struct Property {
  WORD type = 0;
  std::vector<uint8_t> bytes;
};

// Every image: bitmaps, decoded PNG files (one page) and GIF files (frames in time).
struct Image : public Gdiplus::GpBitmap {
  Image();
  ~Image();

  PixelBuffer pixels;  // the active frame
  Gdiplus::PixelFormat format = PixelFormat32bppARGB;
  GUID dimension{};
  uint32_t frameCount = 1;
  std::unique_ptr<GifAnimation> gif;  // null unless the image is a GIF
  std::map<PROPID, Property> properties;
  int graphicsCount = 0;  // live graphics drawing on this image
};

struct Graphics : public Gdiplus::GpGraphics {
  Image* target = nullptr;
  Gdiplus::CompositingMode mode = Gdiplus::CompositingModeSourceOver;
};

struct SolidBrush : public Gdiplus::GpSolidFill {
  Gdiplus::ARGB color = 0;
};

// ---- registry (objects.cpp): every object lives from Register until Forget -----------------
void Register(Image* image);
void Register(Graphics* graphics);
void Register(SolidBrush* brush);
void Forget(Image* image);
void Forget(Graphics* graphics);
void Forget(SolidBrush* brush);
// The live object behind a pointer, or null for anything that is not one.
Image* FindImage(Gdiplus::GpImage* image);
Graphics* FindGraphics(Gdiplus::GpGraphics* graphics);
SolidBrush* FindBrush(Gdiplus::GpBrush* brush);

// The status of a call that the control surface made fail (winsim::InjectFault with the
// function's name), or Ok.
Status InjectedStatus(const char* function);

// ---- pixels (compositing.cpp) ---------------------------------------------------------------
// Draws `source` with its top-left corner at (x, y) of `target`, clipped to the target.
void DrawPixels(const PixelBuffer& source, PixelBuffer& target, int64_t x, int64_t y, Gdiplus::CompositingMode mode);
// Fills a rectangle of `target` (clipped) with one colour.
void FillPixels(PixelBuffer& target, int64_t x, int64_t y, int64_t width, int64_t height, Gdiplus::ARGB color,
                Gdiplus::CompositingMode mode);
// One colour drawn over another, as non-premultiplied ARGB.
uint32_t BlendOver(uint32_t source, uint32_t target);

// ---- decoding (png_decoder.cpp, gif_decoder.cpp, image_loading.cpp) ------------------------
Status DecodePng(const uint8_t* data, size_t size, PixelBuffer& pixels);
// A new registered image for GIF or PNG data, or the status of the failure.
Status LoadImageFromBytes(const std::vector<uint8_t>& data, Gdiplus::GpImage** image);

}  // namespace winsim::gdiplus
