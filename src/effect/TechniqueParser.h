// Reading the techniques and passes of a loaded effect: their annotations (KvlPass, UseTexture,
// UseSpheremap, UseToon, Subset, Script), the shader-version rule and their compiled scripts.
#pragma once

#include "effect/EffectData.h"

// Parses every technique of e.techniques, in list order, and each of its passes, filling
// e.techniqueInfos and e.passInfos. Everything is parsed even after a failure; returns 1 when
// any technique or pass failed (the messages are in e.messages), else 0. Called by LoadEffect
// after ParseEffect.
int ParseTechniquesAndPasses(EffectData& e);

// One technique (creates or resets its TechniqueInfo). Returns 1 on failure.
int ParseTechnique(EffectData& e, D3DXHANDLE technique);

// One pass with its index within the technique (creates or resets its PassInfo). Returns 1 on failure.
int ParsePass(EffectData& e, D3DXHANDLE technique, D3DXHANDLE pass, int passIndex);

// The shader-model rule of one pass: vs_3_0 and ps_3_0 only together. Versions are the low 16
// bits of D3DXGetShaderVersion, 0 for a missing shader.
bool ShaderVersionsCompatible(DWORD vertexVersion, DWORD pixelVersion);
