// Cloning an effect: a new object built from the same model, with the current values of every
// parameter, the same pool (shared parameters stay shared) and the same technique selected.
// Parameter blocks are not provided yet.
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
    clone = new Effect(device, model_, pool_, flags_);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // Both effects built their storage in the same order; shared storage is already the same.
  for (size_t i = 0; i < storage_.size() && i < clone->storage_.size(); ++i) {
    if (clone->storage_[i] != storage_[i]) clone->storage_[i]->CopyValues(*storage_[i]);
  }
  for (size_t i = 0; i < techniques_.size(); ++i) {
    if (techniques_[i] == current_) clone->current_ = clone->techniques_[i];
  }
  *effect = clone;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::BeginParameterBlock() { return E_NOTIMPL; }
D3DXHANDLE STDMETHODCALLTYPE Effect::EndParameterBlock() { return nullptr; }
HRESULT STDMETHODCALLTYPE Effect::ApplyParameterBlock(D3DXHANDLE) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE Effect::DeleteParameterBlock(D3DXHANDLE) { return E_NOTIMPL; }

}  // namespace winsim::d3dx9
