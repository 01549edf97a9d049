// Graphics on 32-bit ARGB images: clearing, drawing images and filling rectangles, with
// source-over or source-copy compositing; and the solid brushes they fill with.
#include <new>

#include "gdiplus/objects.h"

namespace Gdiplus::DllExports {
using namespace winsim::gdiplus;

// Indexed images (GIF files) cannot be drawn on, as in GDI+.
extern "C" GpStatus WINGDIPAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  if (!graphics) return InvalidParameter;
  *graphics = nullptr;
  Image* target = FindImage(image);
  if (!target) return InvalidParameter;
  // 8bpp indexed images, which are loaded GIFs, get no graphics object; callers see OutOfMemory.
  if (target->format != PixelFormat32bppARGB) return OutOfMemory;
  // An injected status is returned before anything is allocated or counted.
  if (Status status = InjectedStatus("GdipGetImageGraphicsContext")) return status;
  auto* object = new (std::nothrow) winsim::gdiplus::Graphics;
  if (!object) return OutOfMemory;
  object->target = target;
  // While this count is above zero, GdipDisposeImage and GdipImageSelectActiveFrame return
  // ObjectBusy for the image.
  ++target->graphicsCount;
  Register(object);
  *graphics = object;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics) {
  winsim::gdiplus::Graphics* object = FindGraphics(graphics);
  if (!object) return InvalidParameter;
  // Lowering the count here lets the image be disposed or have its frame selected again once no
  // graphics object remains.
  --object->target->graphicsCount;
  Forget(object);
  delete object;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipSetCompositingMode(GpGraphics* graphics, CompositingMode compositingMode) {
  winsim::gdiplus::Graphics* object = FindGraphics(graphics);
  if (!object) return InvalidParameter;
  // Only these two modes are accepted. Any other value is InvalidParameter and leaves the current
  // mode unchanged.
  if (compositingMode != CompositingModeSourceOver && compositingMode != CompositingModeSourceCopy)
    return InvalidParameter;
  object->mode = compositingMode;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* compositingMode) {
  winsim::gdiplus::Graphics* object = FindGraphics(graphics);
  if (!object || !compositingMode) return InvalidParameter;
  *compositingMode = object->mode;
  return Ok;
}

// Every pixel becomes `color`, whatever the compositing mode.
extern "C" GpStatus WINGDIPAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
  winsim::gdiplus::Graphics* object = FindGraphics(graphics);
  if (!object) return InvalidParameter;
  if (Status status = InjectedStatus("GdipGraphicsClear")) return status;
  PixelBuffer& pixels = object->target->pixels;
  // Uses SourceCopy, so the colour's alpha is stored as given even in source-over mode.
  FillPixels(pixels, 0, 0, pixels.width, pixels.height, color, CompositingModeSourceCopy);
  return Ok;
}

// The image is drawn at its size in pixels (resolutions are not taken into account).
extern "C" GpStatus WINGDIPAPI GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
  winsim::gdiplus::Graphics* object = FindGraphics(graphics);
  Image* source = FindImage(image);
  if (!object || !source) return InvalidParameter;
  if (Status status = InjectedStatus("GdipDrawImageI")) return status;
  // Drawing an image onto itself is refused, so the source and target pixels passed to DrawPixels
  // never overlap.
  if (source == object->target) return ObjectBusy;
  // x and y may be negative or past the edges; DrawPixels clips, and an image entirely outside
  // draws nothing yet returns Ok.
  DrawPixels(source->pixels, object->target->pixels, x, y, object->mode);
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width,
                                                  INT height) {
  winsim::gdiplus::Graphics* object = FindGraphics(graphics);
  SolidBrush* fill = FindBrush(brush);
  if (!object || !fill) return InvalidParameter;
  if (Status status = InjectedStatus("GdipFillRectangleI")) return status;
  // A zero or negative width or height draws nothing but still returns Ok.
  FillPixels(object->target->pixels, x, y, width, height, fill->color, object->mode);
  return Ok;
}

// Drawing is done when each call returns; there is nothing to flush.
extern "C" GpStatus WINGDIPAPI GdipFlush(GpGraphics* graphics, GpFlushIntention /*intention*/) {
  return FindGraphics(graphics) ? Ok : InvalidParameter;
}

extern "C" GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  if (!brush) return InvalidParameter;
  *brush = nullptr;
  if (Status status = InjectedStatus("GdipCreateSolidFill")) return status;
  auto* object = new (std::nothrow) SolidBrush;
  if (!object) return OutOfMemory;
  // The colour is stored as given, and fills read it with the graphics object's current mode.
  object->color = color;
  Register(object);
  *brush = object;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush) {
  SolidBrush* object = FindBrush(brush);
  if (!object) return InvalidParameter;
  Forget(object);
  delete object;
  return Ok;
}

}  // namespace Gdiplus::DllExports
