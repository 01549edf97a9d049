// The one SharedEffectResources of the plug-in.
#include "effect/SharedEffectResources.h"

SharedEffectResources& SharedResources() {
  // A function-local static: it is constructed on the first call and lives until program exit.
  static SharedEffectResources resources;
  return resources;
}

HRESULT CreateAuxRenderTarget(IDirect3DDevice9* device) {
  // The result is the HRESULT of CreateRenderTarget, a 16 x 16 X8R8G8B8 surface that is not
  // lockable.
  return device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                    SharedResources().auxRenderTarget.ReleaseAndGetAddressOf(), nullptr);
}
