// The three walks over an effect's classified parameters that hand each one to the setter
// operation of its semantic: scene-wide values once per effect update, object values when the
// pass kind changes, material values for every draw.
#pragma once

#include "effect/EffectData.h"
#include "scene/DrawRecord.h"
#include "scene/EffectParamSetter.h"

class ModelData;

// Each does nothing when effect.effect is null.
void ApplyFrameParams(EffectData& effect, EffectParamSetter& setter);
void ApplyObjectParams(EffectData& effect, EffectParamSetter& setter);
// The same for an object: its matrices are written without a setter call per parameter.
void ApplyObjectParams(EffectData& effect, ModelData& object);
// Runs for every draw: allocates nothing and looks nothing up by name.
void ApplyMaterialParams(EffectData& effect, EffectParamSetter& setter);
// The same for an object's draw, with the object's values of the draw worked out once for all
// parameters and written without a setter call per parameter.
void ApplyMaterialParams(EffectData& effect, ModelData& object);

// Derives the walks' lists from the effect's parameters as they are, and what a draw through
// the effect asks of the host from them and from its technique table (built before, at load);
// the first walk after a load does it.
void BuildWalks(EffectData& effect);

// The effect's walks, derived first when they are not. Inline: every draw asks for them.
inline const ParameterWalks& WalksOf(EffectData& effect) {
  if (!effect.walks.built) BuildWalks(effect);
  return effect.walks;
}

// Which of a draw's values asked of the host (CapturedValue bits) a draw through `effect` uses:
// those its object and material walks read, and the material flags that choose its technique.
inline unsigned CapturedValuesOf(EffectData& effect) { return WalksOf(effect).capturedValues; }

// Writes the current frame of animated texture parameter `p` at the seek variable's time, or
// at the setter's animation time.
void SetAnimatedTexture(ID3DXEffect* effect, const ParameterEntry& p, EffectParamSetter& setter);

// Writes `matrix` to `handle`, inverted first when `inverse` and then transposed when
// `transpose` (the two low bits of a matrix semantic). A matrix without an inverse is kept.
void SetMatrixInverseOrTranspose(ID3DXEffect* effect, D3DXHANDLE handle, const D3DXMATRIX& matrix, bool inverse,
                                 bool transpose);
inline void SetMatrixVariant(ID3DXEffect* effect, D3DXHANDLE handle, const D3DXMATRIX& matrix, bool inverse,
                             bool transpose) {
  if (inverse || transpose)
    SetMatrixInverseOrTranspose(effect, handle, matrix, inverse, transpose);
  else
    effect->SetMatrix(handle, &matrix);
}
