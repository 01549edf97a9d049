// Draw calls: checked as Direct3D checks them, recorded in the trace with the effect pass in
// progress, and rasterised (winsim/raster) when rendering is on.
#include <algorithm>
#include <atomic>

#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/shaders.h"
#include "d3d9/surface.h"
#include "d3d9/trace.h"
#include "raster/renderer.h"
#include "raster/vertex_fetch.h"
#include "winsim/control.h"

namespace winsim::d3d9 {
namespace {

// Gives the trace name of each primitive type a draw accepts, and nullptr for any other value; the
// draw entry points reject a null name with D3DERR_INVALIDCALL, so this lookup is also their type
// check.
const char* PrimitiveName(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return "POINTLIST";
    case D3DPT_LINELIST: return "LINELIST";
    case D3DPT_LINESTRIP: return "LINESTRIP";
    case D3DPT_TRIANGLELIST: return "TRIANGLELIST";
    case D3DPT_TRIANGLESTRIP: return "TRIANGLESTRIP";
    case D3DPT_TRIANGLEFAN: return "TRIANGLEFAN";
    default: return nullptr;
  }
}

// Every draw that passed its checks, for DrawCallCount.
std::atomic<uint64_t> drawCalls{0};

// Bytes per index: 4 only for D3DFMT_INDEX32 and 2 for anything else. DrawIndexedPrimitiveUP
// rejects other formats before it calls this.
UINT IndexBytes(D3DFORMAT format) { return format == D3DFMT_INDEX32 ? 4 : 2; }

// The program of a bound shader, or false (with its failure said once) when it cannot run.
template <class ShaderObject>
bool Runnable(ShaderObject* shader, std::shared_ptr<const fx::lane::Program>& program) {
  // A stage with no shader bound is runnable and leaves its program pointer null; only a bound
  // shader without a program stops the draw.
  if (!shader) return true;
  program = shader->Program();
  if (program) return true;
  // The reported flag lives on the shader object, so each shader's failure is printed once,
  // however many draws use it.
  if (!shader->reported) {
    shader->reported = true;
    const std::string& error = shader->ProgramError();
    raster::RenderMessage("draw skipped: " + (error.empty() ? shader->Name() + " has no code winsim can run" : error));
  }
  return false;
}

}  // namespace

// Collects the programs of the bound shaders, the four colour targets and the depth-stencil, then
// hands the call to a renderer that is created on the first draw. Draw returns an error string,
// empty on success, and sets pixelStage to say which stage failed.
void Device::Render(const raster::DrawCall& call) {
  std::shared_ptr<const fx::lane::Program> vertex, pixel;
  auto* vs = state_.vertexShader.get() ? dynamic_cast<VertexShader*>(state_.vertexShader.get()) : nullptr;
  auto* ps = state_.pixelShader.get() ? dynamic_cast<PixelShader*>(state_.pixelShader.get()) : nullptr;
  // If either shader cannot run, the whole draw is skipped and the renderer is never called.
  if (!Runnable(vs, vertex) || !Runnable(ps, pixel)) return;
  raster::DrawTargets targets;
  for (int i = 0; i < 4; ++i) targets.colors[i] = AsSurface(renderTargets_[i].get());
  targets.depthStencil = AsSurface(depthStencil_.get());
  if (!renderer_) renderer_ = std::make_unique<raster::Renderer>();
  bool pixelStage = false;
  const std::string error = renderer_->Draw(call, state_, targets, vertex, pixel, pixelStage);
  // A shader that ran past a limit is given up for the draw, and said once.
  bool* reported = pixelStage ? (ps ? &ps->reported : nullptr) : (vs ? &vs->reported : nullptr);
  // Stays silent on success and when the failing stage's shader has already reported. If that
  // stage has no shader, reported is null, so the message is printed on every such draw.
  if (error.empty() || (reported && *reported)) return;
  if (reported) *reported = true;
  raster::RenderMessage("draw skipped: " + error);
}

