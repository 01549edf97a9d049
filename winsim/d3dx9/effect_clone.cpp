// Copies of parameter values: cloning an effect (a new object sharing the effect's description,
// with copies of the current values of every parameter, the same pool, so that shared parameters
// stay shared, and the same technique selected) and parameter blocks (the values of the
// parameters set between BeginParameterBlock and EndParameterBlock, applied again by
// ApplyParameterBlock).
#include "com/fault.h"
#include "d3dx9/effect.h"

namespace winsim::d3dx9 {

HRESULT STDMETHODCALLTYPE Effect::CloneEffect(LPDIRECT3DDEVICE9 device, LPD3DXEFFECT* effect) {
  if (effect) *effect = nullptr;
  if (HRESULT hr = Fault("ID3DXEffect::CloneEffect")) return hr;
  if (!device || !effect) return D3DERR_INVALIDCALL;
  if (flags_ & D3DXFX_NOT_CLONEABLE) return E_FAIL;
  Effect* clone = nullptr;
  try {
    clone = new Effect(device, *this);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  *effect = clone;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::BeginParameterBlock() {
  if (HRESULT hr = Fault("ID3DXEffect::BeginParameterBlock")) return hr;
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = true;
  recorded_.clear();
  return D3D_OK;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::EndParameterBlock() {
  if (!recording_) return nullptr;
  recording_ = false;
  try {
    ParameterBlockRecord& block = blockStore_.emplace_back();
    for (size_t index : recorded_) {
      const ParameterStorage& from = *storage_[index];
      auto copy = std::make_unique<ParameterStorage>();
      copy->objects.assign(from.objects.size(), nullptr);
      copy->CopyValues(from);
      block.values.emplace_back(index, std::move(copy));
    }
    return reinterpret_cast<D3DXHANDLE>(&block);
  } catch (...) {
    return nullptr;
  }
}

HRESULT STDMETHODCALLTYPE Effect::ApplyParameterBlock(D3DXHANDLE block) {
  if (HRESULT hr = Fault("ID3DXEffect::ApplyParameterBlock")) return hr;
  if (!Is(block, Kind::Block)) return D3DERR_INVALIDCALL;
  for (const auto& [index, values] : reinterpret_cast<const ParameterBlockRecord*>(block)->values)
    storage_[index]->CopyValues(*values);
  return D3D_OK;
}

// The block's record stays in the store (handles are addresses), emptied and no longer a handle.
HRESULT STDMETHODCALLTYPE Effect::DeleteParameterBlock(D3DXHANDLE block) {
  if (!Is(block, Kind::Block)) return D3DERR_INVALIDCALL;
  auto* record = reinterpret_cast<ParameterBlockRecord*>(const_cast<char*>(block));
  record->deleted = true;
  record->values.clear();
  return D3D_OK;
}

}  // namespace winsim::d3dx9
