// The single PluginState and the creation and release of its Direct3D objects.
#include "frame/PluginState.h"

PluginState& Plugin() {
  static PluginState state;
  return state;
}

HRESULT CreateAuxRenderTarget(IDirect3DDevice9* device) {
  PluginState& plugin = Plugin();
  return device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                    plugin.auxRenderTarget.ReleaseAndGetAddressOf(), nullptr);
}

void ReleaseGlobalObjects() {
  PluginState& plugin = Plugin();
  // The assignment model goes before the renderer, which owns every object and its effects.
  plugin.assignmentModel.reset();
  plugin.sceneRenderer.reset();
  plugin.effectPool.Reset();
  plugin.auxRenderTarget.Reset();
  plugin.hostEffect.Reset();
  plugin.hostEffectParams = HostEffectParams{};
}
