// The mapping dialog's rows and their texts, computed from the registry each time they are
// shown: nothing here keeps a pointer to an object or a target.
#include "assignment/MappingRows.h"

#include <algorithm>

#include "assignment/BaseDirectory.h"
#include "assignment/EffectAssignmentModel.h"
#include "assignment/EffectTables.h"
#include "effect/EffectData.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"
#include "scene/OffScreenTarget.h"
#include "texture/OffScreenData.h"

namespace {

// The effect a row's object or subset uses on the target (null: hidden there).
EffectData* RowEffect(ModelData& object, OffScreenTarget* target, int subset) {
  // A null target stands for the main target; the subset goes through unchanged, so -1 asks for
  // the whole object's effect on either target.
  return target ? GetOffScreenEffect(object, target, subset) : GetSubsetEffect(object, subset);
}

// The default row of an offscreen target: its DefaultEffect rules.
std::string RulesText(const OffScreenTarget& target) {
  // An offscreen target with no declaration, or a declaration with no rules, shows one catch-all
  // rule.
  if (!target.declaration || target.declaration->rules.empty()) return "*=none;";
  std::string text;
  for (const DefaultEffectRule& rule : target.declaration->rules) {
    // Each rule adds pattern, '=', value and "; ", so two rules read "p1=v1; p2=v2; " with a
    // trailing separator; values show relative to the base directory.
    text += rule.pattern + "=" + MakeRelativePath(rule.value) + "; ";
  }
  return text;
}

}  // namespace

TargetKey KeyOf(const OffScreenTarget& target) { return TargetKey{target.ownerId, target.name}; }

// The owner id and the name must both match; the first match wins.
OffScreenTarget* FindTarget(const std::vector<OffScreenTarget*>& targets, const TargetKey& key) {
  for (OffScreenTarget* target : targets) {
    if (target->ownerId == key.ownerId && target->name == key.name) return target;
  }
  return nullptr;
}

std::vector<MappingRow> BuildMappingRows(const ObjectRegistry& registry, std::set<int>& expanded) {
  std::vector<ModelData*> objects = EffectAssignmentModel::ListObjects(registry, true);
  // A stable sort keeps objects with equal drawingOrder in the order ListObjects returned them.
  std::stable_sort(objects.begin(), objects.end(),
                   [](const ModelData* a, const ModelData* b) { return a->drawingOrder < b->drawingOrder; });
  // The default row always comes first, whatever the registry holds.
  std::vector<MappingRow> rows{MappingRow{true, 0, -1}};
  for (ModelData* object : objects) {
    rows.push_back(MappingRow{false, object->id, -1});
    // `expanded` belongs to the caller and only ever grows here, so an object with subset
    // overrides is expanded again on every build even if it was collapsed.
    if (HasSubsetEffects(*object)) expanded.insert(object->id);
    if (!expanded.count(object->id)) continue;
    // Adds one row per subset from 0 to subsetCount-1; a subsetCount of 0 adds none.
    for (int subset = 0; subset < object->subsetCount; ++subset) rows.push_back(MappingRow{false, object->id, subset});
  }
  return rows;
}

std::optional<std::string> RowValue(const ObjectRegistry& registry, const EffectAssignmentModel& model,
                                    OffScreenTarget* target, const MappingRow& row) {
  // Only the main target has a default value; an offscreen target's default row has rules instead,
  // shown by RowText.
  if (row.isDefault) return target ? std::nullopt : std::optional<std::string>(model.DefaultValue());
  ModelData* object = registry.Find(row.objectId);
  // Rows hold ids, so an object removed since the rows were built yields nothing rather than a
  // dangling pointer.
  if (!object) return std::nullopt;
  return EffectText(RowEffect(*object, target, row.subset));
}

std::string ShownValue(const std::string& value) {
  // An empty value and "hide" both show as hidden.
  if (value.empty() || value == "hide") return "(hide)";
  if (value == "none") return "(none)";
  return MakeRelativePath(value);
}

MappingRowText RowText(const ObjectRegistry& registry, const EffectAssignmentModel& model, OffScreenTarget* target,
                       const MappingRow& row, bool lastSubset) {
  MappingRowText text;
  if (row.isDefault) {
    text.object = "(default)";
    text.effect = target ? RulesText(*target) : ShownValue(model.DefaultValue());
    return text;
  }
  ModelData* object = registry.Find(row.objectId);
  if (row.subset >= 0) {
    // Subset 3 as the last row reads "  `-- subset #3"; earlier subsets use the tee.
    text.object = std::string(lastSubset ? "  `-- subset #" : "  |-- subset #") + std::to_string(row.subset);
  } else {
    text.object = object ? object->name : std::string();
  }
  // For an object that is gone, the effect column stays empty and unloaded stays false.
  if (!object) return text;
  const EffectData* effect = RowEffect(*object, target, row.subset);
  text.effect = ShownValue(EffectText(effect));
  // Grey only when a file path is set but no compiled effect is held; "none" and hidden rows never
  // qualify.
  text.unloaded = effect && !effect->path.empty() && !effect->effect;
  return text;
}
