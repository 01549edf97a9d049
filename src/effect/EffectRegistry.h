// Every EffectData alive, so that "Reload All" reaches the effects of every object, subset,
// offscreen target and scene without knowing who owns them.
#pragma once

#include <cstddef>

struct EffectData;

void RegisterEffectData(EffectData* effect);
void UnregisterEffectData(EffectData* effect);
size_t LiveEffectDataCount();

// Marks every live effect for unloading and loading afresh at its next update, and empties the
// effect cache table so that the first of them compiles its file again.
void ReloadAllEffects();
