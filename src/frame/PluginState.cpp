// The single PluginState and the creation and release of its Direct3D objects.
#include "frame/PluginState.h"

#include "effect/SharedEffectResources.h"

PluginState& Plugin() {
  static PluginState state;
  return state;
}

void ReleaseGlobalObjects() {
  PluginState& plugin = Plugin();
  // The assignment model goes before the renderer, which owns every object and its effects.
  plugin.assignmentModel.reset();
  plugin.sceneRenderer.reset();
  SharedResources().effectPool.Reset();
  SharedResources().auxRenderTarget.Reset();
  plugin.hostEffect.Reset();
  plugin.hostEffectParams = HostEffectParams{};
}
