// Running an effect for one drawing job: the technique chosen from the technique table, its
// compiled script or its passes, render targets switched and put back, and every draw and
// clear handed to the object's RenderCallback.
#pragma once

#include "effect/EffectData.h"
#include "effect/RenderCallback.h"
#include "effect/ScriptCommand.h"
#include "effect/ScriptState.h"
#include "effect/TechniqueInfo.h"
#include "platform/api.h"

// Draws one subset of an object with the technique the table holds for `passMode` (a PassMode),
// the subset and the material flags. Without a loaded effect or a technique, or when the effect
// is to be unloaded, the callback draws with the host's shading (DrawGeometry(null, 0)) and the
// result is 0.
// Inline: it runs for every object draw.
inline HRESULT RunObjectScript(EffectData& e, int passMode, int subset, bool useTexture, bool useSpheremap,
                               bool useToon, RenderCallback& callback);

// A pre-processing effect: the first object technique, whole, with a fresh state.
HRESULT RunSceneScript(EffectData& e, RenderCallback& callback);
// A post-processing effect around the host's scene: the start runs up to ScriptExternal=Color
// and leaves its targets bound; the finish goes on from there with the same state. A technique
// without script runs all its passes in the finish.
HRESULT StartSceneScript(EffectData& e, ScriptState& state, RenderCallback& callback);
HRESULT FinishSceneScript(EffectData& e, ScriptState& state, RenderCallback& callback);

// The building blocks of the four above. Every non-zero result has been reported (log and error
// box) and, from RunTechnique, marks the effect for unloading.
HRESULT RunTechnique(EffectData& e, D3DXHANDLE technique, ScriptState& state, bool stopAtExternal,
                     RenderCallback& callback);
HRESULT RunPass(D3DXHANDLE pass, ScriptState& state, EffectData& e, D3DXHANDLE technique,
                RenderCallback& callback);
// Command types 1-9 (targets, clear values, clears). Returns 0, an HRESULT, or 1 when the target
// cannot be used (wrong texture kind, no depth-stencil surface, no colour target 0).
HRESULT ExecuteTargetCommand(RenderCallback& callback, const ScriptCommand& command, EffectData& e,
                             D3DXHANDLE technique, ScriptState& state);

// The two ways of RunObjectScript: a technique without any script (most object techniques:
// nothing to capture or put back for them), and one with a script, run with a state of its own.
// Inline, with DrawPass: most draws of objects are one plain pass.
inline HRESULT RunPlainTechnique(EffectData& e, D3DXHANDLE technique, const TechniqueInfo& info,
                                 RenderCallback& callback);
HRESULT RunScriptedObjectTechnique(EffectData& e, D3DXHANDLE technique, RenderCallback& callback);

// A pass without a script: the geometry drawn once through it.
inline HRESULT DrawPass(EffectData& e, D3DXHANDLE technique, D3DXHANDLE pass, int passIndex,
                        RenderCallback& callback);
// Logs and shows the failure `hr` of a draw through the pass.
void ReportDrawFailure(const EffectData& e, D3DXHANDLE technique, D3DXHANDLE pass, HRESULT hr);

inline HRESULT RunObjectScript(EffectData& e, int passMode, int subset, bool useTexture, bool useSpheremap,
                               bool useToon, RenderCallback& callback) {
  const TechniqueTable::Entry entry = e.techniqueTable.FindEntry(passMode, subset, useTexture, useSpheremap, useToon);
  const D3DXHANDLE technique = entry.technique;
  if (!e.effect || !technique || e.unloadRequested) {
    callback.DrawGeometry(nullptr, 0);  // the host's own shading
    return 0;
  }
  if (entry.info && entry.info->plain) return RunPlainTechnique(e, technique, *entry.info, callback);
  return RunScriptedObjectTechnique(e, technique, callback);
}

inline HRESULT DrawPass(EffectData& e, D3DXHANDLE technique, D3DXHANDLE pass, int passIndex,
                        RenderCallback& callback) {
  e.effect->SetTechnique(technique);
  const HRESULT r = callback.DrawGeometry(&e, passIndex);
  if (r != 0) ReportDrawFailure(e, technique, pass, r);
  return r;
}

// Its passes in order, the first failure ending the run.
inline HRESULT RunPlainTechnique(EffectData& e, D3DXHANDLE technique, const TechniqueInfo& info,
                                 RenderCallback& callback) {
  HRESULT r = 0;
  for (size_t i = 0; i < info.passes.size() && r == 0; ++i)
    r = DrawPass(e, technique, info.passes[i].handle, info.passes[i].index, callback);
  if (r != 0) e.unloadRequested = true;
  return r;
}
