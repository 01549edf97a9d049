// Effect pools. The shared parameters themselves arrive with the effect-file loader; the pool
// is the object effects are created with and that GetPool answers.
#include "d3dx9/effect_pool.h"

#include "com/fault.h"

namespace winsim::d3dx9 {

EffectPool::EffectPool() : ComObject(com::Lifetime::Own, nullptr, nullptr) {}

EffectPool* AsEffectPool(ID3DXEffectPool* pool) { return pool ? dynamic_cast<EffectPool*>(pool) : nullptr; }

}  // namespace winsim::d3dx9

extern "C" HRESULT WINAPI D3DXCreateEffectPool(LPD3DXEFFECTPOOL* pool) {
  if (pool) *pool = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateEffectPool")) return hr;
  if (!pool) return D3DERR_INVALIDCALL;
  *pool = new winsim::d3dx9::EffectPool();
  return D3D_OK;
}
