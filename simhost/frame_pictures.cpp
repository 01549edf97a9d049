// Reading the back buffer and the effects' targets into PNG files.
#include "simhost/frame_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <winsim/control.h>
#include <winsim/live_effects.h>

namespace simhost {
namespace {

// Zero, negatives and NaN all fail the > test and give 0; 1 and above give 255. Otherwise the
// value is rounded: 0.5 gives 127.5, which lround makes 128.
uint8_t ToByte(float value) {
  if (!(value > 0)) return 0;  // NaN too
  return value >= 1 ? 255 : uint8_t(std::lround(value * 255.0f));
}

// A file name's stem without folders (either slash) and extension.
std::string Stem(const std::string& file) {
  // Either slash ends the folder part. A leading dot is kept as part of the name: ".fx" stays
  // ".fx", while "a/b.c.fx" gives "b.c".
  const std::size_t slash = file.find_last_of("\\/");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Characters a file name cannot hold become '_'.
std::string FileNamePart(const std::string& utf8) {
  std::string out;
  // Control characters and the characters Windows forbids in file names become '_'. Bytes of 0x80
  // and above are kept, so multi-byte UTF-8 passes through intact.
  for (char c : utf8) out += (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) ? '_' : c;
  return out;
}

// Zero-padded to 4 digits, so frame 7 gives "frame-0007". Larger numbers simply grow longer and
// still fit in 32 chars.
std::string FramePrefix(int frame) {
  char text[32];
  std::snprintf(text, sizeof text, "frame-%04d", frame);
  return text;
}

}  // namespace

// Because the loop runs while at <= size, empty text or a trailing comma yields an empty item,
// which matches neither pattern: both "" and "1," are rejected. Frames from items before a bad one
// stay in `frames`.
bool ParseFrameList(const std::string& text, std::set<int>& frames, std::string& error) {
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    int first = 0, last = 0, used = 0;
    // %n records how many characters were consumed, so trailing text fails: "5-8x" consumes 3 of
    // its 4 chars. "5" scans only one number, so the range test fails and the single-number test
    // takes it. "-3" ends up as the single -3, which fails first < 1.
    const bool range = std::sscanf(item.c_str(), "%d-%d%n", &first, &last, &used) == 2 && used == int(item.size());
    const bool single = !range && std::sscanf(item.c_str(), "%d%n", &first, &used) == 1 && used == int(item.size());
    if (single) last = first;
    // One item may span at most 100001 frames, which limits how many set insertions a single item
    // causes.
    if ((!range && !single) || first < 1 || last < first || last - first > 100000) {
      error = "bad frame list \"" + text + "\" (expected frame numbers from 1 like 1,3,5-8)";
      return false;
    }
    for (int f = first; f <= last; ++f) frames.insert(f);
    at = comma + 1;
  }
  return true;
}

bool SurfacePicture(IDirect3DSurface9* surface, Picture& picture) {
  D3DSURFACE_DESC desc{};
  winsim::SurfacePixels pixels;
  // On a null surface, a failed GetDesc or a failed read, false is returned and `picture` is left
  // unchanged.
  if (!surface || FAILED(surface->GetDesc(&desc)) || !winsim::ReadSurface(surface, &pixels)) return false;
  // Depth surfaces are recognised by their usage and keep one channel: the first float of each
  // texel.
  const bool depth = (desc.Usage & D3DUSAGE_DEPTHSTENCIL) != 0;
  picture.width = pixels.width;
  picture.height = pixels.height;
  picture.channels = depth ? 1 : 4;
  // The size is computed in size_t, so width * height * 4 is not limited to int.
  picture.pixels.resize(std::size_t(pixels.width) * pixels.height * std::size_t(picture.channels));
  for (std::size_t i = 0; i < std::size_t(pixels.width) * pixels.height; ++i) {
    if (depth) {
      picture.pixels[i] = ToByte(pixels.rgba[i * 4]);
    } else {
      for (int k = 0; k < 4; ++k) picture.pixels[i * 4 + std::size_t(k)] = ToByte(pixels.rgba[i * 4 + std::size_t(k)]);
    }
  }
  return true;
}

std::vector<std::string> FramePictures::Write(IDirect3DDevice9* device, int frame, std::vector<std::string>& errors) const {
  std::vector<std::string> written;
  // Errors from making the folder are ignored. If the folder cannot be made, the later PNG writes
  // fail and are reported through `errors`.
  std::error_code ignored;  // a folder that cannot be made shows as files that cannot be written
  std::filesystem::create_directories(options_.directory, ignored);
  const std::string prefix = options_.directory + "/" + FramePrefix(frame);
  auto write = [&](IDirect3DSurface9* surface, const std::string& path) {
    Picture picture;
    std::string error;
    // A surface that cannot be read is skipped silently: it appears in neither list.
    if (!SurfacePicture(surface, picture)) return;
    if (WritePng(path, picture, error)) written.push_back(path);
    else errors.push_back(error);
  };
  IDirect3DSurface9* backBuffer = nullptr;
  if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
    write(backBuffer, prefix + ".png");
    backBuffer->Release();
  }
  // The targets the plug-in's effects hold; a texture shared by clones of an effect is written once.
  std::vector<IDirect3DBaseTexture9*> seen;
  // Each listed effect is released at the end of its iteration, so this loop owns one reference
  // per entry.
  for (const winsim::LiveEffect& live : winsim::TakeLiveEffects()) {
    ID3DXEffect* effect = live.effect;
    D3DXEFFECT_DESC desc{};
    // Effects without a file name, or loaded from memory, are skipped: the loop condition fails at
    // once, but the effect is still released.
    const bool named = !live.file.empty() && live.file != "memory";
    for (UINT p = 0; named && SUCCEEDED(effect->GetDesc(&desc)) && p < desc.Parameters; ++p) {
      D3DXHANDLE handle = effect->GetParameter(nullptr, p);
      D3DXPARAMETER_DESC parameter{};
      if (!handle || FAILED(effect->GetParameterDesc(handle, &parameter)) || parameter.Class != D3DXPC_OBJECT ||
          (parameter.Type != D3DXPT_TEXTURE && parameter.Type != D3DXPT_TEXTURE2D))
        continue;
      IDirect3DBaseTexture9* base = nullptr;
      // GetTexture adds a reference, which is released after the texture has been checked.
      if (FAILED(effect->GetTexture(handle, &base)) || !base) continue;
      IDirect3DTexture9* texture = nullptr;
      D3DSURFACE_DESC level{};
      // Only level 0 of render-target or depth-stencil textures is written, and each base texture
      // only once. Other textures are still released below.
      if (std::find(seen.begin(), seen.end(), base) == seen.end() &&
          SUCCEEDED(base->QueryInterface(IID_IDirect3DTexture9, reinterpret_cast<void**>(&texture))) &&
          SUCCEEDED(texture->GetLevelDesc(0, &level)) && (level.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) {
        seen.push_back(base);
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface))) {
          // For example, file "C:\fx\Glow.fx" with parameter "GlowMap" in frame 3 gives
          // "frame-0003-Glow-GlowMap.png", after ANSI-to-UTF-8 conversion and character
          // replacement.
          write(surface, prefix + "-" + FileNamePart(winsim::AnsiToUtf8(Stem(live.file))) + "-" +
                             FileNamePart(winsim::AnsiToUtf8(parameter.Name ? parameter.Name : "")) + ".png");
          surface->Release();
        }
      }
      if (texture) texture->Release();
      base->Release();
    }
    effect->Release();
  }
  return written;
}

}  // namespace simhost
