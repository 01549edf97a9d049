// One draw through the stages: vertices fetched and shaded in parallel batches, primitives
// assembled and clipped, triangles set up and binned, tiles rasterised in parallel.
#include "raster/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/buffers.h"
#include "d3d9/state.h"
#include "d3d9/surface.h"
#include "d3d9/vertex_declaration.h"
#include "raster/thread_pool.h"

namespace winsim::raster {
namespace {

// A draw of more vertices than this is skipped rather than given the memory it asks for.
constexpr std::size_t kMaxDrawVertices = std::size_t(1) << 20;
// Vertices are shaded in pool tasks of this many each.
constexpr int kVertexBatch = 1024;

// The result can be empty, with left >= right; Draw checks for that before drawing.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

RECT Bounds(const d3d9::Image& image) { return RECT{0, 0, LONG(image.Width()), LONG(image.Height())}; }

// Float render states are stored as their bits in a DWORD; NaN or infinity is read as 0.
float FloatState(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Vertices(const DrawCall& call, const d3d9::DeviceState& state) {
  StreamData streams[16];
  for (int i = 0; i < 16; ++i) {
    const d3d9::StreamSlot& slot = state.streams[i];
    // The UP forms replace stream 0 with the caller's memory, at offset 0.
    if (i == 0 && call.userVertices) {
      streams[i] = {static_cast<const std::uint8_t*>(call.userVertices), call.userVertexBytes, 0, call.userStride};
    } else if (auto* buffer = slot.buffer.get() ? dynamic_cast<d3d9::VertexBuffer*>(slot.buffer.get()) : nullptr) {
      streams[i] = {buffer->Bytes().data(), buffer->Bytes().size(), slot.offset, slot.stride};
    }
  }
  auto* declaration = dynamic_cast<d3d9::VertexDeclaration*>(state.declaration.get());
  if (!declaration) return false;
  fetch_.Bind(declaration->Elements(), streams);
  const std::size_t count = VertexCountOf(call.type, call.primitives);
  // The limit is checked before any index or vertex memory is sized to the count.
  if (count > kMaxDrawVertices) {
    RenderMessage("draw skipped: " + std::to_string(count) + " vertices are more than a draw may have (" +
                  std::to_string(kMaxDrawVertices) + ")");
    return false;
  }
  indices_.clear();
  if (call.indexed) {
    const std::uint8_t* data = static_cast<const std::uint8_t*>(call.userIndices);
    std::size_t bytes = call.userIndexBytes;
    D3DFORMAT format = call.indexFormat;
    if (!data) {
      auto* buffer = state.indices.get() ? dynamic_cast<d3d9::IndexBuffer*>(state.indices.get()) : nullptr;
      if (!buffer) return false;
      data = buffer->Bytes().data();
      bytes = buffer->Bytes().size();
      format = buffer->Description().Format;
    }
    ReadIndices(data, bytes, format, call.startIndex, count, call.baseVertex, indices_);
  } else {
    // A non-indexed draw uses consecutive vertices from startVertex, which are already sorted and
    // unique.
    for (std::size_t i = 0; i < count; ++i) indices_.push_back(std::int64_t(call.startVertex) + std::int64_t(i));
  }
  // Every vertex is shaded once, however often the indices name it.
  unique_ = indices_;
  if (call.indexed) {
    std::sort(unique_.begin(), unique_.end());
    unique_.erase(std::unique(unique_.begin(), unique_.end()), unique_.end());
  }
  order_.resize(indices_.size());
  for (std::size_t i = 0; i < indices_.size(); ++i) {
    // order_[i] is the slot of indices_[i] in unique_, and so in vertices_: indices 7, 3, 7 give
    // unique 3, 7 and order 1, 0, 1.
    order_[i] = call.indexed ? std::uint32_t(std::lower_bound(unique_.begin(), unique_.end(), indices_[i]) - unique_.begin())
                             : std::uint32_t(i);
  }
  return true;
}

std::string Renderer::Draw(const DrawCall& call, const d3d9::DeviceState& state, const DrawTargets& targets,
                           std::shared_ptr<const fx::lane::Program> vertexProgram,
                           std::shared_ptr<const fx::lane::Program> pixelProgram, bool& pixelStage) {
  // pixelStage becomes true only once the tiles have been run.
  pixelStage = false;
  d3d9::Image* images[4] = {};
  for (int i = 0; i < 4; ++i)
    if (targets.colors[i] && targets.colors[i]->Pixels().IsColor()) images[i] = &targets.colors[i]->Pixels();
  if (!images[0]) return {};
  const D3DVIEWPORT9& vp = state.viewport;
  RECT area{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
  for (d3d9::Image* image : images)
    if (image) area = Intersect(area, Bounds(*image));
  d3d9::Image* depth = nullptr;
  const DWORD* rs = state.renderStates;
  // The depth-stencil surface is bound only when the depth test or the stencil test is on.
  if (targets.depthStencil && targets.depthStencil->Pixels().IsDepth() && (rs[D3DRS_ZENABLE] || rs[D3DRS_STENCILENABLE])) {
    depth = &targets.depthStencil->Pixels();
    area = Intersect(area, Bounds(*depth));
  }
  if (rs[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, state.scissor);
  // An empty area or a zero-sized viewport draws nothing and returns no error.
  if (area.left >= area.right || area.top >= area.bottom || vp.Width == 0 || vp.Height == 0) return {};
  if (!Vertices(call, state)) return {};

  ThreadPool& pool = ThreadPool::Shared();
  workers_.resize(std::size_t(pool.Workers()));
  // A worker that reports an error skips its later batches and tiles.
  for (Worker& worker : workers_) worker.error.clear();
  vertexStage_.Prepare(std::move(vertexProgram), fetch_, state);
  // The pool starts with one slot per unique vertex; clipping and widening append after these.
  vertices_.resize(unique_.size());
  const int batches = int((unique_.size() + kVertexBatch - 1) / kVertexBatch);
  pool.Run(batches, [&](int batch, int w) {
    Worker& worker = workers_[std::size_t(w)];
    if (!worker.error.empty()) return;
    const std::size_t first = std::size_t(batch) * kVertexBatch;
    const std::size_t count = std::min<std::size_t>(kVertexBatch, unique_.size() - first);
    vertexStage_.Shade(unique_.data() + first, count, vertices_.data() + first, worker.vertexMachine,
                       worker.vertexTextures, worker.error);
  });
  // The first worker error ends the draw before assembly.
  for (const Worker& worker : workers_)
    if (!worker.error.empty()) return worker.error;

  triangles_.clear();
  assembly_.Assemble(call.type, call.primitives, order_, vp, vertices_, vertexStage_.Layout().count, triangles_);

  SetupState setup;
  setup.viewport = vp;
  setup.area = area;
  setup.cullMode = rs[D3DRS_CULLMODE];
  setup.depthBias = FloatState(rs[D3DRS_DEPTHBIAS]);
  setup.slopeScaleDepthBias = FloatState(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  // Prepare fills setup.components, the values setup must make planes for, so it runs before
  // Begin.
  pixelStage_.Prepare(std::move(pixelProgram), vertexStage_.Layout(), state, setup.components);
  // Copies are taken after Prepare has bound this draw's textures and before any tile writes the
  // targets.
  pixelStage_.DetachFrom(images);
  setup_.Begin(setup);
  for (const AssembledTriangle& t : triangles_)
    setup_.Add(vertices_[t.v[0]], vertices_[t.v[1]], vertices_[t.v[2]], t.cullable);
  setup_.Bin();

  // The merger needs the pixel stage's targets, depth writes and discards, so it is prepared after
  // the pixel stage.
  merger_.Prepare(images, depth, rs, pixelStage_.TargetsWritten(), pixelStage_.WritesDepth(), pixelStage_.Discards());
  const TileWork work{&setup_, &pixelStage_, &merger_};
  pool.Run(setup_.TileCount(), [&](int tile, int w) {
    Worker& worker = workers_[std::size_t(w)];
    if (worker.error.empty()) RasterTile(work, tile, worker);
  });
  pixelStage = true;
  for (const Worker& worker : workers_)
    if (!worker.error.empty()) return worker.error;
  return {};
}

}  // namespace winsim::raster
