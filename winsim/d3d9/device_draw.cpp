// Draw calls: checked as Direct3D checks them and recorded in the trace with the effect pass in
// progress. winsim does not rasterise; what a draw would change is what the trace says.
#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/trace.h"

namespace winsim::d3d9 {
namespace {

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

}  // namespace

HRESULT STDMETHODCALLTYPE Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawPrimitive")) return hr;
  if (!PrimitiveName(type) || !state_.declaration) return D3DERR_INVALIDCALL;
  if (TraceEnabled())
    TraceLine(std::string("DrawPrimitive ") + PrimitiveName(type) + " start=" + std::to_string(startVertex) +
              " count=" + std::to_string(count) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                                       UINT vertices, UINT startIndex, UINT count) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawIndexedPrimitive")) return hr;
  if (!PrimitiveName(type) || !state_.declaration || !state_.indices) return D3DERR_INVALIDCALL;
  if (TraceEnabled())
    TraceLine(std::string("DrawIndexedPrimitive ") + PrimitiveName(type) + " base=" + std::to_string(baseVertex) +
              " min=" + std::to_string(minIndex) + " vertices=" + std::to_string(vertices) +
              " start=" + std::to_string(startIndex) + " count=" + std::to_string(count) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) {
  if (HRESULT hr = Fault("IDirect3DDevice9::DrawPrimitiveUP")) return hr;
  if (!PrimitiveName(type) || !data || stride == 0 || !state_.declaration) return D3DERR_INVALIDCALL;
  // Drawing from user memory leaves stream 0 unset, as Direct3D does.
  state_.streams[0].buffer.Reset(nullptr);
  state_.streams[0].offset = state_.streams[0].stride = 0;
  if (TraceEnabled())
    TraceLine(std::string("DrawPrimitiveUP ") + PrimitiveName(type) + " count=" + std::to_string(count) +
              " stride=" + std::to_string(stride) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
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
  state_.indices.Reset(nullptr);
  if (TraceEnabled())
    TraceLine(std::string("DrawIndexedPrimitiveUP ") + PrimitiveName(type) + " min=" + std::to_string(minIndex) +
              " vertices=" + std::to_string(vertices) + " count=" + std::to_string(count) +
              " stride=" + std::to_string(stride) + DrawSuffix());
  if (TraceEnabled()) TraceDrawnValues();
  return D3D_OK;
}

}  // namespace winsim::d3d9
