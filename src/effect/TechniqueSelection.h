// Choosing the technique for a pass mode, subset and material flags, and building the
// TechniqueTable of an effect from those choices (with the hardware check of the chosen ones).
#pragma once

#include <utility>

#include "effect/EffectData.h"

// The first technique of e.techniques that fits and validated on this device, as (handle, true);
// when only techniques that cannot run fit, the last of them with false; (null, true) when none
// fits, the effect is not loaded or the subset is negative.
std::pair<D3DXHANDLE, bool> SelectTechnique(const EffectData& e, int mode, int subset,
                                            bool useTexture, bool useSpheremap, bool useToon);

// Rebuilds e.techniqueTable for an object with `subsetCount` subsets (nothing is built for 0).
// Returns 1 with an "Error: some techniques cannot run on this hardware:" line in e.messages when
// a chosen technique failed ValidateTechnique, else 0. The last step of LoadEffect.
int BuildTechniqueTable(EffectData& e, int subsetCount);
