// Texture sampling: levels resolved per draw, then per lane the level of detail from the 2x2
// quad's derivatives (or the one given), the filter, and the address mode of each axis.
#include "raster/texture_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/formats.h"
#include "d3d9/texture.h"
#include "d3dx9/image_dxt.h"

namespace winsim::raster {
namespace {

using fx::interp::SampleMode;
using fx::lane::kLanes;

// Surfaces that are neither colour nor block-compressed yield a level with null bytes, which
// Filter reads as opaque black (0, 0, 0, 1).
TextureLevel LevelOf(const d3d9::Surface* surface) {
  TextureLevel level;
  const d3d9::Image& image = surface->Pixels();
  if (!image.IsColor() && image.Info().kind != d3d9::FormatKind::Compressed) return level;
  level.bytes = image.Bytes();
  level.rowPitch = image.Pitch();
  level.width = int(image.Width());
  level.height = int(image.Height());
  level.format = image.Format();
  level.info = &image.Info();
  return level;
}

// D3DTEXF_NONE and D3DTEXF_POINT select point sampling; every larger filter value is sampled
// linearly.
bool Linear(DWORD filter) { return filter >= D3DTEXF_LINEAR; }  // anisotropic and the rest: as linear

// A texel index of an axis of `size` texels by the address mode; -1 for the border.
int Address(int i, int size, DWORD mode) {
  // In-range indices return unchanged before any mode is consulted. With size 4, mirror maps -1 to
  // 0 and 5 to 2. Mirror once maps -3 to 2 and caps indices past the end at size - 1. Any mode not
  // listed wraps, so -1 becomes 3.
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case D3DTADDRESS_MIRROR: {
      const int period = 2 * size;
      int m = i % period;
      if (m < 0) m += period;
      return m < size ? m : period - 1 - m;
    }
    case D3DTADDRESS_CLAMP: return i < 0 ? 0 : size - 1;
    case D3DTADDRESS_BORDER: return -1;
    case D3DTADDRESS_MIRRORONCE: {
      const int mirrored = i < 0 ? -i - 1 : i;
      return std::min(mirrored, size - 1);
    }
    default: {  // wrap
      int m = i % size;
      return m < 0 ? m + size : m;
    }
  }
}

// Texel coordinates far outside any texture wrap the same way as nearer ones; this keeps them
// within what an int holds.
float Finite(float x) {
  // NaN and infinities become 0, so a bad coordinate reads texel 0 instead of an undefined int
  // conversion.
  if (!std::isfinite(x)) return 0.0f;
  return std::clamp(x, -4194304.0f, 4194304.0f);
}

// The face picks which run of levelCount entries in BoundTexture::levels a read uses; it is 0 for
// anything but cubes.
struct Sampling {
  const BoundTexture* texture;
  int face;  // cubes: 0-5
};

// Cube faces always clamp, whatever the sampler's address states say, so a bilinear tap at a face
// edge repeats the edge texel. Any axis that resolves to the border returns the sampler's border
// colour. Only volumes use z; other kinds read slice 0.
void Texel(const Sampling& s, const TextureLevel& level, int x, int y, int z, float rgba[4]) {
  const BoundTexture& t = *s.texture;
  const bool cube = t.kind == BoundTexture::Kind::Cube;
  x = Address(x, level.width, cube ? DWORD(D3DTADDRESS_CLAMP) : t.address[0]);
  y = Address(y, level.height, cube ? DWORD(D3DTADDRESS_CLAMP) : t.address[1]);
  z = t.kind == BoundTexture::Kind::Volume ? Address(z, level.depth, t.address[2]) : 0;
  if (x < 0 || y < 0 || z < 0) {
    std::memcpy(rgba, t.border, sizeof t.border);
    return;
  }
  FetchTexel(level, x, y, z, rgba);
}

// Wrap and clamp on an axis, for the common case of 32-bit texels.
inline int FastAddress(int i, int size, bool wrap) {
  // Gives the same results as Address for wrap and clamp, the only two modes FastFilter accepts.
  if (i >= 0 && i < size) return i;
  if (!wrap) return i < 0 ? 0 : size - 1;
  const int m = i % size;
  return m < 0 ? m + size : m;
}

// A8R8G8B8 texels lie in memory as B, G, R, A, so red is p[2]. For X8R8G8B8 the alpha adds the
// full weight, which amounts to alpha 1.
inline void Argb(const TextureLevel& l, int x, int y, float weight, float sum[4]) {
  const std::uint8_t* p = l.bytes + std::size_t(y) * l.rowPitch + std::size_t(x) * 4;
  const float scale = weight * (1.0f / 255.0f);
  sum[0] += float(p[2]) * scale;
  sum[1] += float(p[1]) * scale;
  sum[2] += float(p[0]) * scale;
  sum[3] += l.format == D3DFMT_X8R8G8B8 ? weight : float(p[3]) * scale;
}

// 2D and cube reads of A8R8G8B8 and X8R8G8B8 with wrap or clamp addressing: most of what effects
// read, without the general path's per-texel format and address switches.
bool FastFilter(const Sampling& s, const TextureLevel& l, float u, float v, bool linear, float rgba[4]) {
  // Returns false, leaving the work to Filter's general path, for volumes, other formats, or any
  // address mode besides wrap and clamp. Filter has already rejected levels with null bytes.
  const BoundTexture& t = *s.texture;
  if (t.kind == BoundTexture::Kind::Volume || (l.format != D3DFMT_A8R8G8B8 && l.format != D3DFMT_X8R8G8B8)) return false;
  const bool cube = t.kind == BoundTexture::Kind::Cube;
  const DWORD modeU = cube ? DWORD(D3DTADDRESS_CLAMP) : t.address[0], modeV = cube ? DWORD(D3DTADDRESS_CLAMP) : t.address[1];
  if ((modeU != D3DTADDRESS_WRAP && modeU != D3DTADDRESS_CLAMP) || (modeV != D3DTADDRESS_WRAP && modeV != D3DTADDRESS_CLAMP))
    return false;
  const bool wrapU = modeU == D3DTADDRESS_WRAP, wrapV = modeV == D3DTADDRESS_WRAP;
  const float x = Finite(u * float(l.width)), y = Finite(v * float(l.height));
  float sum[4] = {0, 0, 0, 0};
  if (!linear) {
    Argb(l, FastAddress(int(std::floor(x)), l.width, wrapU), FastAddress(int(std::floor(y)), l.height, wrapV), 1.0f, sum);
  } else {
    // Texel centres sit at half-texel offsets. With width 4 and u = 0.5, x = 2 and fx = 1.5, so
    // texels 1 and 2 are each weighted 0.5.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    const int x0 = int(flx), y0 = int(fly);
    const float ax = fx - flx, ay = fy - fly;
    const int xa = FastAddress(x0, l.width, wrapU), xb = FastAddress(x0 + 1, l.width, wrapU);
    const int ya = FastAddress(y0, l.height, wrapV), yb = FastAddress(y0 + 1, l.height, wrapV);
    Argb(l, xa, ya, (1 - ax) * (1 - ay), sum);
    Argb(l, xb, ya, ax * (1 - ay), sum);
    Argb(l, xa, yb, (1 - ax) * ay, sum);
    Argb(l, xb, yb, ax * ay, sum);
  }
  std::memcpy(rgba, sum, sizeof sum);
  return true;
}

void Filter(const Sampling& s, int level, float u, float v, float w, bool linear, float rgba[4]) {
  const BoundTexture& t = *s.texture;
  // Levels are stored face-major, so face 2 level 1 of a 5-level cube is entry 11.
  const TextureLevel& l = t.levels[std::size_t(s.face * t.levelCount + level)];
  // A level with no readable pixels samples as opaque black.
  if (!l.bytes) {
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    return;
  }
  if (FastFilter(s, l, u, v, linear, rgba)) return;
  const bool volume = t.kind == BoundTexture::Kind::Volume;
  const float x = Finite(u * float(l.width)), y = Finite(v * float(l.height)), z = volume ? Finite(w * float(l.depth)) : 0.0f;
  if (!linear) {
    Texel(s, l, int(std::floor(x)), int(std::floor(y)), int(std::floor(z)), rgba);
    return;
  }
  // Flat and cube textures blend 4 taps and volumes blend 8. The weights always sum to 1.
  const float fx = x - 0.5f, fy = y - 0.5f, fz = z - 0.5f;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy)), z0 = volume ? int(std::floor(fz)) : 0;
  const float ax = fx - float(x0), ay = fy - float(y0), az = volume ? fz - float(z0) : 0.0f;
  float sum[4] = {0, 0, 0, 0};
  for (int dz = 0; dz < (volume ? 2 : 1); ++dz) {
    const float wz = volume ? (dz ? az : 1.0f - az) : 1.0f;
    for (int dy = 0; dy < 2; ++dy) {
      const float wy = dy ? ay : 1.0f - ay;
      for (int dx = 0; dx < 2; ++dx) {
        const float weight = (dx ? ax : 1.0f - ax) * wy * wz;
        float texel[4];
        Texel(s, l, x0 + dx, y0 + dy, z0 + dz, texel);
        for (int k = 0; k < 4; ++k) sum[k] += weight * texel[k];
      }
    }
  }
  std::memcpy(rgba, sum, sizeof sum);
}

