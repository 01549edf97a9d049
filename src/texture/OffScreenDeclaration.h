// Reading an OffScreenRenderTarget declaration: its description, the DefaultEffect rules that
// pick each object's effect in the target, the clear values and the antialias flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "effect/EffectData.h"
#include "texture/OffScreenData.h"

// Fills `o` from the annotations of the parameter `handle` named `name`. Returns 0, or 1 (or the
// failing HRESULT) after appending the reason to e.messages.
int BuildOffScreenData(EffectData& e, D3DXHANDLE handle, const std::string& name, OffScreenData& o);

// The rules of a DefaultEffect text, in order; file values are resolved beside the effect file.
// Returns 0, or 1 after appending the reason to e.messages.
int ParseDefaultEffectRules(EffectData& e, D3DXHANDLE handle, const std::string& name, std::string_view text,
                            std::vector<DefaultEffectRule>& rules);
