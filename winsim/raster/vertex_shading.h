// Vertex shading: the bound vertex shader run over batches of 16 vertices, or the fixed-function
// transform and lighting when none is bound (pre-transformed XYZRHW vertices pass through).
// Either way each vertex leaves with a clip-space position and its values by semantic.
#pragma once

#include <memory>

#include "raster/pipeline.h"
#include "raster/texture_sampler.h"
#include "raster/vertex_fetch.h"

namespace winsim::raster {

class VertexStage {
 public:
  // For a draw: the program (null for fixed function), the fetch of its vertices, and the device
  // state it reads (transforms, light, material, constants, vertex textures).
  void Prepare(std::shared_ptr<const fx::lane::Program> program, const VertexFetch& fetch, const d3d9::DeviceState& state);

  const VaryingLayout& Layout() const { return layout_; }
  bool Pretransformed() const { return pretransformed_; }

  // Shades `count` vertices (vertex numbers) into `out`. False when the shader ran past a limit;
  // `error` says where.
  bool Shade(const std::int64_t* vertices, std::size_t count, ShadedVertex* out, fx::lane::LaneMachine& machine,
             TextureSampler& textures, std::string& error) const;

  const BoundTexture* Textures() const { return textures_; }

 private:
  void FixedFunction(std::int64_t vertex, ShadedVertex& out) const;

  std::shared_ptr<const fx::lane::Program> program_;
  const VertexFetch* fetch_ = nullptr;
  const d3d9::DeviceState* state_ = nullptr;
  VaryingLayout layout_;
  std::vector<int> inputElements_;   // per program input: its declaration element, or -1
  std::vector<int> outputVaryings_;  // per program output: varying, or -1 position, -2 point size, -3 none
  bool pretransformed_ = false;
  // Fixed function.
  float worldViewProjection_[4][4];
  float world_[4][4];
  int position_ = -1, normal_ = -1, color_[2] = {-1, -1}, texcoord_[8] = {};
  BoundTexture textures_[4];
};

}  // namespace winsim::raster
