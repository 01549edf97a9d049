// The animated texture of a GIF file: GDI+ decodes the frames, and the frame a time selects is
// drawn straight into a dynamic texture.
#pragma once

#include <string>

#include "platform/ComPtr.h"
#include "platform/api.h"
#include "texture/AnimeTimeline.h"
#include "texture/CAnimeTex.h"

class CAnimeGIF : public CAnimeTex {
 public:
  // `path` is the full path in the system code page. Failures are in errorText.
  CAnimeGIF(const std::string& path, IDirect3DDevice9* device);
  ~CAnimeGIF() override;
  CAnimeGIF(const CAnimeGIF&) = delete;
  CAnimeGIF& operator=(const CAnimeGIF&) = delete;

  IDirect3DTexture9* CurrentTexture() override;
  void Update(double time) override;
  void OnDeviceLost() override;
  HRESULT OnDeviceReset() override;

  const AnimeTimeline& Timeline() const { return timeline; }
  uint32_t FrameCount() const { return frameCount; }

 private:
  HRESULT MakeTexture();
  void DrawActiveFrame();

  ComPtr<IDirect3DDevice9> device;
  Gdiplus::GpImage* image = nullptr;
  uint32_t frameCount = 0;
  UINT width = 0;
  UINT height = 0;
  ComPtr<IDirect3DTexture9> texture;
  // False while a new texture (after a device reset) has not been drawn yet.
  bool textureDrawn = false;
  AnimeTimeline timeline;
};
