// The device's life: creation with its implicit surfaces, cooperative level, Reset, Present,
// capabilities, naming of children and the control-surface hooks.
#include "d3d9/device.h"

#include <cstring>

#include "com/fault.h"
#include "d3d9/direct3d.h"
#include "d3d9/formats.h"
#include "d3d9/state_block.h"
#include "d3d9/surface.h"
#include "d3d9/trace.h"
#include "d3d9/vertex_declaration.h"
#include "raster/renderer.h"

namespace winsim::d3d9 {

// The cast goes through IDirect3DDevice9, so the IUnknown returned is the one that interface
// inherits.
IUnknown* DeviceUnknown(Device* device) { return static_cast<IDirect3DDevice9*>(device); }
IDirect3DDevice9* DeviceInterface(Device* device) { return device; }
// A null pointer gives null, and dynamic_cast gives null for any IDirect3DDevice9 that is not a
// Device, so pointers from elsewhere can be passed.
Device* AsDevice(IDirect3DDevice9* device) { return device ? dynamic_cast<Device*>(device) : nullptr; }

// Validates and fills pp in place, returning at the first failure, so on error pp may already hold
// some filled-in defaults; Reset passes a copy, so its caller's struct changes only on success.
// Example: windowed with width 0, height 0, format UNKNOWN and count 0 ends with config's back
// buffer size, X8R8G8B8 and one buffer.
HRESULT Device::CompletePresentParameters(const DeviceConfig& config, D3DPRESENT_PARAMETERS* pp) {
  if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (pp->BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) return D3DERR_INVALIDCALL;
  if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
  // Windowed mode borrows the size from config and a default format; full screen must name all
  // three, else INVALIDCALL.
  if (pp->Windowed) {
    if (pp->BackBufferWidth == 0) pp->BackBufferWidth = config.backBufferWidth;
    if (pp->BackBufferHeight == 0) pp->BackBufferHeight = config.backBufferHeight;
    if (pp->BackBufferFormat == D3DFMT_UNKNOWN) pp->BackBufferFormat = D3DFMT_X8R8G8B8;
  } else if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 || pp->BackBufferFormat == D3DFMT_UNKNOWN) {
    return D3DERR_INVALIDCALL;
  }
  const FormatInfo* format = FindFormat(pp->BackBufferFormat);
  if (!format || !format->renderTarget) return D3DERR_INVALIDCALL;
  if (pp->EnableAutoDepthStencil) {
    const FormatInfo* depth = FindFormat(pp->AutoDepthStencilFormat);
    if (!depth || depth->kind != FormatKind::Depth) return D3DERR_INVALIDCALL;
  }
  // The type's enum value is compared as a number against config.maxMultiSampleType and gives
  // NOTAVAILABLE rather than INVALIDCALL; any multisampling also needs the DISCARD swap effect.
  if (UINT(pp->MultiSampleType) > config.maxMultiSampleType) return D3DERR_NOTAVAILABLE;
  if (pp->MultiSampleType != D3DMULTISAMPLE_NONE && pp->SwapEffect != D3DSWAPEFFECT_DISCARD) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// The present parameters are stored as given, without CompletePresentParameters; the implicit
// surfaces must exist before SetDefaultState binds them, hence the order at the end.
Device::Device(Direct3D* d3d, const DeviceConfig& config, const D3DCAPS9& caps, UINT adapter, D3DDEVTYPE type,
               HWND focusWindow, DWORD behaviorFlags, const D3DPRESENT_PARAMETERS& parameters)
    : ComObject(com::Lifetime::Own, static_cast<IDirect3D9*>(d3d), nullptr),
      d3d_(d3d),
      config_(config),
      caps_(caps),
      creation_{adapter, type, focusWindow, behaviorFlags},
      present_(parameters) {
  softwareVertexProcessing_ = (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
  for (int i = 0; i < 256; ++i) {
    // Identity gamma ramp: i * 257 spreads 0..255 over the full 16-bit range, e.g. 255 * 257 =
    // 65535 and 128 * 257 = 32896.
    gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = WORD(i * 257);
  }
  CreateImplicitSurfaces();
  SetDefaultState();
}

Device::~Device() {
  // Everything bound goes first, while the device's members are still whole: unbinding may end
  // objects whose destructors unregister here.
  if (recording_) {
    // The pointers are cleared before Release, so Target() and RecordingMask() no longer reach the
    // block if that Release destroys it.
    StateBlock* block = recording_;
    recording_ = nullptr;
    recordingState_ = nullptr;
    recordingMask_ = nullptr;
    block->Release();
  }
  // Bindings are dropped before the owned surfaces below are destroyed, since render target 0 and
  // the depth binding can point at backBuffer_ and autoDepthStencil_.
  for (auto& target : renderTargets_) target.Reset(nullptr);
  depthStencil_.Reset(nullptr);
  state_.ReleaseBindings();
  fvfDeclarations_.clear();
  backBuffer_.reset();
  autoDepthStencil_.reset();
  // Implicit surfaces retired by earlier Resets go last.
  retiredSurfaces_.clear();
}

void Device::CreateImplicitSurfaces() {
  Surface::Setup back;
  back.desc = {present_.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
               present_.MultiSampleType, present_.MultiSampleQuality, present_.BackBufferWidth,
               present_.BackBufferHeight};
  // Lockability follows the present flag; the depth surface below is lockable only for the two
  // lockable depth formats.
  back.lockable = present_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  back.lifetime = com::Lifetime::ParentOwned;
  back.name = "backbuffer";
  backBuffer_ = std::make_unique<Surface>(this, back);
  // With no auto depth stencil requested the pointer stays null, and SetDefaultState then binds no
  // depth surface.
  autoDepthStencil_.reset();
  if (present_.EnableAutoDepthStencil) {
    Surface::Setup depth;
    depth.desc = {present_.AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                  present_.MultiSampleType, present_.MultiSampleQuality, present_.BackBufferWidth,
                  present_.BackBufferHeight};
    depth.lockable = present_.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE ||
                     present_.AutoDepthStencilFormat == D3DFMT_D32F_LOCKABLE;
    depth.lifetime = com::Lifetime::ParentOwned;
    depth.name = "autodepthstencil";
    autoDepthStencil_ = std::make_unique<Surface>(this, depth);
  }
}

void Device::SetDefaultState() {
  // SetDefaults is told whether an auto depth surface exists; render target 0 becomes the back
  // buffer and slots 1 to 3 are emptied.
  state_.SetDefaults(autoDepthStencil_ != nullptr);
  renderTargets_[0].Reset(backBuffer_.get());
  for (int i = 1; i < 4; ++i) renderTargets_[i].Reset(nullptr);
  depthStencil_.Reset(autoDepthStencil_.get());
  // Viewport and scissor cover the whole back buffer: for 800x600 the viewport is {0, 0, 800, 600}
  // with depth 0 to 1 and the scissor rect is {0, 0, 800, 600}.
  state_.viewport = {0, 0, present_.BackBufferWidth, present_.BackBufferHeight, 0.0f, 1.0f};
  state_.scissor = {0, 0, LONG(present_.BackBufferWidth), LONG(present_.BackBufferHeight)};
}

// Counters are per kind, start from the map's default 0 and are pre-incremented, so the first
// "surface" is "surface#1" and the next "surface#2".
std::string Device::NextName(const std::string& kind) { return kind + "#" + std::to_string(++nameCounters_[kind]); }

// A null child is never owned.
bool Device::Owns(DeviceChild* child) const { return child && child->OwnerDevice() == this; }

std::string Device::Details() const {
  // Trace details are the back buffer size, e.g. "800x600".
  return std::to_string(present_.BackBufferWidth) + "x" + std::to_string(present_.BackBufferHeight);
}

void Device::PushEffectPass(const EffectPassSource* effect) {
  // Removing it first keeps each effect in the list at most once and moves a re-pushed one to the
  // back, which is the innermost place.
  PopEffectPass(effect);
  effectPasses_.push_back(effect);
}

void Device::PopEffectPass(const EffectPassSource* effect) {
  // Only the first match is erased; an effect not in the list is ignored.
  for (auto it = effectPasses_.begin(); it != effectPasses_.end(); ++it) {
    if (*it == effect) {
      effectPasses_.erase(it);
      return;
    }
  }
}

std::string Device::DrawSuffix() const {
  // Empty with no pass active, otherwise a space and then the innermost pass's description.
  return effectPasses_.empty() ? std::string() : " " + effectPasses_.back()->DescribeActivePass();
}

void Device::TraceDrawnValues() const {
  if (!effectPasses_.empty()) effectPasses_.back()->TraceParameterValues();
}

void Device::SetLost(bool lost) {
  // Losing always wins; regaining only moves Lost to NotReset and leaves Ok and NotReset as they
  // were, so only Reset brings the device back to Ok.
  if (lost) {
    cooperation_ = Cooperation::Lost;
  } else if (cooperation_ == Cooperation::Lost) {
    cooperation_ = Cooperation::NotReset;
  }
}

HRESULT STDMETHODCALLTYPE Device::TestCooperativeLevel() {
  // A nonzero Fault result is returned before the real answer.
  if (HRESULT hr = Fault("IDirect3DDevice9::TestCooperativeLevel")) return hr;
  switch (cooperation_) {
    case Cooperation::Lost: return D3DERR_DEVICELOST;
    case Cooperation::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
  }
}

// A fixed 512 MiB (536870912 bytes), whatever has been allocated.
UINT STDMETHODCALLTYPE Device::GetAvailableTextureMem() { return 512u << 20; }

HRESULT STDMETHODCALLTYPE Device::EvictManagedResources() { return Fault("IDirect3DDevice9::EvictManagedResources"); }

HRESULT STDMETHODCALLTYPE Device::GetDirect3D(IDirect3D9** d3d) {
  // The out pointer is cleared before Fault, so a failing call leaves null rather than stale data.
  if (d3d) *d3d = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetDirect3D")) return hr;
  if (!d3d) return D3DERR_INVALIDCALL;
  *d3d = d3d_;
  // The caller receives its own reference.
  d3d_->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetDeviceCaps")) return hr;
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetDisplayMode")) return hr;
  if (swapChain != 0 || !mode) return D3DERR_INVALIDCALL;
  // Windowed reports the desktop size from config, full screen reports the back buffer; both claim
  // 60 Hz.
  if (present_.Windowed) {
    *mode = {config_.displayWidth, config_.displayHeight, 60, D3DFMT_X8R8G8B8};
  } else {
    *mode = {present_.BackBufferWidth, present_.BackBufferHeight, 60, present_.BackBufferFormat};
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetCreationParameters")) return hr;
  if (!parameters) return D3DERR_INVALIDCALL;
  *parameters = creation_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (HRESULT hr = Fault("IDirect3DDevice9::Reset")) return hr;
  if (!parameters) return D3DERR_INVALIDCALL;
  // A lost device refuses Reset without changing anything; only after SetLost(false) moves it to
  // NotReset can it be reset.
  if (cooperation_ == Cooperation::Lost) return D3DERR_DEVICELOST;
  // Checks run on a copy, so a rejected call leaves the caller's struct and the device as they
  // were.
  D3DPRESENT_PARAMETERS completed = *parameters;
  if (HRESULT hr = CompletePresentParameters(config_, &completed)) return hr;

  // Everything bound is let go first, as Direct3D does; what the application still holds decides.
  if (recording_) {
    StateBlock* block = recording_;
    recording_ = nullptr;
    recordingState_ = nullptr;
    recordingMask_ = nullptr;
    block->Release();
  }
  for (auto& target : renderTargets_) target.Reset(nullptr);
  depthStencil_.Reset(nullptr);
  state_.ReleaseBindings();
  effectPasses_.clear();
  inScene_ = false;
  // The scan follows the unbinding, so a Reset that fails here still leaves nothing bound, no
  // recording, no scene open and no effect pass, with the device in NotReset.
  for (DeviceChild* child : children_) {
    if (child->BlocksReset()) {
      cooperation_ = Cooperation::NotReset;  // the device stays unusable until a Reset succeeds
      return D3DERR_INVALIDCALL;
    }
  }
  *parameters = completed;
  present_ = completed;
  // New implicit surfaces; an old one that the application still holds stays until it is let go
  // (its references count on the device), the others go now, so that resets cost no memory.
  retiredSurfaces_.push_back(std::move(backBuffer_));
  if (autoDepthStencil_) retiredSurfaces_.push_back(std::move(autoDepthStencil_));
  // Surfaces whose PublicRefs reached zero are destroyed now; the rest wait in retiredSurfaces_
  // for a later Reset or the destructor.
  std::erase_if(retiredSurfaces_, [](const std::unique_ptr<Surface>& surface) { return surface->PublicRefs() == 0; });
  CreateImplicitSurfaces();
  SetDefaultState();
  // Success also clears a NotReset left by an earlier failure.
  cooperation_ = Cooperation::Ok;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  if (HRESULT hr = Fault("IDirect3DDevice9::Present")) return hr;
  // NotReset gives DEVICELOST here too; the rectangles, window and region are ignored.
  if (cooperation_ != Cooperation::Ok) return D3DERR_DEVICELOST;
  if (TraceEnabled()) TraceLine("Present");
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                                                IDirect3DSurface9** surface) {
  // Cleared before Fault, so any failure returns null.
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetBackBuffer")) return hr;
  // Every back buffer of the chain is the same simulated surface: nothing is ever flipped.
  if (swapChain != 0 || index >= present_.BackBufferCount || !surface) return D3DERR_INVALIDCALL;
  *surface = backBuffer_.get();
  (*surface)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) {
  // Always reports outside vertical blank at scanline 0.
  if (swapChain != 0 || !status) return D3DERR_INVALIDCALL;
  *status = {FALSE, 0};
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetDialogBoxMode(BOOL) { return Fault("IDirect3DDevice9::SetDialogBoxMode"); }

void STDMETHODCALLTYPE Device::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp) {
  // Only swap chain 0 is kept; flags are ignored and a null ramp changes nothing.
  if (swapChain == 0 && ramp) gamma_ = *ramp;
}

void STDMETHODCALLTYPE Device::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) {
  if (swapChain == 0 && ramp) *ramp = gamma_;
}

HRESULT STDMETHODCALLTYPE Device::BeginScene() {
  if (HRESULT hr = Fault("IDirect3DDevice9::BeginScene")) return hr;
  // Scenes do not nest: a second BeginScene fails until EndScene, and Reset also closes an open
  // scene.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  if (TraceEnabled()) TraceLine("BeginScene");
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::EndScene() {
  if (HRESULT hr = Fault("IDirect3DDevice9::EndScene")) return hr;
  // EndScene without an open scene fails.
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  if (TraceEnabled()) TraceLine("EndScene");
  return D3D_OK;
}

}  // namespace winsim::d3d9

namespace winsim {

void SetDeviceLost(IDirect3DDevice9* device, bool lost) {
  // Null and pointers that are not winsim devices are ignored.
  if (d3d9::Device* d = d3d9::AsDevice(device)) d->SetLost(lost);
}

}  // namespace winsim
