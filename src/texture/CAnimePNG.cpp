// CAnimePNG: the chunk walk that finds the frames, the frame streams built from the kept chunks
// and each frame's image data, and their composition onto the canvas and into the textures.
#include "texture/CAnimePNG.h"

#include <array>
#include <cstring>
#include <new>

#include "texture/DelayAccumulator.h"
#include "texture/FrameTexture.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// PNG does not allow longer chunks; a longer one is taken as a file that cannot be read.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t ReadBigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void WriteBigEndian32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value >> 24);
  p[1] = uint8_t(value >> 16);
  p[2] = uint8_t(value >> 8);
  p[3] = uint8_t(value);
}

bool IsType(const char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The CRC-32 of PNG chunks, its table built once for the process.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t UpdateCrc(uint32_t crc, const uint8_t* data, size_t length) {
  const std::array<uint32_t, 256>& table = CrcTable();
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Shows the wait cursor for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

CAnimePNG::CAnimePNG(const std::string& path, IDirect3DDevice9* device) : device(device) {
  if (fopen_s(&file, path.c_str(), "rb") != 0 || file == nullptr) {
    file = nullptr;
    errorText += "failed to open '" + path + "'\n";
    return;
  }
  // The 64 KiB read buffer is set before the first read, when the C library allows it.
  setvbuf(file, nullptr, _IOFBF, 65536);
  WaitCursor waitCursor;
  if (!Construct(path) && errorText.empty()) {
    errorText += "failed to load '" + path + "'\n";
    numFrames = 0;
  }
}

// Everything after the file is open. False for a file that cannot be loaded; the other failures
// have written errorText themselves.
bool CAnimePNG::Construct(const std::string& path) {
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  fileSize = _ftelli64(file);
  if (fileSize < 0 || _fseeki64(file, 0, SEEK_SET) != 0) return false;

  uint8_t signature[8];
  if (fread(signature, 1, 8, file) != 8 || std::memcmp(signature, kSignature, 8) != 0) return false;

  // The walk: kept chunks, frame controls and the frame count, up to IEND.
  int64_t counter = -1;
  for (;;) {
    ChunkRecord chunk;
    if (!ReadChunk(true, chunk)) return false;
    if (IsType(chunk.type, "IHDR")) {
      if (chunk.length < 8) return false;
      width = ReadBigEndian32(chunk.data.data());
      height = ReadBigEndian32(chunk.data.data() + 4);
      headerChunks.push_back(std::move(chunk));
    } else if (IsType(chunk.type, "acTL")) {
      if (chunk.length < 8) return false;
      numFrames = ReadBigEndian32(chunk.data.data());
      timeline.loopCount = ReadBigEndian32(chunk.data.data() + 4);
    } else if (IsType(chunk.type, "fcTL")) {
      if (chunk.length < 26) return false;
      ++counter;
      const uint8_t* d = chunk.data.data();
      FrameControl f;
      f.position = _ftelli64(file);
      f.sequence_number = ReadBigEndian32(d);
      f.width = ReadBigEndian32(d + 4);
      f.height = ReadBigEndian32(d + 8);
      f.x_offset = ReadBigEndian32(d + 12);
      f.y_offset = ReadBigEndian32(d + 16);
      f.delay_num = ReadBigEndian16(d + 20);
      f.delay_den = ReadBigEndian16(d + 22);
      f.dispose_op = d[24];
      f.blend_op = d[25];
      frameControls.push_back(f);
    } else if (IsType(chunk.type, "IEND")) {
      ++counter;
      break;
    } else if (!IsType(chunk.type, "IDAT") && !IsType(chunk.type, "fdAT")) {
      headerChunks.push_back(std::move(chunk));
    }
  }
  // Every frame stream starts with IHDR, rewritten to the frame's size.
  const bool headerFirst = !headerChunks.empty() && IsType(headerChunks[0].type, "IHDR") && headerChunks[0].length >= 8;
  if (int64_t(numFrames) != counter || numFrames != frameControls.size() || width == 0 || height == 0 || !headerFirst)
    return false;
  if (numFrames == 0) {
    errorText += "failed to open '" + path + "': source image must be animated\n";
    return false;
  }

  DelayAccumulator delays;
  for (uint32_t i = 0; i < numFrames; ++i) {
    timeline.frameStarts.emplace(delays.Value(), i);
    uint32_t num = frameControls[i].delay_num;
    uint32_t den = frameControls[i].delay_den;
    if (den == 0) den = 100;
    if (num == 0) num = 1, den = 30;
    delays.Add(num, den);
  }
  timeline.totalTime = delays.Value();

  if (HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, memoryStream.ReleaseAndGetAddressOf()); FAILED(hr)) {
    char code[16];
    snprintf(code, sizeof code, "%08X", unsigned(hr));
    errorText += "failed to open '" + path + "': internal error: " + code + "\n";
    return false;
  }

  GdipCreateBitmapFromScan0(INT(width), INT(height), 0, PixelFormat32bppARGB, nullptr, &canvas);
  UINT canvasWidth = 0;
  GdipGetImageWidth(canvas, &canvasWidth);
  if (canvasWidth == 0) return false;
  GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(canvas, &graphics) == Ok) {
    GdipGraphicsClear(graphics, 0);
    GdipDeleteGraphics(graphics);
  }

  uint64_t bytes = 0;
  preRendered = !__builtin_mul_overflow(uint64_t(numFrames) * width, uint64_t(height) * 4, &bytes) &&
                bytes <= kPreRenderLimit;
  if (preRendered) {
    for (uint32_t i = 0; i < numFrames; ++i) {
      ComPtr<IDirect3DTexture9> texture;
      if (FAILED(CreateFrameTexture(device.Get(), width, height, 0, D3DPOOL_MANAGED, texture)) ||
          !RenderFrame(texture.Get(), i))
        return false;
      frameTextures.push_back(std::move(texture));
    }
  } else if (FAILED(CreateDynamicTexture())) {
    return false;
  }
  return true;
}