// The face of a cube a direction points at, and the point on it, as Direct3D lays cube faces out.
void CubeFace(float x, float y, float z, int& face, float& u, float& v) {
  // The largest absolute component picks the face. Ties go to x, then y. Faces 0 to 5 are +x, -x,
  // +y, -y, +z, -z. The other two components, divided by that largest one, are mapped from [-1, 1]
  // to [0, 1]; direction (1, 0, 0) lands at u = v = 0.5 on face 0. A zero or NaN direction fails
  // ma > 0 and reads the centre of face 0.
  const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  float sc, tc, ma;
  if (ax >= ay && ax >= az) {
    face = x >= 0 ? 0 : 1, sc = x >= 0 ? -z : z, tc = -y, ma = ax;
  } else if (ay >= az) {
    face = y >= 0 ? 2 : 3, sc = x, tc = y >= 0 ? z : -z, ma = ay;
  } else {
    face = z >= 0 ? 4 : 5, sc = z >= 0 ? x : -x, tc = -y, ma = az;
  }
  if (!(ma > 0)) {
    face = 0, u = v = 0.5f;
    return;
  }
  u = (sc / ma + 1.0f) * 0.5f;
  v = (tc / ma + 1.0f) * 0.5f;
}

}  // namespace

// For a flat or cube level, slicePitch is 0, so row starts at the level's first byte. For
// compressed formats, info->bytes is the size of one 4x4 block and rowPitch spans a row of blocks.
// For example, x = 5, y = 6 decodes block (1, 1) and takes texel 9, the floats 36 to 39. A format
// that DecodePixel rejects reads as opaque black.
void FetchTexel(const TextureLevel& level, int x, int y, int z, float rgba[4]) {
  const std::uint8_t* row = level.bytes + std::size_t(z) * level.slicePitch;
  switch (level.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
      const std::uint8_t* p = row + std::size_t(y) * level.rowPitch + std::size_t(x) * 4;
      rgba[0] = float(p[2]) * (1.0f / 255.0f);
      rgba[1] = float(p[1]) * (1.0f / 255.0f);
      rgba[2] = float(p[0]) * (1.0f / 255.0f);
      rgba[3] = level.format == D3DFMT_X8R8G8B8 ? 1.0f : float(p[3]) * (1.0f / 255.0f);
      return;
    }
    default:
      break;
  }
  if (level.info->kind == d3d9::FormatKind::Compressed) {
    // Rows of 4x4 blocks: decode the block and take the texel.
    const std::uint8_t* block = row + std::size_t(y / 4) * level.rowPitch + std::size_t(x / 4) * level.info->bytes;
    float texels[64];
    d3dx9::DecodeDxtBlock(level.format, block, texels);
    std::memcpy(rgba, texels + 4 * ((y % 4) * 4 + x % 4), 4 * sizeof(float));
    return;
  }
  if (!d3d9::DecodePixel(level.format, row + std::size_t(y) * level.rowPitch + std::size_t(x) * level.info->bytes, rgba)) {
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
  }
}

