// The animated texture of an APNG file: the chunks are walked once, each frame is rebuilt as a
// still PNG in memory, decoded by GDI+ and composited by its dispose and blend operations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/api.h"
#include "texture/AnimeTimeline.h"
#include "texture/CAnimeTex.h"

class CAnimePNG : public CAnimeTex {
 public:
  // One chunk as it stands in the file: data is `length` bytes followed by the stored CRC.
  struct ChunkRecord {
    uint32_t length = 0;
    char type[4] = {};
    std::vector<uint8_t> data;
  };

  struct FrameControl {
    int64_t position = 0;  // just after the fcTL chunk: where the frame's data chunks begin
    uint32_t sequence_number = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x_offset = 0;
    uint32_t y_offset = 0;
    uint16_t delay_num = 0;
    uint16_t delay_den = 0;
    uint8_t dispose_op = 0;
    uint8_t blend_op = 0;
  };

  // Frames of all frames together (4 bytes a pixel) at most this size are rendered in advance.
  static constexpr uint64_t kPreRenderLimit = 10485760;

  // `path` is the full path in the system code page. Failures are in errorText.
  CAnimePNG(const std::string& path, IDirect3DDevice9* device);
  ~CAnimePNG() override;
  CAnimePNG(const CAnimePNG&) = delete;
  CAnimePNG& operator=(const CAnimePNG&) = delete;

  IDirect3DTexture9* CurrentTexture() override;
  void Update(double time) override;
  void OnDeviceLost() override;
  HRESULT OnDeviceReset() override;

  const AnimeTimeline& Timeline() const { return timeline; }
  uint32_t NumFrames() const { return numFrames; }
  bool PreRendered() const { return preRendered; }

 private:
  bool Construct(const std::string& path);
  bool ReadChunk(bool skipImageData, ChunkRecord& chunk);
  void WriteChunk(const char* type, const uint8_t* data, uint32_t length);
  bool RenderFrame(IDirect3DTexture9* target, uint32_t index);
  HRESULT CreateDynamicTexture();
  void ShowOnDemand(uint32_t index);

  ComPtr<IDirect3DDevice9> device;
  uint32_t numFrames = 0;
  FILE* file = nullptr;
  int64_t fileSize = 0;
  ComPtr<IStream> memoryStream;
  Gdiplus::GpBitmap* canvas = nullptr;
  UINT width = 0;  // of the canvas
  UINT height = 0;
  std::vector<ChunkRecord> headerChunks;
  std::vector<FrameControl> frameControls;
  std::vector<ComPtr<IDirect3DTexture9>> frameTextures;
  ComPtr<IDirect3DTexture9> dynamicTexture;
  bool preRendered = false;
  // On demand: the last frame composited onto the canvas, -1 before the first; whether the
  // dynamic texture shows the current frame (false for a new one after a device reset).
  int64_t canvasFrame = -1;
  bool dynamicDrawn = false;
  AnimeTimeline timeline;
};