CAnimePNG::~CAnimePNG() {
  headerChunks.clear();
  if (file) fclose(file);
  dynamicTexture.Reset();
  frameTextures.clear();
  if (canvas) GdipDisposeImage(canvas);
  memoryStream.Reset();
}

bool CAnimePNG::ReadChunk(bool skipImageData, ChunkRecord& chunk) {
  uint8_t header[8];
  if (fread(header, 1, 8, file) != 8) return false;
  chunk.length = ReadBigEndian32(header);
  std::memcpy(chunk.type, header + 4, 4);
  if (chunk.length > kMaxChunkLength) return false;
  if (skipImageData && (IsType(chunk.type, "IDAT") || IsType(chunk.type, "fdAT")))
    return _fseeki64(file, int64_t(chunk.length) + 4, SEEK_CUR) == 0;
  // A chunk that claims more than the file holds is cut short: nothing is allocated for it.
  const int64_t position = _ftelli64(file);
  if (position < 0 || int64_t(chunk.length) + 4 > fileSize - position) return false;
  try {
    chunk.data.resize(size_t(chunk.length) + 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (fread(chunk.data.data(), 1, chunk.data.size(), file) != chunk.data.size()) {
    chunk.data.clear();
    return false;
  }
  return true;
}

void CAnimePNG::WriteChunk(const char* type, const uint8_t* data, uint32_t length) {
  uint32_t crc = UpdateCrc(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(type), 4);
  if (length != 0) crc = UpdateCrc(crc, data, length);
  crc = ~crc;
  uint8_t header[8];
  WriteBigEndian32(header, length);
  std::memcpy(header + 4, type, 4);
  uint8_t trailer[4];
  WriteBigEndian32(trailer, crc);
  memoryStream->Write(header, 8, nullptr);
  if (length != 0) memoryStream->Write(data, length, nullptr);
  memoryStream->Write(trailer, 4, nullptr);
}

bool CAnimePNG::RenderFrame(IDirect3DTexture9* target, uint32_t index) {
  if (!memoryStream || !canvas || index >= frameControls.size()) return false;
  const FrameControl& f = frameControls[index];

  LARGE_INTEGER start{};
  ULARGE_INTEGER empty{};
  memoryStream->Seek(start, STREAM_SEEK_SET, nullptr);
  memoryStream->SetSize(empty);
  if (FAILED(memoryStream->Write(kSignature, 8, nullptr))) return false;
  WriteBigEndian32(headerChunks[0].data.data(), f.width);
  WriteBigEndian32(headerChunks[0].data.data() + 4, f.height);
  for (const ChunkRecord& chunk : headerChunks) WriteChunk(chunk.type, chunk.data.data(), chunk.length);

  if (_fseeki64(file, f.position, SEEK_SET) != 0) return false;
  for (;;) {
    ChunkRecord chunk;
    if (!ReadChunk(false, chunk)) return false;
    if (IsType(chunk.type, "IDAT")) {
      WriteChunk("IDAT", chunk.data.data(), chunk.length);
    } else if (IsType(chunk.type, "fdAT") && chunk.length >= 4) {
      WriteChunk("IDAT", chunk.data.data() + 4, chunk.length - 4);  // without its sequence number
    }
    if (IsType(chunk.type, "IEND") || IsType(chunk.type, "fcTL")) break;
  }
  WriteChunk("IEND", nullptr, 0);
  memoryStream->Seek(start, STREAM_SEEK_SET, nullptr);

  GpImage* frame = nullptr;
  GdipLoadImageFromStreamICM(memoryStream.Get(), &frame);
  UINT frameWidth = 0;
  GdipGetImageWidth(frame, &frameWidth);
  if (frameWidth == 0) {
    if (frame) GdipDisposeImage(frame);
    return false;
  }

  const INT x = INT(f.x_offset);
  const INT y = INT(f.y_offset);
  const CompositingMode frameMode = f.blend_op == 1 ? CompositingModeSourceOver : CompositingModeSourceCopy;
  GpGraphics* canvasGraphics = nullptr;
  GdipGetImageGraphicsContext(canvas, &canvasGraphics);
  if (index == 0) GdipGraphicsClear(canvasGraphics, 0);
  if (f.dispose_op == 0 || f.dispose_op == 1) {
    GdipSetCompositingMode(canvasGraphics, frameMode);
    GdipDrawImageI(canvasGraphics, frame, x, y);
  }

  D3DLOCKED_RECT locked{};
  if (target && SUCCEEDED(target->LockRect(0, &locked, nullptr, 0))) {
    GpBitmap* wrapper = nullptr;
    if (GdipCreateBitmapFromScan0(INT(width), INT(height), locked.Pitch, PixelFormat32bppARGB,
                                  static_cast<BYTE*>(locked.pBits), &wrapper) == Ok) {
      GpGraphics* graphics = nullptr;
      if (GdipGetImageGraphicsContext(wrapper, &graphics) == Ok) {
        GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
        GdipDrawImageI(graphics, canvas, 0, 0);
        if (f.dispose_op == 2) {
          // Shown in the texture only: the canvas stays as the next frame must see it.
          GdipSetCompositingMode(graphics, frameMode);
          GdipDrawImageI(graphics, frame, x, y);
        }
        GdipFlush(graphics, FlushIntentionFlush);
        GdipDeleteGraphics(graphics);
      }
      GdipDisposeImage(wrapper);
    }
    target->UnlockRect(0);
  }

  if (f.dispose_op == 1) {
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(0, &brush) == Ok) {
      GdipSetCompositingMode(canvasGraphics, CompositingModeSourceCopy);
      GdipFillRectangleI(canvasGraphics, brush, x, y, INT(f.width), INT(f.height));
      GdipDeleteBrush(brush);
    }
  }
  if (canvasGraphics) GdipDeleteGraphics(canvasGraphics);
  GdipDisposeImage(frame);
  return true;
}

HRESULT CAnimePNG::CreateDynamicTexture() {
  return CreateFrameTexture(device.Get(), width, height, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, dynamicTexture);
}

IDirect3DTexture9* CAnimePNG::CurrentTexture() {
  if (numFrames == 0) return nullptr;
  if (!preRendered) return dynamicTexture.Get();
  if (!timeline.HasCurrent() || timeline.currentFrame->second >= frameTextures.size()) return nullptr;
  return frameTextures[timeline.currentFrame->second].Get();
}

void CAnimePNG::Update(double time) {
  if (numFrames == 0) return;
  const AnimeTimeline::Position p = timeline.FindFrame(time, offset, speed);
  if (p == timeline.None()) return;
  // The same frame is drawn again only into a texture made anew by a device reset, so that a
  // paused animation does not stay blank after one.
  if (p == timeline.currentFrame && (preRendered || !dynamicTexture || dynamicDrawn)) return;
  // A frame that fails to render is not shown, but it is the current frame all the same.
  if (!preRendered && dynamicTexture) {
    ShowOnDemand(p->second);
    dynamicDrawn = true;
  }
  timeline.currentFrame = p;
}

// The canvas must hold what every earlier frame left on it, as in pre-rendered mode: frames the
// time skipped over are composited too (without a texture), and a step backwards starts again
// from frame 0, which clears the canvas.
void CAnimePNG::ShowOnDemand(uint32_t index) {
  uint32_t next = canvasFrame < 0 || int64_t(index) <= canvasFrame ? 0 : uint32_t(canvasFrame + 1);
  for (; next < index; ++next) {
    RenderFrame(nullptr, next);
    canvasFrame = next;
  }
  RenderFrame(dynamicTexture.Get(), index);
  canvasFrame = index;
}

void CAnimePNG::OnDeviceLost() { dynamicTexture.Reset(); }

HRESULT CAnimePNG::OnDeviceReset() {
  dynamicTexture.Reset();
  dynamicDrawn = false;
  return CreateDynamicTexture();
}