void BindTexture(IDirect3DBaseTexture9* texture, const DWORD* states, BoundTexture& bound) {
  // Resetting first drops the previous levels and copies; a null texture leaves kind None, which
  // Sample reads as opaque black.
  bound = BoundTexture();
  if (!texture) return;
  if (auto* flat = dynamic_cast<d3d9::Texture*>(texture)) {
    bound.kind = BoundTexture::Kind::Flat;
    bound.levelCount = int(flat->Levels());
    for (UINT i = 0; i < flat->Levels(); ++i) bound.levels.push_back(LevelOf(flat->Level(i)));
  } else if (auto* cube = dynamic_cast<d3d9::CubeTexture*>(texture)) {
    bound.kind = BoundTexture::Kind::Cube;
    bound.levelCount = int(cube->Levels());
    for (UINT face = 0; face < 6; ++face)
      for (UINT i = 0; i < cube->Levels(); ++i) bound.levels.push_back(LevelOf(cube->Face(face, i)));
  } else if (auto* volume = dynamic_cast<d3d9::VolumeTexture*>(texture)) {
    bound.kind = BoundTexture::Kind::Volume;
    bound.levelCount = int(volume->Levels());
    for (UINT i = 0; i < volume->Levels(); ++i) {
      const d3d9::Volume* v = volume->Level(i);
      TextureLevel level;
      const D3DVOLUME_DESC& desc = v->Desc();
      // A volume level whose format is not colour or compressed keeps null bytes, so Filter
      // returns black for it.
      level.info = d3d9::FindFormat(desc.Format);
      if (level.info && (level.info->kind == d3d9::FormatKind::Color || level.info->kind == d3d9::FormatKind::Compressed)) {
        level.bytes = v->Bytes();
        level.rowPitch = v->RowBytes();
        level.slicePitch = v->SliceBytes();
        level.width = int(desc.Width), level.height = int(desc.Height), level.depth = int(desc.Depth);
        level.format = desc.Format;
      }
      bound.levels.push_back(level);
    }
  }
  // A texture with no levels is treated as unbound, so Sample never indexes an empty levels
  // vector.
  if (bound.levelCount == 0) bound.kind = BoundTexture::Kind::None;
  // ADDRESSU, ADDRESSV and ADDRESSW are consecutive sampler states.
  for (int k = 0; k < 3; ++k) bound.address[k] = states[D3DSAMP_ADDRESSU + k];
  d3d9::ColorToFloats(states[D3DSAMP_BORDERCOLOR], bound.border);
  bound.magFilter = states[D3DSAMP_MAGFILTER];
  bound.minFilter = states[D3DSAMP_MINFILTER];
  bound.mipFilter = states[D3DSAMP_MIPFILTER];
  // The bias state holds a float's bits in a DWORD, so it is copied bitwise rather than converted.
  std::memcpy(&bound.lodBias, &states[D3DSAMP_MIPMAPLODBIAS], 4);
  if (!std::isfinite(bound.lodBias)) bound.lodBias = 0;
  // The base level is capped at the last level. With 5 levels and MAXMIPLEVEL 7, base becomes 4.
  bound.maxMipLevel = int(std::min<DWORD>(states[D3DSAMP_MAXMIPLEVEL], DWORD(std::max(bound.levelCount - 1, 0))));
}

