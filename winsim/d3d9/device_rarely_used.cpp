// Device methods the plug-in does not use: declared with the SDK's signatures and answered the
// way a device without the feature answers (cursors, extra swap chains, palettes, patches,
// queries, ProcessVertices).
#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/surface.h"

namespace winsim::d3d9 {

HRESULT STDMETHODCALLTYPE Device::SetCursorProperties(UINT, UINT, IDirect3DSurface9* bitmap) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetCursorProperties")) return hr;
  return AsSurface(bitmap) ? D3D_OK : D3DERR_INVALIDCALL;
}

void STDMETHODCALLTYPE Device::SetCursorPosition(int, int, DWORD) {}

BOOL STDMETHODCALLTYPE Device::ShowCursor(BOOL show) {
  BOOL previous = cursorShown_;
  cursorShown_ = show;
  return previous;
}

HRESULT STDMETHODCALLTYPE Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** swapChain) {
  if (swapChain) *swapChain = nullptr;
  return D3DERR_NOTAVAILABLE;  // winsim devices have their implicit swap chain only
}

HRESULT STDMETHODCALLTYPE Device::GetSwapChain(UINT, IDirect3DSwapChain9** swapChain) {
  if (swapChain) *swapChain = nullptr;
  return D3DERR_INVALIDCALL;  // the implicit swap chain has no object in winsim
}

UINT STDMETHODCALLTYPE Device::GetNumberOfSwapChains() { return 1; }

HRESULT STDMETHODCALLTYPE Device::SetPaletteEntries(UINT, const PALETTEENTRY*) {
  return D3DERR_INVALIDCALL;  // no palettised formats
}

HRESULT STDMETHODCALLTYPE Device::GetPaletteEntries(UINT, PALETTEENTRY*) { return D3DERR_INVALIDCALL; }

HRESULT STDMETHODCALLTYPE Device::SetCurrentTexturePalette(UINT palette) {
  currentPalette_ = palette;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetCurrentTexturePalette(UINT* palette) {
  if (!palette) return D3DERR_INVALIDCALL;
  *palette = currentPalette_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*,
                                                  IDirect3DVertexDeclaration9*, DWORD) {
  return D3DERR_INVALIDCALL;  // no software vertex pipeline in winsim
}

HRESULT STDMETHODCALLTYPE Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
  return D3DERR_INVALIDCALL;  // the caps report no patch support
}

HRESULT STDMETHODCALLTYPE Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
  return D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE Device::DeletePatch(UINT) { return D3DERR_INVALIDCALL; }

HRESULT STDMETHODCALLTYPE Device::CreateQuery(D3DQUERYTYPE, IDirect3DQuery9** query) {
  if (query) *query = nullptr;
  return D3DERR_NOTAVAILABLE;  // no query type is supported
}

}  // namespace winsim::d3d9
