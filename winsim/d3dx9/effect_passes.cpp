// Techniques and passes: selection, Begin/BeginPass/EndPass/End with their trace lines and the
// device's note of the pass in progress; the effect's device, pool, state manager and the calls
// that wait for the effect-file loader.
#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/trace.h"
#include "d3dx9/effect.h"

namespace winsim::d3dx9 {

std::string Effect::DescribeActivePass() const {
  return name_ + " technique=" + (current_ ? current_->name : std::string()) +
         " pass=" + (activePass_ ? activePass_->name : std::string());
}

HRESULT STDMETHODCALLTYPE Effect::SetTechnique(D3DXHANDLE technique) {
  if (HRESULT hr = Fault("ID3DXEffect::SetTechnique")) return hr;
  TechniqueRecord* t = FindTechnique(technique);
  if (!t) return D3DERR_INVALIDCALL;
  current_ = t;
  return D3D_OK;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetCurrentTechnique() { return reinterpret_cast<D3DXHANDLE>(current_); }

// Techniques carry no shaders until the effect-file loader provides them, so every technique
// validates.
HRESULT STDMETHODCALLTYPE Effect::ValidateTechnique(D3DXHANDLE technique) {
  if (HRESULT hr = Fault("ID3DXEffect::ValidateTechnique")) return hr;
  return FindTechnique(technique) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE Effect::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) {
  if (next) *next = nullptr;
  if (HRESULT hr = Fault("ID3DXEffect::FindNextValidTechnique")) return hr;
  if (!next) return D3DERR_INVALIDCALL;
  size_t start = 0;
  if (technique) {
    TechniqueRecord* t = FindTechnique(technique);
    if (!t) return D3DERR_INVALIDCALL;
    while (techniques_[start] != t) ++start;
    ++start;
  }
  if (start >= techniques_.size()) return S_FALSE;
  *next = reinterpret_cast<D3DXHANDLE>(techniques_[start]);
  return D3D_OK;
}

// Without shaders nothing tells which parameters a technique reads; all count as used.
BOOL STDMETHODCALLTYPE Effect::IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) {
  return FindParameter(parameter) && FindTechnique(technique) ? TRUE : FALSE;
}

HRESULT STDMETHODCALLTYPE Effect::Begin(UINT* passes, DWORD) {
  if (passes) *passes = 0;
  if (HRESULT hr = Fault("ID3DXEffect::Begin")) return hr;
  if (!current_) return D3DERR_INVALIDCALL;
  begun_ = true;
  beginPasses_ = UINT(current_->passes.size());
  if (passes) *passes = beginPasses_;
  if (d3d9::TraceEnabled())
    d3d9::TraceLine("Begin " + name_ + " technique=" + current_->name + " passes=" + std::to_string(beginPasses_));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::BeginPass(UINT pass) {
  if (HRESULT hr = Fault("ID3DXEffect::BeginPass")) return hr;
  if (!begun_ || activePass_ || !current_ || pass >= current_->passes.size()) return D3DERR_INVALIDCALL;
  activePass_ = current_->passes[pass];
  if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PushEffectPass(this);
  if (d3d9::TraceEnabled()) d3d9::TraceLine("BeginPass " + DescribeActivePass());
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::CommitChanges() { return Fault("ID3DXEffect::CommitChanges"); }

HRESULT STDMETHODCALLTYPE Effect::EndPass() {
  if (HRESULT hr = Fault("ID3DXEffect::EndPass")) return hr;
  if (!activePass_) return D3DERR_INVALIDCALL;
  activePass_ = nullptr;
  if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PopEffectPass(this);
  if (d3d9::TraceEnabled()) d3d9::TraceLine("EndPass " + name_);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::End() {
  if (HRESULT hr = Fault("ID3DXEffect::End")) return hr;
  if (!begun_) return D3D_OK;
  if (activePass_) {
    activePass_ = nullptr;
    if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PopEffectPass(this);
  }
  begun_ = false;
  if (d3d9::TraceEnabled()) d3d9::TraceLine("End " + name_);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetDevice(LPDIRECT3DDEVICE9* device) {
  if (device) *device = nullptr;
  if (HRESULT hr = Fault("ID3DXEffect::GetDevice")) return hr;
  if (!device) return D3DERR_INVALIDCALL;
  *device = device_;
  device_->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetPool(LPD3DXEFFECTPOOL* pool) {
  if (pool) *pool = nullptr;
  if (HRESULT hr = Fault("ID3DXEffect::GetPool")) return hr;
  if (!pool) return D3DERR_INVALIDCALL;
  *pool = pool_;
  if (pool_) pool_->AddRef();
  return D3D_OK;
}

// The effect holds no default-pool resources of its own yet: loss and reset only end a pass.
HRESULT STDMETHODCALLTYPE Effect::OnLostDevice() {
  if (HRESULT hr = Fault("ID3DXEffect::OnLostDevice")) return hr;
  if (activePass_ || begun_) {
    if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PopEffectPass(this);
  }
  activePass_ = nullptr;
  begun_ = false;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::OnResetDevice() { return Fault("ID3DXEffect::OnResetDevice"); }

HRESULT STDMETHODCALLTYPE Effect::SetStateManager(LPD3DXEFFECTSTATEMANAGER manager) {
  if (manager) manager->AddRef();
  if (stateManager_) stateManager_->Release();
  stateManager_ = manager;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetStateManager(LPD3DXEFFECTSTATEMANAGER* manager) {
  if (!manager) return D3DERR_INVALIDCALL;
  *manager = stateManager_;
  if (stateManager_) stateManager_->AddRef();
  return D3D_OK;
}

// Parameter blocks and cloning come with the effect-file loader.
HRESULT STDMETHODCALLTYPE Effect::BeginParameterBlock() { return E_NOTIMPL; }
D3DXHANDLE STDMETHODCALLTYPE Effect::EndParameterBlock() { return nullptr; }
HRESULT STDMETHODCALLTYPE Effect::ApplyParameterBlock(D3DXHANDLE) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE Effect::DeleteParameterBlock(D3DXHANDLE) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Effect::CloneEffect(LPDIRECT3DDEVICE9, LPD3DXEFFECT* effect) {
  if (effect) *effect = nullptr;
  return E_NOTIMPL;
}

}  // namespace winsim::d3dx9