// The fault check comes before the argument checks, so an injected failure wins over invalid
// arguments. count is a number of primitives, not vertices.
HRESULT STDMETHODCALLTYPE Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawPrimitive")) return hr;
  if (!PrimitiveName(type) || !state_.declaration) return D3DERR_INVALIDCALL;
  // Only draws that passed their checks are counted. Relaxed ordering is enough because
  // DrawCallCount reads just the total.
  drawCalls.fetch_add(1, std::memory_order_relaxed);
  if (TraceEnabled())
    TraceLine(std::string("DrawPrimitive ") + PrimitiveName(type) + " start=" + std::to_string(startVertex) +
              " count=" + std::to_string(count) + DrawSuffix());
  // The values the draw uses are traced after the draw line, so they follow it in the trace.
  if (TraceEnabled()) TraceDrawnValues();
  if (raster::RenderingEnabled()) {
    raster::DrawCall call;
    call.type = type;
    call.primitives = count;
    call.startVertex = startVertex;
    Render(call);
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                                       UINT vertices, UINT startIndex, UINT count) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawIndexedPrimitive")) return hr;
  if (!PrimitiveName(type) || !state_.declaration || !state_.indices) return D3DERR_INVALIDCALL;
  drawCalls.fetch_add(1, std::memory_order_relaxed);
  if (TraceEnabled())
    TraceLine(std::string("DrawIndexedPrimitive ") + PrimitiveName(type) + " base=" + std::to_string(baseVertex) +
              " min=" + std::to_string(minIndex) + " vertices=" + std::to_string(vertices) +
              " start=" + std::to_string(startIndex) + " count=" + std::to_string(count) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
  if (raster::RenderingEnabled()) {
    raster::DrawCall call;
    call.type = type;
    call.primitives = count;
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.startIndex = startIndex;
    Render(call);
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawPrimitiveUP")) return hr;
  if (!PrimitiveName(type) || !data || stride == 0 || !state_.declaration) return D3DERR_INVALIDCALL;
  // Drawing from user memory leaves stream 0 unset, as Direct3D does.
  state_.streams[0].buffer.Reset(nullptr);
  // The chained assignment zeroes both the offset and the stride of stream 0.
  state_.streams[0].offset = state_.streams[0].stride = 0;
  drawCalls.fetch_add(1, std::memory_order_relaxed);
  if (TraceEnabled())
    TraceLine(std::string("DrawPrimitiveUP ") + PrimitiveName(type) + " count=" + std::to_string(count) +
              " stride=" + std::to_string(stride) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
  if (raster::RenderingEnabled()) {
    raster::DrawCall call;
    call.type = type;
    call.primitives = count;
    call.userVertices = data;
    call.userStride = stride;
    // Computes the size of the user vertex data: the vertex count implied by the primitive count,
    // times the stride, clamped to the UINT maximum instead of wrapping. For example, 6 implied
    // vertices at stride 32 give 192 bytes.
    call.userVertexBytes = UINT(std::min<std::size_t>(raster::VertexCountOf(type, count) * stride, UINT(-1)));
    Render(call);
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices,
                                                         UINT count, const void* indices, D3DFORMAT indexFormat,
                                                         const void* data, UINT stride) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawIndexedPrimitiveUP")) return hr;
  if (!PrimitiveName(type) || !indices || !data || stride == 0 || !state_.declaration) return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  // Stream 0 and the index buffer are left unset afterwards, as Direct3D does.
  state_.streams[0].buffer.Reset(nullptr);
  state_.streams[0].offset = state_.streams[0].stride = 0;
  // The index buffer binding is cleared as well, so a later DrawIndexedPrimitive fails until
  // SetIndices is called again.
  state_.indices.Reset(nullptr);
  drawCalls.fetch_add(1, std::memory_order_relaxed);
  if (TraceEnabled())
    TraceLine(std::string("DrawIndexedPrimitiveUP ") + PrimitiveName(type) + " min=" + std::to_string(minIndex) +
              " vertices=" + std::to_string(vertices) + " count=" + std::to_string(count) +
              " stride=" + std::to_string(stride) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
  if (raster::RenderingEnabled()) {
    raster::DrawCall call;
    call.type = type;
    call.primitives = count;
    call.indexed = true;
    call.userVertices = data;
    call.userStride = stride;
    // The vertex data covers indices 0 to minIndex+vertices-1. The count is clamped to
    // UINT(-1)/stride first, so multiplying by stride still fits in a UINT. For example, minIndex
    // 10, vertices 20 and stride 24 give 30*24 = 720 bytes.
    call.userVertexBytes = UINT(std::min<std::size_t>(std::size_t(minIndex) + vertices, UINT(-1) / stride) * stride);
    call.userIndices = indices;
    call.indexFormat = indexFormat;
    // The implied index count is clamped to UINT(-1)/4, so multiplying by 2 or 4 bytes cannot
    // overflow. For example, 6 INDEX16 indices give 12 bytes.
    call.userIndexBytes = UINT(std::min<std::size_t>(raster::VertexCountOf(type, count), UINT(-1) / 4) * IndexBytes(indexFormat));
    Render(call);
  }
  return D3D_OK;
}

}  // namespace winsim::d3d9

namespace winsim {

// Reads the counter kept by the four draw calls; nothing in these files ever resets it.
uint64_t DrawCallCount() { return d3d9::drawCalls.load(std::memory_order_relaxed); }

}  // namespace winsim
