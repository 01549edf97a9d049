// Reading the annotations that refine a classified parameter and recording it in
// EffectData::parameters.
#pragma once

#include "effect/EffectData.h"

// Registers `parameter` as `kind` (its SemanticId). Returns 0 when it was registered or skipped
// (a skipped parameter is never written by the plug-in), otherwise non-zero: the load fails and
// the reason is in e.messages.
int RegisterParameter(D3DXHANDLE parameter, EffectData& e, int kind);

// Kinds whose registration makes resources of its own (textures, render targets, animated
// images): every load of an effect registers them afresh.
bool RegistersResources(int kind);