void TextureSampler::Sample(const fx::lane::SampleInput& input, fx::lane::Mask, float* out[4]) {
  const fx::lane::SampleOp& op = *input.op;
  // A sampler index past the bound units reads like an unbound one.
  const BoundTexture* texture = op.sampler < count_ ? &units_[op.sampler] : nullptr;
  if (!texture || texture->kind == BoundTexture::Kind::None) {
    for (int l = 0; l < kLanes; ++l) out[0][l] = out[1][l] = out[2][l] = 0.0f, out[3][l] = 1.0f;
    return;
  }
  const BoundTexture& t = *texture;
  float c[3][kLanes] = {};
  // Coordinates the op does not supply stay 0.
  for (int k = 0; k < 3 && k < op.coordCount; ++k)
    for (int l = 0; l < kLanes; ++l) c[k][l] = input.coord[k][l];
  // Projected reads divide all three coordinates by the fourth component of each lane.
  if (op.mode == SampleMode::Proj) {
    for (int l = 0; l < kLanes; ++l) {
      const float q = input.coord[3][l];
      for (int k = 0; k < 3; ++k) c[k][l] = c[k][l] / q;
    }
  }
  const bool cube = t.kind == BoundTexture::Kind::Cube;
  int faces[kLanes] = {};
  if (cube) {
    for (int l = 0; l < kLanes; ++l) {
      float u, v;
      CubeFace(c[0][l], c[1][l], c[2][l], faces[l], u, v);
      c[0][l] = u, c[1][l] = v;
    }
  }
  // LOD 0 corresponds to the base level, so derivatives are scaled by that level's size, with each
  // dimension at least 1.
  const int base = t.maxMipLevel;
  const TextureLevel& top = t.levels[std::size_t(base)];
  const float size[3] = {float(std::max(top.width, 1)), float(std::max(top.height, 1)), float(std::max(top.depth, 1))};
  const int axes = t.kind == BoundTexture::Kind::Volume ? 3 : op.dimension == 0 ? 1 : 2;
  float lod[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    float rho = 0.0f;
    // Explicit-LOD reads take the level from the fourth coordinate. Without quad data and without
    // given gradients, LOD starts at 0, before any bias.
    if (op.mode == SampleMode::Lod || !(input.quads || op.mode == SampleMode::Grad)) {
      lod[l] = op.mode == SampleMode::Lod ? input.coord[3][l] : 0.0f;
    } else {
      float dx2 = 0, dy2 = 0;
      for (int k = 0; k < axes; ++k) {
        float dx, dy;
        if (op.mode == SampleMode::Grad && !cube) {
          dx = input.ddx[k][l], dy = input.ddy[k][l];
        } else {
          // Lanes form 2x2 quads, lanes 0 and 1 above lanes 2 and 3. For l = 3, row = 2 and column
          // = 1, so dx = c[3] - c[2] and dy = c[3] - c[1]. Differences across two cube faces mean
          // nothing and are zeroed.
          const int row = l & ~1, column = (l & ~3) + (l & 1);
          dx = c[k][row + 1] - c[k][row];
          dy = c[k][column + 2] - c[k][column];
          if (cube && (faces[row] != faces[row + 1] || faces[column] != faces[column + 2])) dx = dy = 0;
        }
        dx2 += dx * dx * size[k] * size[k];
        dy2 += dy * dy * size[k] * size[k];
      }
      // The LOD is log2 of the longer texel-space footprint: one texel per pixel gives rho 1 and
      // LOD 0, and four texels per pixel gives rho 16 and LOD 2. A zero footprint gives -16, which
      // magnifies.
      rho = std::max(dx2, dy2);
      lod[l] = rho > 0 ? 0.5f * std::log2(rho) : -16.0f;
    }
    if (op.mode == SampleMode::Bias) lod[l] += input.coord[3][l];
    lod[l] += t.lodBias;
    // Infinite LODs keep their side; NaN fails lod > 0 and becomes -16.
    if (!std::isfinite(lod[l])) lod[l] = lod[l] > 0 ? 16.0f : -16.0f;
  }
  const int last = t.levelCount - 1;
  for (int l = 0; l < kLanes; ++l) {
    const Sampling s{&t, cube ? faces[l] : 0};
    // 1D reads take the middle row, v = 0.5.
    const float u = c[0][l], v = op.dimension == 0 && !cube ? 0.5f : c[1][l], w = c[2][l];
    float rgba[4];
    // An LOD at or below 0 magnifies: it uses the mag filter and the base level only.
    const bool magnify = lod[l] <= 0.0f;
    const bool linear = Linear(magnify ? t.magFilter : t.minFilter);
    if (magnify || t.mipFilter == D3DTEXF_NONE || base == last) {
      Filter(s, base, u, v, w, linear, rgba);
    } else if (!Linear(t.mipFilter)) {
      // Point mip filtering rounds to the nearest level, capped at the last one. With base 0, an
      // LOD of 1.6 reads level 2.
      const int level = std::min(base + int(std::floor(lod[l] + 0.5f)), last);
      Filter(s, level, u, v, w, linear, rgba);
    } else {
      // Linear mip filtering blends the two levels around the clamped LOD. An LOD of 1.25 from
      // base 0 gives 75% of level 1 and 25% of level 2.
      const float clamped = std::min(lod[l], float(last - base));
      const int near = base + int(std::floor(clamped));
      const float blend = clamped - std::floor(clamped);
      Filter(s, near, u, v, w, linear, rgba);
      if (blend > 0.0f && near < last) {
        float next[4];
        Filter(s, near + 1, u, v, w, linear, next);
        for (int k = 0; k < 4; ++k) rgba[k] += blend * (next[k] - rgba[k]);
      }
    }
    for (int k = 0; k < 4; ++k) out[k][l] = rgba[k];
  }
}

}  // namespace winsim::raster
