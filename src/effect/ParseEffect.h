// Reading what a freshly compiled or cloned effect says about itself: its candidate techniques,
// the STANDARDSGLOBAL description (SAS version, output, class, order, script), and the kind of
// every top-level parameter.
#pragma once

#include "effect/EffectData.h"

// Returns 0 on success, 1 when the effect must not be used (the reasons are in e.messages).
int ParseEffect(EffectData& e);

// Classifies every top-level parameter by semantic, then by name, then by type, and registers
// the matches. Returns 1 when any parameter failed; all are processed first.
int ClassifyParameters(EffectData& e);
