// A device's rasteriser: one draw through the pipeline's stages with the device's state, vertex
// batches and tiles spread over the thread pool. Bad input is skipped, never a crash: a draw
// whose shaders cannot run leaves one render message (winsim::TakeRenderMessages).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "raster/pipeline.h"
#include "raster/primitive_assembly.h"
#include "raster/tile_raster.h"
#include "raster/vertex_fetch.h"
#include "raster/vertex_shading.h"

namespace winsim::raster {

// Whether draws render (the control surface's SetRendering); off by default.
bool RenderingEnabled();
// A line for the render log: why a draw was skipped.
void RenderMessage(std::string message);

// What the rasteriser needs of the device beyond its state.
struct DrawTargets {
  d3d9::Surface* colors[4] = {};
  d3d9::Surface* depthStencil = nullptr;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();

  // Draws `call` with `state` into `targets`. `vertexProgram` and `pixelProgram` are the bound
  // shaders' programs (null: fixed function). An error says why a shader stopped the draw;
  // `pixelStage` tells whose it was.
  std::string Draw(const DrawCall& call, const d3d9::DeviceState& state, const DrawTargets& targets,
                   std::shared_ptr<const fx::lane::Program> vertexProgram,
                   std::shared_ptr<const fx::lane::Program> pixelProgram, bool& pixelStage);

 private:
  bool Vertices(const DrawCall& call, const d3d9::DeviceState& state);

  VertexFetch fetch_;
  VertexStage vertexStage_;
  PrimitiveAssembly assembly_;
  TriangleSetup setup_;
  PixelStage pixelStage_;
  OutputMerger merger_;
  std::vector<Worker> workers_;
  std::vector<std::int64_t> indices_, unique_;
  std::vector<std::uint32_t> order_;
  std::vector<ShadedVertex> vertices_;
  std::vector<AssembledTriangle> triangles_;
  std::vector<std::vector<std::uint8_t>> copies_;  // textures the draw also renders into
};

}  // namespace winsim::raster
