// Texture-like effect parameters (render color and depth-stencil targets, plain textures and
// offscreen render targets): their annotations, registration and life across device resets.
#pragma once

#include "effect/EffectData.h"
#include "platform/api.h"

// Registers the parameter `handle` of kind 38, 39, 43 or 45 in e.parameters with its resources.
// Returns 0 on success or when the parameter is skipped; otherwise the load fails and the reason
// is in e.messages.
int ParseTextureParameter(EffectData& e, D3DXHANDLE handle, int kind);

// Recreates the textures of `e` whose size follows the viewport; 0 or the first failure.
HRESULT RecreateViewportTextures(EffectData& e);

// Device loss, for one entry: a render target or depth-stencil target is taken from the effect
// and released (file and texture-shader textures live in the managed pool and stay). Other
// entries are left alone.
void ReleaseTextureParameter(EffectData& e, ParameterEntry& entry);
// After the reset: a target released above is created again and handed to the effect. 0 or the
// failure, whose message is in e.messages.
HRESULT RestoreTextureParameter(EffectData& e, ParameterEntry& entry);
