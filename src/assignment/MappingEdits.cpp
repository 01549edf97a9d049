// The mapping dialog's edits: each remembers what it replaces, then queues its request; the
// scene changes at the next frame update.
#include "assignment/MappingEdits.h"

#include <utility>

#include "assignment/EffectAssignmentModel.h"
#include "assignment/EffectTables.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"
#include "scene/OffScreenTarget.h"

namespace {

// Whether a subset has an effect of its own on the target, rather than its object's.
bool HasOwnEffect(const ModelData& object, OffScreenTarget* target, int subset) {
  // On the main target a subset's own effects live in the object's subsetEffects map; on an
  // offscreen target they live in a per-target map, and a target with no entry there means no
  // subset has its own effect on it.
  if (!target) return object.subsetEffects.count(subset) > 0;
  auto perTarget = object.offScreenSubsetEffects.find(target);
  return perTarget != object.offScreenSubsetEffects.end() && perTarget->second.count(subset) > 0;
}

}  // namespace

bool MappingEdits::Resolve(const MappingSelection& selection, OffScreenTarget*& target) const {
  target = nullptr;
  if (!selection.target) return true;
  // The key is looked up in the target list as it is now, so a target that has gone makes the
  // editing callers return without touching any row.
  target = FindTarget(targets_(), *selection.target);
  return target != nullptr;
}

void MappingEdits::RecordUndo(OffScreenTarget* target, ModelData* object, int subset) {
  UndoRecord record;
  if (target) record.target = KeyOf(*target);
  // The default row is stored with its flag set, object 0 and subset -1, so RevertChanges tells it
  // apart by the flag alone.
  record.row = object ? MappingRow{false, object->id, subset} : MappingRow{true, 0, -1};
  if (!object) {
    record.value = model_.DefaultValue();
  } else if (subset >= 0 && !HasOwnEffect(*object, target, subset)) {
    // A subset that only follows its object is remembered as "inherit", so Cancel makes it follow
    // again rather than pinning the object's current value on it.
    record.value = "inherit";
  } else {
    record.value = EffectText(target ? GetOffScreenEffect(*object, target, subset) : GetSubsetEffect(*object, subset));
  }
  undo_.push_back(std::move(record));
}

void MappingEdits::RecordUndo(const std::optional<TargetKey>& key, const MappingRow& row) {
  OffScreenTarget* target = key ? FindTarget(targets_(), *key) : nullptr;
  // A key whose target is gone records nothing; the default row is recorded only for the main
  // target, as SetKeyword never changes an offscreen default.
  if (key && !target) return;
  if (row.isDefault) {
    if (!target) RecordUndo(nullptr, nullptr, -1);
    return;
  }
  if (ModelData* object = registry_.Find(row.objectId)) RecordUndo(target, object, row.subset);
}

void MappingEdits::RevertChanges() {
  for (auto record = undo_.rbegin(); record != undo_.rend(); ++record) {
    if (record->row.isDefault) {
      // An empty remembered default is set back as "none", the same rule SetKeyword applies to an
      // empty value.
      model_.SetDefaultValue(record->value.empty() ? "none" : record->value);
      model_.SetChanged(true);
    } else if (!record->target) {
      model_.AddMainAssignment(record->value, record->row.objectId, record->row.subset);
    } else {
      // The request names the target by its name and owner id, so it reaches a target re-created
      // since the record was made.
      model_.AddOffScreenAssignment(record->target->name, record->target->ownerId, record->row.objectId, record->value,
                                    record->row.subset);
    }
  }
  undo_.clear();
}

void MappingEdits::Queue(OffScreenTarget* target, const MappingRow& row, const std::string& value) {
  if (!target) {
    model_.AddMainAssignment(value, row.objectId, row.subset);
  } else {
    model_.AddOffScreenAssignment(target->name, target->ownerId, row.objectId, value, row.subset);
  }
}

void MappingEdits::SetKeyword(const MappingSelection& selection, const std::string& value) {
  OffScreenTarget* target = nullptr;
  if (!Resolve(selection, target)) return;
  for (const MappingRow& row : selection.rows) {
    if (row.isDefault) {
      if (target) continue;  // an offscreen target's defaults are its effect's rules
      RecordUndo(std::nullopt, row);
      model_.SetDefaultValue(value.empty() ? "none" : value);
      model_.SetChanged(true);
      continue;
    }
    ModelData* object = registry_.Find(row.objectId);
    if (!object) continue;  // deleted since the rows were shown
    std::string queued = value;
    if (row.subset >= 0) {
      const MappingRow whole{false, row.objectId, -1};
      // Example: an object showing "a.fx" as a whole; setting one of its subset rows to "a.fx"
      // queues "inherit", so that subset follows later changes of the object.
      if (RowValue(registry_, model_, target, whole) == value) queued = "inherit";
    }
    // Each edit adds one record per row, even for a row already edited; the backward walk in
    // RevertChanges ends on the oldest.
    RecordUndo(target, object, row.subset);
    Queue(target, row, queued);
  }
}

void MappingEdits::ResetWithDefault(const MappingSelection& selection) {
  OffScreenTarget* target = nullptr;
  if (!Resolve(selection, target)) return;
  for (const MappingRow& row : selection.rows) {
    if (row.isDefault) continue;
    ModelData* object = registry_.Find(row.objectId);
    if (!object) continue;
    RecordUndo(target, object, row.subset);
    // Object rows get the model's default effect for that object on the target; subset rows get
    // "inherit" and follow their object.
    Queue(target, row, row.subset < 0 ? model_.DefaultEffectValue(registry_, target, row.objectId) : "inherit");
  }
}

void MappingEdits::FoldSubsets(const MappingSelection& selection, std::set<int>& expanded) {
  std::set<int> folded;
  for (const MappingRow& row : selection.rows) {
    // The folded set keeps an object selected through several of its rows from being recorded and
    // queued twice; rows of objects not expanded are skipped.
    if (row.isDefault || !expanded.count(row.objectId) || !folded.insert(row.objectId).second) continue;
    // The id leaves the expanded set even when the object is gone, so its rows stay folded.
    expanded.erase(row.objectId);
    ModelData* object = registry_.Find(row.objectId);
    if (!object) continue;
    // Records cover every subset on the main target and on every current offscreen target, so
    // Cancel can bring back each override the fold removes.
    for (int subset = 0; subset < object->subsetCount; ++subset) RecordUndo(nullptr, object, subset);
    for (OffScreenTarget* target : targets_()) {
      for (int subset = 0; subset < object->subsetCount; ++subset) RecordUndo(target, object, subset);
    }
    model_.AddMainAssignment("inherit", object->id, -1);
  }
}

std::string MappingEdits::CommonValue(const MappingSelection& selection) const {
  OffScreenTarget* target = nullptr;
  if (!Resolve(selection, target)) return {};
  std::optional<std::string> common;
  for (const MappingRow& row : selection.rows) {
    std::optional<std::string> value = RowValue(registry_, model_, target, row);
    if (!value) continue;
    // Example: rows "a.fx" and "a.fx" give "a.fx"; "a.fx" and "hide" give ""; rows whose value is
    // absent are skipped, so an empty selection gives "".
    if (*value == "hide" || *value == "none") value = "";
    if (common && *common != *value) return {};
    common = value;
  }
  return common.value_or("");
}
