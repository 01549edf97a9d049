// IDirect3DDevice9: winsim's software device. The state lives in DeviceState; the methods are
// split by concern over device.cpp (life, reset, presentation, caps), device_resources.cpp,
// device_state.cpp, device_targets.cpp (targets, clears, copies), device_draw.cpp and
// device_rarely_used.cpp.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "d3d9/interfaces.h"
#include "d3d9/state.h"
#include "winsim/control.h"

namespace winsim::raster {
class Renderer;
struct DrawCall;
}  // namespace winsim::raster

namespace winsim::d3d9 {

class DeviceChild;
class Direct3D;

// What the effect framework tells the device about the pass in progress: the trace asks for its
// description only when it writes a draw line.
class EffectPassSource {
 public:
  // Called by DrawSuffix for the innermost pushed pass only; the text is appended after one space.
  virtual std::string DescribeActivePass() const = 0;
  // After a draw in the pass: trace lines of the effect's traced parameters.
  virtual void TraceParameterValues() const {}

 protected:
  // Protected and non-virtual: the device never deletes through this type and holds only raw
  // pointers in effectPasses_, so a source should be popped before it is destroyed.
  ~EffectPassSource() = default;
};
class StateBlock;
class Surface;
class VertexDeclaration;

// The device owns its implicit surfaces and FVF vertex declarations through unique_ptrs, holds
// bound objects through Binding slots and knows its children only as raw pointers in children_.
class Device final : public com::ComObject<IDirect3DDevice9> {
 public:
  // Stores the present parameters unchecked, builds the back buffer and optional depth surface
  // from them, then sets default state and bindings.
  Device(Direct3D* d3d, const DeviceConfig& config, const D3DCAPS9& caps, UINT adapter, D3DDEVTYPE type,
         HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters);
  // Releases an open state block and all bindings before any owned surface, since bindings can
  // point at those surfaces.
  ~Device() override;

  // Checks the presentation parameters and fills in the defaults Direct3D fills in.
  static HRESULT CompletePresentParameters(const DeviceConfig& config, D3DPRESENT_PARAMETERS* parameters);

