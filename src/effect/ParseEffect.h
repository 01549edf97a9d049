// Reading what a freshly compiled or cloned effect says about itself: its candidate techniques,
// the STANDARDSGLOBAL description (SAS version, output, class, order, script), and the kind of
// every top-level parameter.
#pragma once

#include <vector>

#include "effect/EffectData.h"

// A top-level parameter (by index) and the kind it was registered as, whether the registration
// kept it or skipped it.
struct ClassifiedParameter {
  UINT index;
  int kind;
};

// Returns 0 on success, 1 when the effect must not be used (the reasons are in e.messages).
// `classified`, when given, receives every parameter that was registered, in order.
int ParseEffect(EffectData& e, std::vector<ClassifiedParameter>* classified = nullptr);

// Classifies every top-level parameter by semantic, then by name, then by type, and registers
// the matches. Returns 1 when any parameter failed; all are processed first.
int ClassifyParameters(EffectData& e, std::vector<ClassifiedParameter>* classified = nullptr);
