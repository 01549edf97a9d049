// Fuzz target: APNG files through CAnimePNG, from the chunk walk to frames built, decoded and
// composited, in both memory modes, with device loss and reset.
#include "anime_fuzz_host.h"
#include "texture/CAnimePNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice9* device = animefuzz::Device();
  const size_t liveBefore = winsim::LiveObjects().size();
  const std::string path = animefuzz::WriteInput(".png", data, size);
  {
    CAnimePNG png(path, device);
    if (png.errorText.empty()) {
      for (double time : animefuzz::kTimes) {
        png.Update(time);
        png.CurrentTexture();
      }
      png.OnDeviceLost();
      png.Update(0.2);
      png.OnDeviceReset();
      png.Update(0.3);
      png.CurrentTexture();
    }
  }
  animefuzz::CheckNothingLeft(liveBefore);
  return 0;
}
