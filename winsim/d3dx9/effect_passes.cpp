// Techniques and passes: selection, validation against the device's shader versions,
// Begin/BeginPass/EndPass/End with their trace lines and the device's note of the pass in
// progress; the effect's device, pool and state manager.
#include <algorithm>
#include <cstring>

#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/trace.h"
#include "d3dx9/effect.h"

namespace winsim::d3dx9 {
namespace {

// Whether a device whose highest shader version is `device` (a version token) runs a shader of
// version `shader`. The 2_x versions of the 2_a and 2_b profiles need a shader model 3 device or
// a shader model 2 device whose caps give it that profile; software versions never run.
bool Reaches(DWORD device, DWORD shader, const char* deviceProfile) {
  const DWORD need = shader & 0xFFFF, have = device & 0xFFFF;
  if ((need & 0xFF) == 0xFF) return false;
  if (need == 0x0201 && have == 0x0200) {
    return deviceProfile && (std::strcmp(deviceProfile + 3, "2_a") == 0 || std::strcmp(deviceProfile + 3, "2_b") == 0);
  }
  return need <= have;
}

}  // namespace

bool Effect::Runs(const TechniqueRecord& technique) const {
  D3DCAPS9 caps{};
  if (FAILED(device_->GetDeviceCaps(&caps))) return false;
  for (const PassRecord* pass : technique.passes) {
    const std::vector<DWORD>& vs = pass->source->vertexShader;
    const std::vector<DWORD>& ps = pass->source->pixelShader;
    if (!vs.empty() && !Reaches(caps.VertexShaderVersion, vs[0], D3DXGetVertexShaderProfile(device_))) return false;
    if (!ps.empty() && !Reaches(caps.PixelShaderVersion, ps[0], D3DXGetPixelShaderProfile(device_))) return false;
  }
  return true;
}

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

// A technique is valid when the device's shader versions reach every shader of its passes.
HRESULT STDMETHODCALLTYPE Effect::ValidateTechnique(D3DXHANDLE technique) {
  if (HRESULT hr = Fault("ID3DXEffect::ValidateTechnique")) return hr;
  TechniqueRecord* t = FindTechnique(technique);
  if (!t) return D3DERR_INVALIDCALL;
  return Runs(*t) ? D3D_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE Effect::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) {
  if (next) *next = nullptr;
  if (HRESULT hr = Fault("ID3DXEffect::FindNextValidTechnique")) return hr;
  if (!next) return D3DERR_INVALIDCALL;
  size_t start = 0;
  if (technique) {
    TechniqueRecord* t = FindTechnique(technique);
    if (!t) return D3DERR_INVALIDCALL;
    start = size_t(t - techniques_.data()) + 1;
  }
  for (size_t i = start; i < techniques_.size(); ++i) {
    if (!Runs(techniques_[i])) continue;
    *next = reinterpret_cast<D3DXHANDLE>(&techniques_[i]);
    return D3D_OK;
  }
  return S_FALSE;  // no valid technique after the given one: *next stays null
}

// A parameter is used by a technique when its passes read it: through their shaders' functions,
// the shader variables and sampler states they name, or their states. Members, elements and
// annotations count with their top-level parameter.
BOOL STDMETHODCALLTYPE Effect::IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) {
  ParameterRecord* p = FindParameter(parameter);
  TechniqueRecord* t = FindTechnique(technique);
  if (!p || !t) return FALSE;
  const ParameterRecord* top = nullptr;
  for (const ParameterRecord* candidate : parameters_) {
    if (candidate == p || Contains(*candidate, p)) {
      top = candidate;
      break;
    }
  }
  if (!top) return FALSE;  // an annotation is never used
  const std::vector<std::string>& used = t->source->usedParameters;
  return std::find(used.begin(), used.end(), top->name) != used.end() ? TRUE : FALSE;
}

void Effect::SetState(D3DRENDERSTATETYPE state, DWORD value) {
  if (stateManager_) {
    stateManager_->SetRenderState(state, value);
  } else {
    device_->SetRenderState(state, value);
  }
}

void Effect::ApplyStates(const PassRecord& pass) {
  const std::vector<model::RenderState>& states = pass.source->renderStates;
  for (size_t i = 0; i < states.size(); ++i) {
    DWORD value = states[i].value;
    if (const ParameterRecord* parameter = pass.stateParameters[i]) {
      DWORD raw;
      std::memcpy(&raw, parameter->data, 4);
      float f;
      std::memcpy(&f, &raw, 4);
      if (states[i].floatValue) {
        if (parameter->type != D3DXPT_FLOAT) f = parameter->type == D3DXPT_INT ? float(INT(raw)) : (raw ? 1.0f : 0.0f);
        std::memcpy(&value, &f, 4);
      } else {
        value = parameter->type == D3DXPT_FLOAT ? DWORD(INT(f)) : parameter->type == D3DXPT_BOOL ? (raw ? 1 : 0) : raw;
      }
    }
    SetState(states[i].state, value);
  }
}

// Begin keeps the device's values of the render states the technique's passes set, unless told
// not to save state, and End puts them back.
HRESULT STDMETHODCALLTYPE Effect::Begin(UINT* passes, DWORD flags) {
  if (passes) *passes = 0;
  if (HRESULT hr = Fault("ID3DXEffect::Begin")) return hr;
  if (!current_) return D3DERR_INVALIDCALL;
  savedStates_.clear();
  RestoreBindings(false);
  if (!(flags & D3DXFX_DONOTSAVESTATE)) {
    SaveBindings();
    for (const PassRecord* pass : current_->passes) {
      for (const model::RenderState& state : pass->source->renderStates) {
        const auto known = std::find_if(savedStates_.begin(), savedStates_.end(),
                                        [&](const auto& saved) { return saved.first == state.state; });
        DWORD value = 0;
        if (known == savedStates_.end() && SUCCEEDED(device_->GetRenderState(state.state, &value)))
          savedStates_.emplace_back(state.state, value);
      }
    }
  }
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
  ApplyStates(*activePass_);
  BindPass(*activePass_);
  if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PushEffectPass(this);
  if (d3d9::TraceEnabled()) d3d9::TraceLine("BeginPass " + DescribeActivePass());
  return D3D_OK;
}

// States that follow parameters take the parameters' values of now.
HRESULT STDMETHODCALLTYPE Effect::CommitChanges() {
  if (HRESULT hr = Fault("ID3DXEffect::CommitChanges")) return hr;
  if (activePass_) {
    ApplyStates(*activePass_);
    BindPass(*activePass_);
  }
  return D3D_OK;
}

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
  for (const auto& [state, value] : savedStates_) SetState(state, value);
  savedStates_.clear();
  RestoreBindings(true);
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
  RestoreBindings(false);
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

}  // namespace winsim::d3dx9
