// Images from files and streams: the data is read whole, recognised by its signature (GIF or PNG)
// and decoded at once; GDI+ keeps nothing of the file or stream afterwards.
#include <cstring>
#include <new>

#include "com/host_file.h"
#include "gdiplus/gif_decoder.h"
#include "gdiplus/objects.h"
#include "winsim/control.h"
#include "winsim/windows.h"

namespace winsim::gdiplus {
namespace {

// Streams longer than this are not read: GDI+ could not hold their image anyway.
constexpr uint64_t kMaxStreamBytes = uint64_t(1) << 30;

// Data shorter than the signature never matches, so empty input falls through to OutOfMemory in
// LoadImageFromBytes.
bool StartsWith(const std::vector<uint8_t>& data, const char* signature, size_t length) {
  return data.size() >= length && std::memcmp(data.data(), signature, length) == 0;
}

Status LoadGif(const std::vector<uint8_t>& data, std::unique_ptr<Image>& image) {
  auto gif = std::make_unique<GifAnimation>();
  if (Status status = DecodeGif(data.data(), data.size(), *gif); status != Gdiplus::Ok) return status;
  // The image's pixels are the logical screen, not any single frame's rectangle.
  if (!image->pixels.Allocate(gif->width, gif->height)) return Gdiplus::OutOfMemory;
  // The indexed format is what makes GdipGetImageGraphicsContext refuse GIF images.
  image->format = PixelFormat8bppIndexed;
  image->dimension = Gdiplus::FrameDimensionTime;
  image->frameCount = uint32_t(gif->frames.size());

  // One 4-byte delay per frame, in hundredths of a second and host byte order; three frames give
  // 12 bytes.
  Property delays{PropertyTagTypeLong, {}};
  for (const GifFrame& frame : gif->frames) {
    const uint32_t value = frame.delay;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    delays.bytes.insert(delays.bytes.end(), bytes, bytes + 4);
  }
  image->properties[PropertyTagFrameDelay] = std::move(delays);
  // The loop count is stored only when the file had a looping block, as a 2-byte value.
  if (gif->hasLoopCount) {
    const uint16_t value = gif->loopCount;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    image->properties[PropertyTagLoopCount] = Property{PropertyTagTypeShort, {bytes, bytes + 2}};
  }
  // Frame 0 is composed now, so the image shows it before any frame is selected; the canvas was
  // just sized to the screen, so this call is not skipped.
  ComposeGifFrame(*gif, 0, image->pixels);
  image->gif = std::move(gif);
  return Gdiplus::Ok;
}

}  // namespace

Status LoadImageFromBytes(const std::vector<uint8_t>& data, Gdiplus::GpImage** result) {
  try {
    auto image = std::make_unique<Image>();
    // Page is the default dimension; LoadGif changes it to Time.
    image->dimension = Gdiplus::FrameDimensionPage;
    // Data with no known signature keeps this status.
    Status status = Gdiplus::OutOfMemory;
    if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6)) {
      status = LoadGif(data, image);
    } else if (StartsWith(data, "\x89PNG\r\n\x1a\n", 8)) {
      status = DecodePng(data.data(), data.size(), image->pixels);
    }
    if (status != Gdiplus::Ok) return status;
    // On success the image is registered and released from the unique_ptr. On any failure or
    // bad_alloc it is freed and *result is left as the caller set it.
    Register(image.get());
    *result = image.release();
    return Gdiplus::Ok;
  } catch (const std::bad_alloc&) {
    return Gdiplus::OutOfMemory;
  }
}

}  // namespace winsim::gdiplus

namespace Gdiplus::DllExports {
using namespace winsim::gdiplus;

extern "C" GpStatus WINGDIPAPI GdipLoadImageFromFile(GDIPCONST WCHAR* filename, GpImage** image) {
  if (!filename || !image) return InvalidParameter;
  *image = nullptr;
  if (Status status = InjectedStatus("GdipLoadImageFromFile")) return status;
  // With -1 the count includes the terminating null, so a five-character name gives 6; the resize
  // below drops the null.
  const int length = WideCharToMultiByte(CP_ACP, 0, filename, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return InvalidParameter;
  std::string ansi(size_t(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, filename, -1, ansi.data(), length, nullptr, nullptr);
  ansi.resize(size_t(length) - 1);
  std::vector<uint8_t> data;
  // Files over kMaxStreamBytes come back as TooLarge and are reported as OutOfMemory.
  switch (winsim::ReadHostFile(winsim::ToHostPath(ansi), data, kMaxStreamBytes)) {
    case winsim::HostFileRead::Ok: return LoadImageFromBytes(data, image);
    case winsim::HostFileRead::Missing: return FileNotFound;
    case winsim::HostFileRead::TooLarge: return OutOfMemory;
    default: return Win32Error;  // a folder or device, or a failed read
  }
}

namespace {

// Reads the stream from its position to its end.
GpStatus LoadFromStream(const char* function, IStream* stream, GpImage** image) {
  if (!stream || !image) return InvalidParameter;
  *image = nullptr;
  if (Status status = InjectedStatus(function)) return status;
  try {
    std::vector<uint8_t> data;
    // Reads in 64 KiB chunks on the stack; data grows by whatever each Read returns.
    uint8_t chunk[65536];
    for (;;) {
      ULONG read = 0;
      const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
      if (FAILED(hr)) return Win32Error;
      // A count larger than the buffer is rejected before it is used to copy.
      if (read > sizeof chunk) return InvalidParameter;
      data.insert(data.end(), chunk, chunk + read);
      // The limit is checked after each chunk, so data holds at most the limit plus one chunk
      // before the load fails.
      if (data.size() > kMaxStreamBytes) return OutOfMemory;
      // A short read, including 0, ends the stream. A stream that is an exact multiple of 64 KiB
      // ends with one extra Read that returns 0.
      if (read < sizeof chunk) break;
    }
    return LoadImageFromBytes(data, image);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
}

}  // namespace

extern "C" GpStatus WINGDIPAPI GdipLoadImageFromStream(IStream* stream, GpImage** image) {
  return LoadFromStream("GdipLoadImageFromStream", stream, image);
}

// Colour management here is the gamma conversion every PNG gets; there is nothing more to apply.
extern "C" GpStatus WINGDIPAPI GdipLoadImageFromStreamICM(IStream* stream, GpImage** image) {
  return LoadFromStream("GdipLoadImageFromStreamICM", stream, image);
}

}  // namespace Gdiplus::DllExports
