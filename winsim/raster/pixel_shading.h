// Pixel shading: a 4x4 block of a triangle (four 2x2 quads, so that derivatives are differences
// within a quad) with its values interpolated perspective-correctly at the pixel centres, shaded
// by the bound pixel shader or by the fixed-function texture stages.
#pragma once

#include <memory>
#include <string>

#include "raster/pipeline.h"
#include "raster/texture_sampler.h"

namespace winsim::d3d9 {
class Image;
}

namespace winsim::raster {

// Lane l of a block is pixel (kLaneX[l], kLaneY[l]) of it: quads in order, 2x2 pixels in each.
extern const int kLaneX[kLanes];
extern const int kLaneY[kLanes];

struct PixelResult {
  float color[4][4][kLanes];  // render target, component, lane
  float depth[kLanes];
  Mask killed = 0;
};

struct Worker;

class PixelStage {
 public:
  // For a draw: the program (null for the fixed-function stages), the vertex stage's values,
  // and the device state. Fills the (varying, component) pairs setup must interpolate.
  void Prepare(std::shared_ptr<const fx::lane::Program> program, const VaryingLayout& layout,
               const d3d9::DeviceState& state, std::vector<std::pair<int, int>>& components);

  // Textures whose levels are also render targets of the draw are read from copies taken now,
  // so that no pixel reads what another thread is writing.
  void DetachFrom(d3d9::Image* const (&targets)[4]);

  bool WritesDepth() const { return writesDepth_; }
  bool Discards() const { return program_ && program_->discards; }
  int TargetsWritten() const { return targets_; }

  // Readies a thread's machine for the draw's program and constants.
  void Load(fx::lane::LaneMachine& machine) const;
  // Shades the block at (x, y) of triangle `t`; false when the shader ran past a limit.
  bool Shade(const Triangle& t, const Plane* planes, int x, int y, fx::lane::LaneMachine& machine,
             TextureSampler& textures, PixelResult& out, std::string& error) const;

 private:
  void FixedFunction(const float (*values)[kLanes], TextureSampler& textures, PixelResult& out) const;

  struct Input {
    enum class Kind { Planes, VPos, VFace, Constant } kind = Kind::Constant;
    int plane[4] = {};  // into the triangle's planes
    float constant[4] = {0, 0, 0, 1};
  };
  std::shared_ptr<const fx::lane::Program> program_;
  const d3d9::DeviceState* state_ = nullptr;
  std::vector<Input> inputs_;  // per program input, or the fixed-function values
  int outputTarget_[8] = {};   // per program output: render target 0-3, 4 depth, -1 none
  bool writesDepth_ = false;
  int targets_ = 1;
  int interpolated_ = 0;
  BoundTexture textures_[16];
  // Fixed function: which interpolated values are diffuse, specular and the stages' coordinates.
  int diffuse_ = -1, specular_ = -1, stageCoordinates_[2] = {-1, -1};
  fx::lane::SampleOp stageSamples_[2];
};

}  // namespace winsim::raster
