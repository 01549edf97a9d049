// Fuzz target: GIF files through CAnimeGIF (GDI+'s decoding, frame composition and property
// items), and the same bytes as a frame stream of CAnimePNG's GDI+ decoder.
#include "anime_fuzz_host.h"
#include "texture/CAnimeGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice9* device = animefuzz::Device();
  const size_t liveBefore = winsim::LiveObjects().size();
  const std::string path = animefuzz::WriteInput(".gif", data, size);
  {
    CAnimeGIF gif(path, device);
    if (gif.errorText.empty()) {
      for (double time : animefuzz::kTimes) {
        gif.Update(time);
        gif.CurrentTexture();
      }
      gif.OnDeviceLost();
      gif.Update(0.2);
      gif.OnDeviceReset();
      gif.Update(0.2);
    }
  }
  // Whatever the bytes are, decoded from a stream as CAnimePNG decodes its frames.
  IStream* stream = nullptr;
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
    stream->Write(data, ULONG(size), nullptr);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    Gdiplus::GpImage* image = nullptr;
    if (Gdiplus::DllExports::GdipLoadImageFromStreamICM(stream, &image) == Gdiplus::Ok)
      Gdiplus::DllExports::GdipDisposeImage(image);
    stream->Release();
  }
  animefuzz::CheckNothingLeft(liveBefore);
  return 0;
}
