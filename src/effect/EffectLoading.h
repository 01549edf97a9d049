// Loading an effect file for one EffectData (compile once per file version, clone after) and
// unloading it.
#pragma once

#include "effect/EffectData.h"

// Unloads `e`, then compiles or clones its file and parses it: annotations and parameters,
// techniques and passes, the technique table for `subsetCount` subsets. Returns 0 on success,
// also when nothing was loaded because the path is empty or the file missing; otherwise the
// failing code, with its messages in e.messages.
int LoadEffect(EffectData& e, int subsetCount);

// Releases the effect and everything derived from it; writes the unload line when an effect was
// loaded. Keeps the path, the device and the load state flags.
void UnloadEffect(EffectData& e);
