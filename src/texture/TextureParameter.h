// Texture-like effect parameters (render color and depth-stencil targets, plain textures and
// offscreen render targets): their annotations and Direct3D resources.
#pragma once

#include "effect/EffectData.h"
#include "platform/api.h"

// Registers the parameter `handle` of kind 38, 39, 43 or 45 in e.parameters with its resources.
// Returns 0 on success or when the parameter is skipped; otherwise the load fails and the reason
// is in e.messages.
int ParseTextureParameter(EffectData& e, D3DXHANDLE handle, int kind);

// Recreates the textures of `e` whose size follows the viewport; 0 or the first failure.
HRESULT RecreateViewportTextures(EffectData& e);
