// ProbeEffectFile: a temporary EffectData on the device of the auxiliary render target.
#include "effect/EffectProbe.h"

#include "effect/EffectData.h"
#include "effect/EffectUpdate.h"
#include "effect/SharedEffectResources.h"

bool ProbeEffectFile(const std::string& path, int& order) {
  IDirect3DSurface9* aux = SharedResources().auxRenderTarget.Get();
  if (aux == nullptr) return false;
  ComPtr<IDirect3DDevice9> device;
  if (FAILED(aux->GetDevice(device.ReleaseAndGetAddressOf()))) return false;

  EffectData probe(device.Get(), path, true);
  bool changed = false;
  // No subsets: the technique table stays empty, so no technique is checked against the hardware.
  if (UpdateEffect(probe, 0, changed) != 0) return false;
  order = probe.scriptOrder;
  return true;
}
