// The output merger: depth and stencil tests and writes on the bound depth-stencil surface,
// the alpha test, blending with the common factors and operations (separate alpha too), colour
// write masks, and writes to up to four render targets in their formats.
#pragma once

#include "raster/pipeline.h"

namespace winsim::d3d9 {
class Image;
}

namespace winsim::raster {

struct PixelResult;

class OutputMerger {
 public:
  // For a draw: the targets (null where none is bound), the depth-stencil surface (null when
  // none is bound or depth and stencil are both off), and the device's render states.
  void Prepare(d3d9::Image* const (&targets)[4], d3d9::Image* depth, const DWORD* renderStates, int targetsWritten,
               bool shaderWritesDepth, bool shaderDiscards);

  // Whether the depth test can run before the pixel shader (it neither writes depth nor the
  // stencil buffer changes).
  bool EarlyDepth() const { return early_; }
  // Depth (and stencil) for the lanes of `mask` of the block at (x, y): the lanes that pass;
  // `write` applies the writes.
  Mask DepthStencil(int x, int y, Mask mask, const float* depth, bool frontFacing, bool write) const;
  void WriteDepth(int x, int y, Mask mask, const float* depth) const;
  Mask AlphaTest(Mask mask, const float* alpha) const;
  void WriteColors(int x, int y, Mask mask, const PixelResult& pixels) const;

 private:
  struct Target {
    d3d9::Image* image = nullptr;
    DWORD writeMask = 0;
    bool fixedPoint = true;  // values clamp to [0, 1]
  };
  Target targets_[4];
  d3d9::Image* depth_ = nullptr;
  const DWORD* rs_ = nullptr;
  bool depthTest_ = false, depthWrite_ = false, stencil_ = false, early_ = false, blend_ = false;
  float depthQuantum_ = 0;  // 1 / (2^bits - 1) for fixed-point depth formats, 0 for float ones
  float blendFactor_[4] = {};
};

}  // namespace winsim::raster
