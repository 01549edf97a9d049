// Creating the Direct3D resources of a texture parameter: render targets, depth-stencil
// targets with their placeholder, offscreen targets with their depth (and multisampled)
// surfaces, file textures shared through the cache, and textures filled by texture shaders.
#pragma once

#include "effect/EffectData.h"
#include "platform/api.h"
#include "texture/OffScreenData.h"
#include "texture/TextureData.h"

// (Re)creates the resources of `t` for the parameter `handle` of kind 38, 39, 43 or 45; `o` is
// the declaration of an offscreen target (kind 45), else null. What the records held before is
// released first; on failure they stay null and the reason is appended to e.messages.
HRESULT CreateTextureResources(EffectData& e, D3DXHANDLE handle, int kind, TextureData& t, OffScreenData* o);

// Hands the parameter's current texture to the effect and, for a depth-stencil target, enters
// its placeholder into the depth-stencil map.
void BindTextureParameter(EffectData& e, D3DXHANDLE handle, TextureData& t);
