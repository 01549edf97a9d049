// Depth, stencil, alpha test, blending and the writes of the output merger, pixel by pixel over
// the lanes of a block that are still alive.
#include "raster/output_merger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/formats.h"
#include "d3d9/image.h"
#include "raster/pixel_shading.h"

namespace winsim::raster {
namespace {

// Returns whether a passes function against b, where callers pass the incoming value as a and the
// stored or reference value as b; any function not listed, such as ALWAYS, passes.
template <class T>
bool Compare(DWORD function, T a, T b) {
  switch (function) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < b;
    case D3DCMP_EQUAL: return a == b;
    case D3DCMP_LESSEQUAL: return a <= b;
    case D3DCMP_GREATER: return a > b;
    case D3DCMP_NOTEQUAL: return a != b;
    case D3DCMP_GREATEREQUAL: return a >= b;
    default: return true;
  }
}

// The SAT variants clamp at 0 and 255, while INCR and DECR wrap, so INCR turns 255 into 0. Any op
// not listed, such as KEEP, returns the value unchanged.
std::uint8_t StencilOp(DWORD op, std::uint8_t value, std::uint8_t reference) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return 0;
    case D3DSTENCILOP_REPLACE: return reference;
    case D3DSTENCILOP_INCRSAT: return value == 255 ? 255 : value + 1;
    case D3DSTENCILOP_DECRSAT: return value == 0 ? 0 : value - 1;
    case D3DSTENCILOP_INVERT: return std::uint8_t(~value);
    case D3DSTENCILOP_INCR: return std::uint8_t(value + 1);
    case D3DSTENCILOP_DECR: return std::uint8_t(value - 1);
    default: return value;
  }
}

// k selects the channel, 0 to 2 for color and 3 for alpha. SRCALPHASAT gives 1 for alpha and
// min(source alpha, 1 - destination alpha) for color; any unlisted blend acts as ONE.
float Factor(DWORD blend, int k, const float* src, const float* dst, const float* constant) {
  switch (blend) {
    case D3DBLEND_ZERO: return 0.0f;
    case D3DBLEND_SRCCOLOR: return src[k];
    case D3DBLEND_INVSRCCOLOR: return 1.0f - src[k];
    case D3DBLEND_SRCALPHA: return src[3];
    case D3DBLEND_INVSRCALPHA: return 1.0f - src[3];
    case D3DBLEND_DESTALPHA: return dst[3];
    case D3DBLEND_INVDESTALPHA: return 1.0f - dst[3];
    case D3DBLEND_DESTCOLOR: return dst[k];
    case D3DBLEND_INVDESTCOLOR: return 1.0f - dst[k];
    case D3DBLEND_SRCALPHASAT: return k == 3 ? 1.0f : std::min(src[3], 1.0f - dst[3]);
    case D3DBLEND_BLENDFACTOR: return constant[k];
    case D3DBLEND_INVBLENDFACTOR: return 1.0f - constant[k];
    default: return 1.0f;  // ONE
  }
}

// MIN and MAX compare the raw source and destination and ignore both factors; any unlisted op
// adds.
float Combine(DWORD op, float s, float sf, float d, float df) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return s * sf - d * df;
    case D3DBLENDOP_REVSUBTRACT: return d * df - s * sf;
    case D3DBLENDOP_MIN: return std::min(s, d);
    case D3DBLENDOP_MAX: return std::max(s, d);
    default: return s * sf + d * df;
  }
}

// The NaN check is needed because std::clamp hands a NaN back unchanged, so NaN would otherwise
// reach the byte conversion.
float Saturate(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// The 32-bit formats keep bytes in blue, green, red, alpha order in memory and are decoded inline;
// X8R8G8B8 reads alpha as 1. Every other format goes through Image::Read.
void ReadPixel(const d3d9::Image& image, int x, int y, float rgba[4]) {
  const D3DFORMAT format = image.Format();
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
    const std::uint8_t* p = image.Bytes() + std::size_t(y) * image.Pitch() + std::size_t(x) * 4;
    rgba[0] = p[2] / 255.0f, rgba[1] = p[1] / 255.0f, rgba[2] = p[0] / 255.0f;
    rgba[3] = format == D3DFMT_A8R8G8B8 ? p[3] / 255.0f : 1.0f;
    return;
  }
  image.Read(UINT(x), UINT(y), rgba);
}

void WritePixel(d3d9::Image& image, int x, int y, const float rgba[4]) {
  const D3DFORMAT format = image.Format();
  if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
    std::uint8_t* p = image.Bytes() + std::size_t(y) * image.Pitch() + std::size_t(x) * 4;
    // Rounds to nearest, so 0.5 becomes 128 (0.5 * 255 + 0.5 = 128.0).
    auto byte = [](float v) { return std::uint8_t(Saturate(v) * 255.0f + 0.5f); };
    p[0] = byte(rgba[2]), p[1] = byte(rgba[1]), p[2] = byte(rgba[0]);
    // X8R8G8B8 always stores 0xFF in the unused byte.
    p[3] = format == D3DFMT_A8R8G8B8 ? byte(rgba[3]) : 0xFF;
    return;
  }
  image.Write(UINT(x), UINT(y), rgba);
}

}  // namespace

