// The per-use update of an effect before a frame uses it: first load, reload when the file's
// write time changes (auto reload, at most one check per 100 ms), unload when the file is gone
// or a reload was requested, and viewport-sized textures after a viewport change.
#pragma once

#include "effect/EffectData.h"

// Returns 0, or the failing code after the messages were logged, the effect unloaded and one
// error box shown. `changed` tells the caller to refresh what it derived from the effect.
int UpdateEffect(EffectData& e, int subsetCount, bool& changed);
