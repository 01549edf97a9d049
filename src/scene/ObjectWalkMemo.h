// What an object's last object walk in the current pass wrote its matrices from, so that a
// change of pass kind whose walk would write the same values again (an object drawn
// self-shadowed and then as edges, subset after subset) skips it.
#pragma once

#include <cstring>

#include "effect/EffectData.h"
#include "scene/DrawRecord.h"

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
// frame's are those of the pass). Its walks must have been derived. Inline: it runs at nearly
// every change of pass kind.
inline bool RepeatsObjectWalk(const ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record) {
  const ParameterWalks& walks = effect.walks;
  if (memo.effect != &effect || memo.derivation != walks.derivation || !walks.objectWalkOfOwnMatrices) return false;
  const auto same = [](const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // The host's matrices are compared when the walk reads them (its captured values).
  const unsigned read = walks.capturedValues;
  return same(memo.world, record.world) && (!(read & kHostWorld) || same(memo.hostWorld, record.hostWorld)) &&
         (!(read & kHostRotation) || same(memo.hostRotation, record.hostRotation)) &&
         (!(read & kLightWorldViewProjection) || same(memo.lightWorldViewProjection, record.lightWorldViewProjection));
}

// Remembers the object walk of `effect` for `record` just made.
void RememberObjectWalk(ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record);
