// CAnimeGIF: the frame timeline from the GIF's delays and loop count, and the selected frame
// drawn by GDI+ into the locked texture with source-copy, so transparency reaches the texels.
#include "texture/CAnimeGIF.h"

#include "texture/FrameTexture.h"

#include <cstring>
#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// A property item of the image in a buffer aligned for PropertyItem; empty when it is missing
// or cannot be read.
std::vector<uint64_t> ReadProperty(GpImage* image, PROPID id) {
  UINT size = 0;
  if (GdipGetPropertyItemSize(image, id, &size) != Ok || size < sizeof(PropertyItem)) return {};
  std::vector<uint64_t> buffer((size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  if (GdipGetPropertyItem(image, id, size, reinterpret_cast<PropertyItem*>(buffer.data())) != Ok) return {};
  return buffer;
}

const PropertyItem* Item(const std::vector<uint64_t>& buffer) {
  return buffer.empty() ? nullptr : reinterpret_cast<const PropertyItem*>(buffer.data());
}

}  // namespace

CAnimeGIF::CAnimeGIF(const std::string& path, IDirect3DDevice9* device) : device(device) {
  const int length = MultiByteToWideChar(0, 0, path.c_str(), -1, nullptr, 0);
  std::vector<WCHAR> widePath(size_t(length > 0 ? length : 1), 0);
  if (length > 0) MultiByteToWideChar(0, 0, path.c_str(), -1, widePath.data(), length);
  GdipLoadImageFromFile(widePath.data(), &image);

  GUID dimension{};
  if (GdipImageGetFrameDimensionsList(image, &dimension, 1) != Ok) {
    errorText += "failed to open '" + path + "'\n";
    return;
  }
  UINT count = 0;
  frameCount = GdipImageGetFrameCount(image, &dimension, &count) == Ok ? count : 0;

  std::vector<uint32_t> delays;  // milliseconds
  if (frameCount > 1) {
    const std::vector<uint64_t> loop = ReadProperty(image, PropertyTagLoopCount);
    if (const PropertyItem* item = Item(loop); item && item->length >= 2) {
      uint16_t value = 0;
      std::memcpy(&value, item->value, 2);
      timeline.loopCount = value == 0xFFFF ? 0 : value;
    }
    const std::vector<uint64_t> frameDelays = ReadProperty(image, PropertyTagFrameDelay);
    if (const PropertyItem* item = Item(frameDelays)) {
      for (uint32_t i = 0; i < frameCount && 4 * (uint64_t(i) + 1) <= item->length; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(item->value) + 4 * size_t(i), 4);
        delays.push_back(value * 10);
      }
    }
  }
  if (frameCount <= 1) {
    errorText += "failed to open '" + path + "': source image must be animated\n";
    return;
  }

  // A frame without a delay, or with a delay of 0, lasts 1/30 second. The sums are 64-bit: a long
  // animation of long delays passes 2^32 milliseconds.
  uint64_t milliseconds = 0;
  uint64_t silent = 0;
  for (uint32_t i = 0; i < frameCount; ++i) {
    timeline.frameStarts.emplace(milliseconds / 1000.0 + silent / 30.0, i);
    if (i < delays.size() && delays[i] != 0) {
      milliseconds += delays[i];
    } else {
      ++silent;
    }
  }
  timeline.totalTime = milliseconds / 1000.0 + silent / 30.0;

  if (FAILED(MakeTexture())) errorText += "failed to load '" + path + "'\n";
}

CAnimeGIF::~CAnimeGIF() {
  texture.Reset();
  if (image) GdipDisposeImage(image);
}

HRESULT CAnimeGIF::MakeTexture() {
  width = 0;
  height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  return CreateFrameTexture(device.Get(), width, height, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, texture);
}

IDirect3DTexture9* CAnimeGIF::CurrentTexture() { return texture.Get(); }

void CAnimeGIF::Update(double time) {
  if (frameCount == 0) return;
  const AnimeTimeline::Position p = timeline.FindFrame(time, offset, speed);
  if (p == timeline.None()) return;
  if (p == timeline.currentFrame) {
    // The texture already shows it, unless the texture was made anew by a device reset.
    if (textureDrawn || !texture) return;
  } else {
    GdipImageSelectActiveFrame(image, &FrameDimensionTime, p->second);
    timeline.currentFrame = p;
  }
  if (!texture) return;  // lost, or not recreated after a reset
  DrawActiveFrame();
  textureDrawn = true;
}

void CAnimeGIF::DrawActiveFrame() {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;  // stays undrawn until the next frame
  GpBitmap* target = nullptr;
  if (GdipCreateBitmapFromScan0(INT(width), INT(height), locked.Pitch, PixelFormat32bppARGB,
                                static_cast<BYTE*>(locked.pBits), &target) == Ok) {
    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(target, &graphics) == Ok) {
      GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
      GdipDrawImageI(graphics, image, 0, 0);
      GdipFlush(graphics, FlushIntentionFlush);
      GdipDeleteGraphics(graphics);
    }
    GdipDisposeImage(target);
  }
  texture->UnlockRect(0);
}

void CAnimeGIF::OnDeviceLost() { texture.Reset(); }

HRESULT CAnimeGIF::OnDeviceReset() {
  texture.Reset();
  textureDrawn = false;
  return MakeTexture();
}
