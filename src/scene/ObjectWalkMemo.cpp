// Comparing an object walk with the one before it.
#include "scene/ObjectWalkMemo.h"

#include <cstring>

#include "effect/EffectData.h"

namespace {

bool Same(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool RepeatsObjectWalk(const ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record) {
  const ParameterWalks& walks = effect.walks;
  if (memo.effect != &effect || memo.derivation != walks.derivation || !walks.objectWalkOfOwnMatrices) return false;
  // The host's matrices are compared when the walk reads them (its captured values).
  const unsigned read = walks.capturedValues;
  return Same(memo.world, record.world) && (!(read & kHostWorld) || Same(memo.hostWorld, record.hostWorld)) &&
         (!(read & kHostRotation) || Same(memo.hostRotation, record.hostRotation)) &&
         (!(read & kLightWorldViewProjection) || Same(memo.lightWorldViewProjection, record.lightWorldViewProjection));
}

void RememberObjectWalk(ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record) {
  memo.effect = &effect;
  memo.derivation = effect.walks.derivation;
  memo.world = record.world;
  memo.hostWorld = record.hostWorld;
  memo.hostRotation = record.hostRotation;
  memo.lightWorldViewProjection = record.lightWorldViewProjection;
}
