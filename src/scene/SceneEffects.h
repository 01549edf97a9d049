// Pre- and post-processing effects, run once per frame on the main render target around the
// host's scene, and the replay of the non-object draws held back until the first object.
#pragma once

#include "platform/api.h"

class ModelData;
class SceneRenderer;

// At the first object draw of the main target (or from RunPostEffects): starts the
// post-processing effects (last in drawing order first), runs the pre-processing effects and
// replays the deferred draws. Once per frame.
void RunPreEffects(SceneRenderer& renderer);
// At the first non-object draw after the objects, or in OnEndScene: finishes the
// post-processing effects (first in drawing order first). Once per frame.
void RunPostEffects(SceneRenderer& renderer);
// Issues the deferred draws in the current viewport; a host screen quad drawn for another
// viewport is remapped to this one.
void ReplayDeferredDraws(SceneRenderer& renderer);

// The steps inside them. RedirectToMultisampled: the effects redirected the `mask` targets
// (RenderTargetSet bits) into their textures; the scene goes into multisampled copies instead,
// which RunPostEffects resolves into the textures. RemappedQuadFor: a copy of the host's
// screen quad in `source` moved from the frame's viewport into `viewport`, or null.
struct Multisample {
  D3DMULTISAMPLE_TYPE type = D3DMULTISAMPLE_NONE;
  DWORD quality = 0;
};
void RedirectToMultisampled(SceneRenderer& renderer, DWORD mask, const Multisample& multisample);
IDirect3DVertexBuffer9* RemappedQuadFor(SceneRenderer& renderer, IDirect3DVertexBuffer9* source, DWORD fvf,
                                        UINT stride, UINT primitiveCount, const D3DVIEWPORT9& viewport);

// The two halves of a post-processing effect on its carrier: the start creates the object's
// script state and runs up to ScriptExternal=Color, the finish runs the rest and drops it.
// Both do nothing for an object without a main effect.
void StartSceneEffect(IDirect3DDevice9* device, ModelData& object);
void FinishSceneEffect(IDirect3DDevice9* device, ModelData& object);
