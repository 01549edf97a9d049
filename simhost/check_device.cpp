// The checker's device: windowed, a D24S8 depth buffer, software vertex processing.
#include "simhost/check_device.h"

#include "effect/EffectCacheTable.h"
#include "effect/SharedEffectResources.h"

namespace simhost {

// Each step runs only if the one before it succeeded: a null result from Direct3DCreate9 stops the
// chain before CreateDevice, and a failed device skips the pool.
bool CheckDevice::Create() {
  d3d_.Attach(Direct3DCreate9(D3D_SDK_VERSION));
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  // The pool goes into SharedResources, where the plug-in's linked-in code finds it, so effects
  // loaded for the check compile into this pool.
  return d3d_ &&
         SUCCEEDED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &params, device_.ReleaseAndGetAddressOf())) &&
         SUCCEEDED(D3DXCreateEffectPool(SharedResources().effectPool.ReleaseAndGetAddressOf()));
}

void CheckDevice::Release() {
  // The cache and the shared resources are dropped before the device and Direct3D that they were
  // made on.
  ClearEffectCacheTable();
  SharedResources().effectPool.Reset();
  SharedResources().auxRenderTarget.Reset();
  device_.Reset();
  d3d_.Reset();
}

}  // namespace simhost
