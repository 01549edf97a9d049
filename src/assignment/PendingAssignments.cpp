// Applying the queued requests of the mapping dialog and of FVM files to the objects' tables.
// Effects and "inherit" requests are applied in the order they were queued, so that of two
// requests for the same subset the later one wins whatever their kinds.
#include "assignment/PendingAssignments.h"

#include <memory>
#include <utility>
#include <vector>

#include "assignment/EffectAssignmentModel.h"
#include "assignment/EffectTables.h"
#include "effect/EffectData.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"

namespace {

// The registered object a resolved request names, unless its effect runs on the whole scene.
ModelData* Receiver(ObjectRegistry& registry, int objectId) {
  ModelData* object = registry.Find(objectId);
  return object && !CarriesSceneEffect(*object) ? object : nullptr;
}

// Calls applyEffect and applyInherit for the resolved requests, in queue order.
template <class ApplyEffect, class ApplyInherit>
void InQueueOrder(std::vector<ResolvedEffect>& effects, const std::vector<ResolvedInherit>& inherits,
                  ApplyEffect applyEffect, ApplyInherit applyInherit) {
  size_t e = 0, i = 0;
  while (e < effects.size() || i < inherits.size()) {
    if (i == inherits.size() || (e < effects.size() && effects[e].position < inherits[i].position)) {
      applyEffect(effects[e++]);
    } else {
      applyInherit(inherits[i++]);
    }
  }
}

}  // namespace

void ApplyPendingMainAssignments(EffectAssignmentModel& model, ObjectRegistry& registry) {
  std::vector<ResolvedEffect> effects;
  std::vector<ResolvedInherit> inherits;
  model.ResolveAssignments(registry, nullptr, effects, inherits);
  InQueueOrder(
      effects, inherits,
      [&](ResolvedEffect& request) {
        ModelData* object = Receiver(registry, request.objectId);
        if (!object) return;
        if (request.subset < 0) {
          std::vector<std::unique_ptr<OffScreenTarget>> dropped;
          SetMainEffect(*object, std::move(request.effect), dropped);
          registry.DiscardOffScreenTargets(dropped);
        } else {
          object->subsetEffects[request.subset] = std::move(request.effect);
        }
        model.SetChanged(true);
      },
      [&](const ResolvedInherit& request) {
        ModelData* object = Receiver(registry, request.objectId);
        if (!object) return;
        if (request.subset < 0) {
          ClearSubsetEffects(*object);
        } else {
          object->subsetEffects.erase(request.subset);
        }
        model.SetChanged(true);
      });
}

void ApplyPendingOffScreenAssignments(EffectAssignmentModel& model, ObjectRegistry& registry,
                                      OffScreenTarget& target) {
  std::vector<ResolvedEffect> effects;
  std::vector<ResolvedInherit> inherits;
  model.ResolveAssignments(registry, &target, effects, inherits);
  InQueueOrder(
      effects, inherits,
      [&](ResolvedEffect& request) {
        ModelData* object = Receiver(registry, request.objectId);
        if (!object) return;
        SetOffScreenEffect(*object, &target, std::move(request.effect), request.subset);
        model.SetChanged(true);
      },
      [&](const ResolvedInherit& request) {
        ModelData* object = Receiver(registry, request.objectId);
        if (!object || request.subset < 0) return;  // the whole object has nothing to fall back to
        auto perTarget = object->offScreenSubsetEffects.find(&target);
        if (perTarget != object->offScreenSubsetEffects.end()) perTarget->second.erase(request.subset);
        model.SetChanged(true);
      });
}