  // ---- IDirect3DDevice9, in the SDK's order ----
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  // Reports a constant, not a running total.
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
  // Does nothing but return the Fault result.
  HRESULT STDMETHODCALLTYPE EvictManagedResources() override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** d3d) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override;
  // Only swap chain 0; windowed answers with the configured desktop, full screen with the back
  // buffer.
  HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* bitmap) override;
  void STDMETHODCALLTYPE SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL STDMETHODCALLTYPE ShowCursor(BOOL show) override;
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                                      IDirect3DSwapChain9** swapChain) override;
  HRESULT STDMETHODCALLTYPE GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override;
  UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override;
  // Fails with DEVICELOST while lost; on success writes the completed parameters back, replaces
  // both implicit surfaces and restores default state.
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
  // Copies no pixels; it only checks cooperation and traces.
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) override;
  // Each index below BackBufferCount returns the same surface with a new reference.
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                          IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) override;
  // Does nothing but return the Fault result.
  HRESULT STDMETHODCALLTYPE SetDialogBoxMode(BOOL enable) override;
  // One ramp is kept, for swap chain 0, starting as identity.
  void STDMETHODCALLTYPE SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  void STDMETHODCALLTYPE GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                                HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DCubeTexture9** texture, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                               D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                                               IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                          IDirect3DSurface9* dest, const POINT* destPoint) override;
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
  HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest) override;
  HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                        IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  // BeginScene and EndScene only toggle inScene_ and trace.
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* material) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override;
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD index, float* plane) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
  HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** block) override;
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9* status) override;
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* status) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* passes) override;
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT palette) override;
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* palette) override;
  HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* rect) override;
  HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(BOOL software) override;
  BOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override;
  HRESULT STDMETHODCALLTYPE SetNPatchMode(float segments) override;
  float STDMETHODCALLTYPE GetNPatchMode() override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                                 UINT vertices, UINT startIndex, UINT count) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT count,
                                                   const void* indices, D3DFORMAT indexFormat, const void* data,
                                                   UINT stride) override;
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT srcStart, UINT destIndex, UINT count, IDirect3DVertexBuffer9* dest,
                                            IDirect3DVertexDeclaration9* declaration, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                    IDirect3DVertexDeclaration9** declaration) override;
  HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT start, int* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                            UINT* stride) override;
  HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT stream, UINT setting) override;
  HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT stream, UINT* setting) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* indices) override;
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** indices) override;
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT start, int* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segments, const D3DRECTPATCH_INFO* info) override;
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) override;
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT handle) override;
  HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

  // ---- winsim ----
  void RegisterChild(DeviceChild* child) { children_.insert(child); }
  // Paired with RegisterChild by DeviceChild's constructor and destructor, so children_ follows
  // the living children that Reset asks through BlocksReset.
  void UnregisterChild(DeviceChild* child) { children_.erase(child); }
  // "surface#3": the next trace name of this kind of object.
  std::string NextName(const std::string& kind);
  // The caps copied at construction; GetDeviceCaps copies out the same struct.
  const D3DCAPS9& Caps() const { return caps_; }
  // True when the child's OwnerDevice is this device; false for null.
  bool Owns(DeviceChild* child) const;
  void CaptureInto(StateBlock& block);
  void ApplyFrom(StateBlock& block);
  // The effect pass in progress, for the draw lines of the trace; passes of different effects
  // nest, the innermost one is named.
  void PushEffectPass(const EffectPassSource* effect);
  // Popping an effect that was not pushed changes nothing; Reset empties the whole list.
  void PopEffectPass(const EffectPassSource* effect);
  // Device loss as simhost plays it: lost, then not reset until Reset succeeds.
  void SetLost(bool lost);
  // No reference is added, and each successful Reset replaces the surface, so the pointer must not
  // be kept across one.
  Surface* BackBuffer() { return backBuffer_.get(); }

 protected:
  const char* InterfaceName() const override { return "IDirect3DDevice9"; }
  // The back buffer size as "WxH".
  std::string Details() const override;

 private:
  // Ok becomes Lost by SetLost(true) from any state; Lost becomes NotReset by SetLost(false); a
  // Reset blocked by a child also gives NotReset; only a successful Reset gives Ok.
  enum class Cooperation { Ok, Lost, NotReset };

  // Rebuilds the implicit surfaces from present_; the constructor and Reset each call it before
  // SetDefaultState.
  void CreateImplicitSurfaces();
  // Restores default state, binds the back buffer and auto depth surface and sizes viewport and
  // scissor to present_.
  void SetDefaultState();
  // The state Set* calls write: the device's, or the state block being recorded.
  DeviceState& Target() { return recordingState_ ? *recordingState_ : state_; }
  // Null unless a state block is being recorded.
  StateMask* RecordingMask() { return recordingMask_; }
  // Suffix for trace draw lines: empty, or a space and the innermost pass's description.
  std::string DrawSuffix() const;
  // Rasterises a draw with the state bound now, when rendering is on (winsim::SetRendering).
  void Render(const raster::DrawCall& call);
  // The traced parameters of the innermost effect pass, after a draw.
  void TraceDrawnValues() const;
  RECT ClearArea(const Surface& target) const;

  // The Direct3D object the device came from; GetDirect3D hands it out with an added reference on
  // each call.
  Direct3D* d3d_;
  // Supplies the windowed back buffer size, the desktop size and the highest multisample type
  // allowed.
  DeviceConfig config_;
  D3DCAPS9 caps_;
  // Adapter, device type, focus window and behavior flags as passed to the constructor, returned
  // unchanged.
  D3DDEVICE_CREATION_PARAMETERS creation_;
  // The completed present parameters, read by the implicit surfaces, the default viewport, the
  // display mode and GetBackBuffer's index limit; only a successful Reset replaces them.
  D3DPRESENT_PARAMETERS present_;
  Cooperation cooperation_ = Cooperation::Ok;
  // True between BeginScene and EndScene; Reset clears it.
  bool inScene_ = false;
  // Set after construction; Reset moves it out and makes a new one in the same call.
  std::unique_ptr<Surface> backBuffer_;
  // Null when the parameters ask for no auto depth stencil.
  std::unique_ptr<Surface> autoDepthStencil_;
  // Implicit surfaces replaced by Reset while the application still referenced them; each later
  // Reset drops those whose public count has fallen to zero.
  std::vector<std::unique_ptr<Surface>> retiredSurfaces_;
  // Four render target slots; after defaults slot 0 is the back buffer and the others are empty.
  Binding<IDirect3DSurface9> renderTargets_[4];
  // The bound depth stencil; defaults to the auto depth surface, or none.
  Binding<IDirect3DSurface9> depthStencil_;
  DeviceState state_;
  StateBlock* recording_ = nullptr;  // owned (one reference) while BeginStateBlock is open
  // Cleared together with recording_ and recordingMask_, before the block is released.
  DeviceState* recordingState_ = nullptr;
  StateMask* recordingMask_ = nullptr;
  // Owned declarations keyed by DWORD, destroyed in the destructor before the surfaces.
  std::map<DWORD, std::unique_ptr<VertexDeclaration>> fvfDeclarations_;
  // Raw pointers without references: each child adds itself in its constructor and removes itself
  // in its destructor.
  std::set<DeviceChild*> children_;
  // Per-kind counters for NextName, counting from 1.
  std::map<std::string, int> nameCounters_;
  // Stack of active effect passes, innermost at the back, each at most once; Reset clears it.
  std::vector<const EffectPassSource*> effectPasses_;
  D3DCLIPSTATUS9 clipStatus_{};
  // Starts as the identity ramp set in the constructor.
  D3DGAMMARAMP gamma_{};
  UINT currentPalette_ = 0xFFFF;
  // Initialised from D3DCREATE_SOFTWARE_VERTEXPROCESSING in the behavior flags.
  BOOL softwareVertexProcessing_ = FALSE;
  BOOL cursorShown_ = FALSE;
  std::unique_ptr<raster::Renderer> renderer_;  // made by the first draw that renders
};

// The winsim device behind an interface pointer, or null for foreign objects.
Device* AsDevice(IDirect3DDevice9* device);

}  // namespace winsim::d3d9
