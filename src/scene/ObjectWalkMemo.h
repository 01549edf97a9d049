// What an object's last object walk in the current pass wrote its matrices from, so that a
// change of pass kind whose walk would write the same values again (an object drawn
// self-shadowed and then as edges, subset after subset) skips it.
#pragma once

#include "scene/DrawRecord.h"

struct EffectData;

struct ObjectWalkMemo {
  const EffectData* effect = nullptr;  // null: nothing walked in this pass
  unsigned derivation = 0;             // the effect's walks then (ParameterWalks::derivation)
  D3DXMATRIX world;
  D3DXMATRIX hostWorld;
  D3DXMATRIX hostRotation;
  D3DXMATRIX lightWorldViewProjection;
};

// Whether the object walk of `effect` for `record` writes what the walk of `memo` wrote: the same
// effect as then, walking only matrices of its own, from the same matrices of the record (the
// frame's are those of the pass). Its walks must have been derived.
bool RepeatsObjectWalk(const ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record);

// Remembers the object walk of `effect` for `record` just made.
void RememberObjectWalk(ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record);
