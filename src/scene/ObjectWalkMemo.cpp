// Remembering an object walk, for the next to be compared with.
#include "scene/ObjectWalkMemo.h"

#include "effect/EffectData.h"

void RememberObjectWalk(ObjectWalkMemo& memo, const EffectData& effect, const DrawRecord& record) {
  memo.effect = &effect;
  memo.derivation = effect.walks.derivation;
  memo.world = record.world;
  memo.hostWorld = record.hostWorld;
  memo.hostRotation = record.hostRotation;
  memo.lightWorldViewProjection = record.lightWorldViewProjection;
}