// Must run before the other methods, since it fills every member they read; rs is kept as a
// pointer, so later calls see the render-state values it points to at that time.
void OutputMerger::Prepare(d3d9::Image* const (&targets)[4], d3d9::Image* depth, const DWORD* rs, int targetsWritten,
                           bool shaderWritesDepth, bool shaderDiscards) {
  rs_ = rs;
  static const D3DRENDERSTATETYPE kWriteMasks[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1,
                                                    D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
  for (int i = 0; i < 4; ++i) {
    targets_[i] = Target();
    // A null slot or a clear bit in targetsWritten leaves the default Target with a null image,
    // which WriteColors skips.
    if (!targets[i] || !(targetsWritten & (1 << i))) continue;
    targets_[i].image = targets[i];
    targets_[i].writeMask = rs[kWriteMasks[i]] & 0xF;
    const D3DFORMAT format = targets[i]->Format();
    // Any format outside this float list counts as fixed point, and its source colors are
    // saturated before blending.
    targets_[i].fixedPoint = !(format == D3DFMT_R16F || format == D3DFMT_G16R16F || format == D3DFMT_A16B16G16R16F ||
                               format == D3DFMT_R32F || format == D3DFMT_G32R32F || format == D3DFMT_A32B32G32R32F);
  }
  depth_ = depth;
  depthTest_ = depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  depthWrite_ = depthTest_ && rs[D3DRS_ZWRITEENABLE];
  stencil_ = depth && rs[D3DRS_STENCILENABLE] && depth->Info().stencil;
  // Set only when the shader leaves depth alone and stencil is off.
  early_ = !shaderWritesDepth && !stencil_;
  (void)shaderDiscards;
  blend_ = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  d3d9::ColorToFloats(rs[D3DRS_BLENDFACTOR], blendFactor_);
  // Step between representable depth values for fixed-point buffers, such as 1/65535 for 16 bits;
  // float formats and 32-bit depth keep 0, which turns quantization off.
  depthQuantum_ = 0;
  if (depth) {
    const D3DFORMAT format = depth->Format();
    const UINT bits = depth->Info().depthBits;
    if (format != D3DFMT_D32F_LOCKABLE && format != D3DFMT_D24FS8 && bits > 0 && bits < 32)
      depthQuantum_ = 1.0f / float((1u << bits) - 1);
  }
}

// Returns the lanes of mask that pass. Lane l sits at (x + kLaneX[l], y + kLaneY[l]) in a
// row-major buffer of the image width. With write false it only tests; with write true it also
// updates stencil and, for passing lanes, depth.
Mask OutputMerger::DepthStencil(int x, int y, Mask mask, const float* depth, bool frontFacing, bool write) const {
  if (!depthTest_ && !stencil_) return mask;
  const UINT width = depth_->Width();
  float* stored = depth_->Depth();
  std::uint8_t* stencils = depth_->Stencil();
  // Back faces use the CCW state only when two-sided stencil is enabled; otherwise every face uses
  // the front state.
  const bool twoSided = stencil_ && rs_[D3DRS_TWOSIDEDSTENCILMODE] && !frontFacing;
  const DWORD function = rs_[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC];
  const DWORD failOp = rs_[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL];
  const DWORD depthFailOp = rs_[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL];
  const DWORD passOp = rs_[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS];
  const std::uint8_t reference = std::uint8_t(rs_[D3DRS_STENCILREF]);
  const std::uint8_t readMask = std::uint8_t(rs_[D3DRS_STENCILMASK]), writeMask = std::uint8_t(rs_[D3DRS_STENCILWRITEMASK]);
  Mask passed = 0;
  for (int l = 0; l < kLanes; ++l) {
    if (!(mask >> l & 1)) continue;
    const std::size_t at = std::size_t(y + kLaneY[l]) * width + std::size_t(x + kLaneX[l]);
    float z = Saturate(depth[l]);
    // Quantizing before the compare makes the test match what gets stored. For 16 bits, z = 0.5
    // gives 32767.5, rounded to even 32768, stored as 32768/65535.
    if (depthQuantum_ > 0) z = std::nearbyint(z / depthQuantum_) * depthQuantum_;
    const bool depthPass = !depthTest_ || Compare(rs_[D3DRS_ZFUNC], z, stored[at]);
    bool pass = depthPass;
    if (stencil_) {
      const std::uint8_t value = stencils[at];
      // Both the reference and the stored value are masked with the read mask, and the reference
      // is the left operand.
      const bool stencilPass = Compare(function, std::uint8_t(reference & readMask), std::uint8_t(value & readMask));
      if (write) {
        // A stencil failure takes precedence, then a depth failure, then the pass op.
        const DWORD op = !stencilPass ? failOp : !depthPass ? depthFailOp : passOp;
        const std::uint8_t changed = StencilOp(op, value, reference);
        // Only write-mask bits change: value 0x0F, result 0xF0 and mask 0x3C give 0x03 | 0x30 =
        // 0x33.
        stencils[at] = std::uint8_t((value & ~writeMask) | (changed & writeMask));
      }
      pass = stencilPass && depthPass;
    }
    // Depth is stored only when both depth and stencil pass.
    if (pass && write && depthWrite_) stored[at] = z;
    passed |= Mask(pass) << l;
  }
  return passed;
}

// Writes the given lanes with no test, using the same saturation and quantization as DepthStencil
// so stored values stay comparable.
void OutputMerger::WriteDepth(int x, int y, Mask mask, const float* depth) const {
  if (!depthWrite_) return;
  const UINT width = depth_->Width();
  float* stored = depth_->Depth();
  for (int l = 0; l < kLanes; ++l) {
    if (!(mask >> l & 1)) continue;
    float z = Saturate(depth[l]);
    if (depthQuantum_ > 0) z = std::nearbyint(z / depthQuantum_) * depthQuantum_;
    stored[std::size_t(y + kLaneY[l]) * width + std::size_t(x + kLaneX[l])] = z;
  }
}

Mask OutputMerger::AlphaTest(Mask mask, const float* alpha) const {
  if (!rs_[D3DRS_ALPHATESTENABLE]) return mask;
  const DWORD reference = rs_[D3DRS_ALPHAREF] & 0xFF;
  Mask passed = 0;
  for (int l = 0; l < kLanes; ++l) {
    if (!(mask >> l & 1)) continue;
    // Alpha becomes a rounded 0 to 255 integer and is compared with the low byte of the reference;
    // alpha 0.5 gives 128.
    const DWORD value = DWORD(Saturate(alpha[l]) * 255.0f + 0.5f);
    if (Compare(rs_[D3DRS_ALPHAFUNC], value, reference)) passed |= Mask{1} << l;
  }
  return passed;
}

// For each target with a nonzero write mask and each live lane, blends the shader color with the
// stored one, then keeps the stored channel wherever the write mask bit is clear.
void OutputMerger::WriteColors(int x, int y, Mask mask, const PixelResult& pixels) const {
  const bool separate = rs_[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
  DWORD srcBlend = rs_[D3DRS_SRCBLEND], dstBlend = rs_[D3DRS_DESTBLEND];
  // Without separate alpha blending, alpha uses the same factors and op as color.
  DWORD srcAlpha = separate ? rs_[D3DRS_SRCBLENDALPHA] : srcBlend, dstAlpha = separate ? rs_[D3DRS_DESTBLENDALPHA] : dstBlend;
  const DWORD op = rs_[D3DRS_BLENDOP], alphaOp = separate ? rs_[D3DRS_BLENDOPALPHA] : op;
  // BOTHSRCALPHA and BOTHINVSRCALPHA set both factors.
  auto both = [](DWORD& src, DWORD& dst) {
    if (src == D3DBLEND_BOTHSRCALPHA) src = D3DBLEND_SRCALPHA, dst = D3DBLEND_INVSRCALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA) src = D3DBLEND_INVSRCALPHA, dst = D3DBLEND_SRCALPHA;
  };
  both(srcBlend, dstBlend);
  both(srcAlpha, dstAlpha);
  for (int rt = 0; rt < 4; ++rt) {
    const Target& target = targets_[rt];
    if (!target.image || !target.writeMask) continue;
    for (int l = 0; l < kLanes; ++l) {
      if (!(mask >> l & 1)) continue;
      const int px = x + kLaneX[l], py = y + kLaneY[l];
      float src[4], result[4];
      for (int k = 0; k < 4; ++k) {
        src[k] = pixels.color[rt][k][l];
        // Fixed-point targets see the source clamped to 0 to 1 before blending, while float
        // targets blend unclamped values.
        if (target.fixedPoint) src[k] = Saturate(src[k]);
      }
      // With blending off and all four channels enabled, the destination is not read at all.
      if (!blend_ && target.writeMask == 0xF) {
        WritePixel(*target.image, px, py, src);
        continue;
      }
      float dst[4];
      ReadPixel(*target.image, px, py, dst);
      if (blend_) {
        for (int k = 0; k < 3; ++k)
          result[k] = Combine(op, src[k], Factor(srcBlend, k, src, dst, blendFactor_), dst[k],
                              Factor(dstBlend, k, src, dst, blendFactor_));
        result[3] = Combine(alphaOp, src[3], Factor(srcAlpha, 3, src, dst, blendFactor_), dst[3],
                            Factor(dstAlpha, 3, src, dst, blendFactor_));
      } else {
        std::memcpy(result, src, sizeof result);
      }
      // D3DCOLORWRITEENABLE_RED is bit 0, then green, blue and alpha.
      for (int k = 0; k < 4; ++k)
        if (!(target.writeMask >> k & 1)) result[k] = dst[k];
      // WritePixel saturates again for the 32-bit formats, so blend results outside 0 to 1 are
      // clamped there.
      WritePixel(*target.image, px, py, result);
    }
  }
}

}  // namespace winsim::raster
