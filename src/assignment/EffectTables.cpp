// The effect tables of one object.
#include "assignment/EffectTables.h"

#include <utility>

#include "effect/AsciiCase.h"
#include "effect/EffectData.h"
#include "effect/ScriptState.h"
#include "scene/ModelData.h"

std::string EffectText(const EffectData* effect) {
  if (!effect) return "hide";
  return effect->path.empty() ? "none" : effect->path;
}

// A negative subset skips the override table. A subset without an override falls back to the main
// effect, so subset 2 with overrides only for 0 and 1 gets the main effect, which may itself be
// null.
EffectData* GetSubsetEffect(ModelData& object, int subset) {
  if (subset >= 0) {
    auto it = object.subsetEffects.find(subset);
    if (it != object.subsetEffects.end()) return it->second.get();
  }
  return object.mainEffect.get();
}

// The subset's override on this target comes first, then the whole object's entry for the target.
// The main effect is never the fallback here, so an object with no entry for the target gets null.
EffectData* GetOffScreenEffect(ModelData& object, OffScreenTarget* target, int subset) {
  if (subset >= 0) {
    auto perTarget = object.offScreenSubsetEffects.find(target);
    if (perTarget != object.offScreenSubsetEffects.end()) {
      auto it = perTarget->second.find(subset);
      if (it != perTarget->second.end()) return it->second.get();
    }
  }
  auto it = object.offScreenEffects.find(target);
  return it == object.offScreenEffects.end() ? nullptr : it->second.get();
}

void SetMainEffect(ModelData& object, std::unique_ptr<EffectData> effect,
                   std::vector<std::unique_ptr<OffScreenTarget>>& dropped) {
  // Both pointers own the same effect. Without the release, assigning would delete the effect and
  // keep a dangling pointer. The early return also keeps the targets and the scene-effect state.
  if (effect.get() == object.mainEffect.get()) {
    effect.release();  // the object owns it already
    return;
  }
  // A null effect on either side counts as a different path, so its targets are dropped. For
  // example, "a.fx" and "A.FX" keep them.
  const bool samePath = effect && object.mainEffect && EqualsIgnoreCase(effect->path, object.mainEffect->path);
  if (samePath) {
    // The declarations live in the old effect; the new one declares them again once loaded.
    for (auto& target : object.ownedOffScreenTargets) target->declaration = nullptr;
  } else {
    // Each moved-from slot is left null, so the vector is cleared afterwards.
    for (auto& target : object.ownedOffScreenTargets) dropped.push_back(std::move(target));
    object.ownedOffScreenTargets.clear();
  }
  // The scene-effect state refers to the old effect's handles.
  object.sceneEffectState.reset();
  object.mainEffect = std::move(effect);
}

// Only the per-target subset maps are emptied and their target keys stay. The whole object's
// offscreen effects are kept.
void ClearSubsetEffects(ModelData& object) {
  object.subsetEffects.clear();
  for (auto& [target, subsets] : object.offScreenSubsetEffects) subsets.clear();
}

// A null `effect` is stored as an entry rather than erasing one, so GetOffScreenEffect returns
// null for it instead of falling back.
void SetOffScreenEffect(ModelData& object, OffScreenTarget* target, std::unique_ptr<EffectData> effect, int subset) {
  if (subset < 0) {
    object.offScreenEffects[target] = std::move(effect);
  } else {
    object.offScreenSubsetEffects[target][subset] = std::move(effect);
  }
}

// The target's key stays in offScreenSubsetEffects with an empty map.
void RemoveOffScreenEffects(ModelData& object, OffScreenTarget* target) {
  object.offScreenEffects.erase(target);
  auto perTarget = object.offScreenSubsetEffects.find(target);
  if (perTarget != object.offScreenSubsetEffects.end()) perTarget->second.clear();
}

// The empty per-target maps left by ClearSubsetEffects or RemoveOffScreenEffects do not count.
bool HasSubsetEffects(const ModelData& object) {
  if (!object.subsetEffects.empty()) return true;
  for (const auto& [target, subsets] : object.offScreenSubsetEffects) {
    if (!subsets.empty()) return true;
  }
  return false;
}

bool CarriesSceneEffect(const ModelData& object) {
  return object.mainEffect && object.mainEffect->scriptOrder != ScriptOrderStandard;
}

// The cast is only for lookup, because the tables key on non-const pointers. A whole-object entry
// counts even when its effect is null, but an empty subset map does not.
bool ForgetOffScreenTarget(ModelData& object, const OffScreenTarget* target) {
  OffScreenTarget* key = const_cast<OffScreenTarget*>(target);
  bool had = object.offScreenEffects.erase(key) > 0;
  auto perTarget = object.offScreenSubsetEffects.find(key);
  if (perTarget != object.offScreenSubsetEffects.end()) {
    had = had || !perTarget->second.empty();
    object.offScreenSubsetEffects.erase(perTarget);
  }
  return had;
}
