// What an image answers: its size and format, its frame dimensions, frames and property items,
// the choice of its active frame, and its disposal.
#include <cstring>

#include "gdiplus/gif_decoder.h"
#include "gdiplus/objects.h"

namespace Gdiplus {
// These GUIDs are the values Image::dimension holds: Time for GIF images and Page for the rest.
// The frame calls compare the caller's GUID with them for equality.
const GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const GUID FrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};
}  // namespace Gdiplus

namespace Gdiplus::DllExports {
using namespace winsim::gdiplus;

extern "C" GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image) {
  Image* object = FindImage(image);
  if (!object) return InvalidParameter;
  if (object->graphicsCount > 0) return ObjectBusy;  // a graphics object still draws on it
  Forget(object);
  delete object;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipGetImageWidth(GpImage* image, UINT* width) {
  Image* object = FindImage(image);
  if (!object || !width) return InvalidParameter;
  // For a GIF this is the logical screen's size.
  if (Status status = InjectedStatus("GdipGetImageWidth")) return status;
  *width = object->pixels.width;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipGetImageHeight(GpImage* image, UINT* height) {
  Image* object = FindImage(image);
  if (!object || !height) return InvalidParameter;
  if (Status status = InjectedStatus("GdipGetImageHeight")) return status;
  *height = object->pixels.height;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
  Image* object = FindImage(image);
  if (!object || !format) return InvalidParameter;
  *format = object->format;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count) {
  Image* object = FindImage(image);
  if (!object || !count) return InvalidParameter;
  *count = 1;
  return Ok;
}

// `count` must be the number of dimensions the image has.
extern "C" GpStatus WINGDIPAPI GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensionIDs, UINT count) {
  Image* object = FindImage(image);
  // count must be 1, matching GdipImageGetFrameDimensionsCount.
  if (!object || !dimensionIDs || count != 1) return InvalidParameter;
  if (Status status = InjectedStatus("GdipImageGetFrameDimensionsList")) return status;
  dimensionIDs[0] = object->dimension;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipImageGetFrameCount(GpImage* image, GDIPCONST GUID* dimensionID, UINT* count) {
  Image* object = FindImage(image);
  // Only the image's own dimension is accepted; asking a PNG about FrameDimensionTime is
  // InvalidParameter.
  if (!object || !dimensionID || !count || *dimensionID != object->dimension) return InvalidParameter;
  if (Status status = InjectedStatus("GdipImageGetFrameCount")) return status;
  *count = object->frameCount;
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipImageSelectActiveFrame(GpImage* image, GDIPCONST GUID* dimensionID,
                                                          UINT frameIndex) {
  Image* object = FindImage(image);
  if (!object || !dimensionID || *dimensionID != object->dimension || frameIndex >= object->frameCount)
    return InvalidParameter;
  // Selecting a frame recomposes the pixels in place, so it is refused while a graphics object
  // draws on them.
  if (object->graphicsCount > 0) return ObjectBusy;
  if (Status status = InjectedStatus("GdipImageSelectActiveFrame")) return status;
  // Non-GIF images have nothing to recompose, so a valid index just returns Ok.
  if (object->gif) ComposeGifFrame(*object->gif, frameIndex, object->pixels);
  return Ok;
}

extern "C" GpStatus WINGDIPAPI GdipGetPropertyItemSize(GpImage* image, PROPID propId, UINT* size) {
  Image* object = FindImage(image);
  if (!object || !size) return InvalidParameter;
  if (Status status = InjectedStatus("GdipGetPropertyItemSize")) return status;
  const auto it = object->properties.find(propId);
  if (it == object->properties.end()) return PropertyNotFound;
  *size = UINT(sizeof(PropertyItem) + it->second.bytes.size());
  return Ok;
}

// The value follows the item in the caller's buffer, which must be exactly the size asked for.
extern "C" GpStatus WINGDIPAPI GdipGetPropertyItem(GpImage* image, PROPID propId, UINT propSize,
                                                   PropertyItem* buffer) {
  Image* object = FindImage(image);
  if (!object || !buffer) return InvalidParameter;
  if (Status status = InjectedStatus("GdipGetPropertyItem")) return status;
  const auto it = object->properties.find(propId);
  if (it == object->properties.end()) return PropertyNotFound;
  const std::vector<uint8_t>& bytes = it->second.bytes;
  // propSize must equal what GdipGetPropertyItemSize reported.
  if (propSize != sizeof(PropertyItem) + bytes.size()) return InvalidParameter;
  buffer->id = propId;
  buffer->length = ULONG(bytes.size());
  buffer->type = it->second.type;
  // value points into the caller's buffer right after the header, so the item stays valid only as
  // long as that buffer does.
  buffer->value = reinterpret_cast<uint8_t*>(buffer) + sizeof(PropertyItem);
  if (!bytes.empty()) std::memcpy(buffer->value, bytes.data(), bytes.size());
  return Ok;
}

}  // namespace Gdiplus::DllExports
