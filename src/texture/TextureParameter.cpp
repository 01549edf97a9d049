// Texture parameters are not supported yet: an effect that declares one fails to load with a
// message that names the parameter, so that it never draws with textures silently missing.
#include "texture/TextureParameter.h"

#include <string>

#include "effect/Annotation.h"

int ParseTextureParameter(EffectData& e, D3DXHANDLE handle, int /*kind*/) {
  e.messages += "Error: texture parameters are not supported yet. (parameter: " +
                ParameterName(e.effect.Get(), handle) + ")\n";
  return 1;
}

HRESULT RecreateViewportTextures(EffectData& /*e*/) {
  // No texture parameter is ever registered yet, so none follows the viewport.
  return S_OK;
}
