// The queue of assignment requests and how a request becomes an effect.
#include "assignment/EffectAssignmentModel.h"

#include "effect/EffectData.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"
#include "scene/OffScreenTarget.h"

EffectAssignmentModel::EffectAssignmentModel(IDirect3DDevice9* device) : device_(device) {}

EffectAssignmentModel::~EffectAssignmentModel() = default;

// Nothing is merged: a second request for the same object and subset stays beside the first, and
// queue order decides which applies last.
void EffectAssignmentModel::AddMainAssignment(const std::string& value, int objectId, int subset) {
  mainAssignments_.push_back(MainAssignment{objectId, value, subset});
}

void EffectAssignmentModel::AddOffScreenAssignment(const std::string& targetName, int ownerId, int objectId,
                                                   const std::string& value, int subset) {
  offScreenAssignments_.push_back(OffScreenAssignment{ownerId, targetName, objectId, value, subset});
}

// Drops both queues together; a request not yet resolved is lost.
void EffectAssignmentModel::ClearPendingAssignments() {
  mainAssignments_.clear();
  offScreenAssignments_.clear();
}

// Objects without a main effect are always kept, since only an existing main effect's ScriptClass
// can exclude one.
std::vector<ModelData*> EffectAssignmentModel::ListObjects(const ObjectRegistry& registry,
                                                           bool excludeSceneEffects) {
  std::vector<ModelData*> objects;
  for (const auto& object : registry.Objects()) {
    if (excludeSceneEffects && object->mainEffect && object->mainEffect->scriptClass != ScriptClassObject) {
      continue;
    }
    objects.push_back(object.get());
  }
  return objects;
}

// Keeps the order of `owned`; without `declaredOnly` the result is a copy of it.
std::vector<OffScreenTarget*> EffectAssignmentModel::ListOffScreenTargets(const std::vector<OffScreenTarget*>& owned,
                                                                          bool declaredOnly) {
  std::vector<OffScreenTarget*> targets;
  for (OffScreenTarget* target : owned) {
    if (!declaredOnly || target->declaration) targets.push_back(target);
  }
  return targets;
}

void EffectAssignmentModel::ResolveAssignments(const ObjectRegistry& registry, const OffScreenTarget* target,
                                               std::vector<ResolvedEffect>& effects,
                                               std::vector<ResolvedInherit>& inherits) const {
  effects.clear();
  inherits.clear();
  // `position` is the request's index in its own queue, so effects and inherits resolved here can
  // be merged back into queue order.
  auto resolve = [&](int objectId, const std::string& value, int subset, size_t position) {
    if (!registry.Find(objectId)) return;  // deleted since the request was queued
    if (value == "inherit") {
      inherits.push_back(ResolvedInherit{objectId, subset, position});
    } else {
      effects.push_back(ResolvedEffect{objectId, MakeAssignedEffect(value), subset, position});
    }
  };
  if (!target) {
    for (size_t i = 0; i < mainAssignments_.size(); ++i) {
      const MainAssignment& a = mainAssignments_[i];
      resolve(a.objectId, a.value, a.subset, i);
    }
    return;
  }
  // Positions stay indices into the whole offscreen queue, including other targets' requests, so
  // one target may get positions 0 and 2 with a gap.
  for (size_t i = 0; i < offScreenAssignments_.size(); ++i) {
    const OffScreenAssignment& a = offScreenAssignments_[i];
    if (a.ownerId == target->ownerId && a.targetName == target->name) resolve(a.objectId, a.value, a.subset, i);
  }
}

std::unique_ptr<EffectData> EffectAssignmentModel::MakeAssignedEffect(const std::string& value) const {
  // "" and "hide" both give null; "none" gives an effect with an empty path instead of the text
  // "none".
  if (value.empty() || value == "hide") return nullptr;
  return std::make_unique<EffectData>(device_.Get(), value == "none" ? std::string() : value, false);
}
