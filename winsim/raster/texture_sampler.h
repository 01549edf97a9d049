// Texture reads of shaders: the textures and sampler states of a draw, resolved once, and the
// filtering (point, linear; anisotropic as linear), mip selection and bias, and addressing (wrap,
// mirror, clamp, border, mirror once) of 2D, cube and volume textures, lane by lane.
#pragma once

#include <cstdint>
#include <vector>

#include "fx/LaneProgram.h"
#include "winsim/d3d9.h"

namespace winsim::d3d9 {
struct FormatInfo;
class Device;
}  // namespace winsim::d3d9

namespace winsim::raster {

struct TextureLevel {
  const std::uint8_t* bytes = nullptr;
  UINT rowPitch = 0, slicePitch = 0;
  int width = 0, height = 0, depth = 1;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  const d3d9::FormatInfo* info = nullptr;
};

// One sampler of a draw: its texture's levels and the states it reads them with.
struct BoundTexture {
  enum class Kind { None, Flat, Cube, Volume } kind = Kind::None;
  std::vector<TextureLevel> levels;  // cubes: face after face, each with all its levels
  int levelCount = 0;
  DWORD address[3] = {D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP};
  float border[4] = {0, 0, 0, 0};
  DWORD magFilter = D3DTEXF_POINT, minFilter = D3DTEXF_POINT, mipFilter = D3DTEXF_NONE;
  float lodBias = 0;
  int maxMipLevel = 0;  // the largest level used
  std::vector<std::vector<std::uint8_t>> copies;  // levels that the draw also renders into
};

// Fills `bound` from the texture and sampler states of device sampler `slot` (0-20).
void BindTexture(IDirect3DBaseTexture9* texture, const DWORD* samplerStates, BoundTexture& bound);

// One texel of a level as RGBA, coordinates already inside the level.
void FetchTexel(const TextureLevel& level, int x, int y, int z, float rgba[4]);

// The texture unit lane code reads through: `units` are the draw's bound textures by the
// program's s# registers.
class TextureSampler final : public fx::lane::TextureUnit {
 public:
  void Use(const BoundTexture* units, int count) {
    units_ = units;
    count_ = count;
  }
  void Sample(const fx::lane::SampleInput& input, fx::lane::Mask active, float* out[4]) override;

 private:
  const BoundTexture* units_ = nullptr;
  int count_ = 0;
};

}  // namespace winsim::raster
