// What the effect mapping dialog does to the selected rows: keyword, default and subset edits
// queued as assignment requests, and the undo list that Cancel queues back. Records hold
// object ids and target identities, never pointers: objects may be deleted and targets
// re-created (by loading a mapping file) before Cancel.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assignment/MappingFile.h"
#include "assignment/MappingRows.h"

class EffectAssignmentModel;
class ObjectRegistry;
struct OffScreenTarget;

// The rows an edit works on and the render target of the dialog's tab.
struct MappingSelection {
  std::optional<TargetKey> target;  // none: the main render target
  std::vector<MappingRow> rows;
};

struct UndoRecord {
  std::optional<TargetKey> target;
  MappingRow row;
  std::string value;  // what to queue back: a value, or "inherit" for a subset without its own
};

// The scene's declared offscreen targets as they are now (asked for at every use: a load may
// destroy targets between two edits).
using TargetList = std::function<std::vector<OffScreenTarget*>()>;

class MappingEdits : public MappingUndo {
 public:
  MappingEdits(ObjectRegistry& registry, EffectAssignmentModel& model, TargetList targets)
      : registry_(registry), model_(model), targets_(std::move(targets)) {}

  // Remembers the current value of a row on a target before it changes (LoadMappingFile calls
  // the first form for every row it replaces).
  void RecordUndo(OffScreenTarget* target, ModelData* object, int subset) override;
  void RecordUndo(const std::optional<TargetKey>& target, const MappingRow& row);
  const std::vector<UndoRecord>& UndoList() const { return undo_; }
  void ClearUndo() { undo_.clear(); }
  // Queues every remembered value back, the last first, so that each assignment returns to the
  // earliest value remembered; then forgets them.
  void RevertChanges();

  // "none", "hide" or an effect path for every selected row; a subset given its object's value
  // follows the object from then on ("inherit"). The default row of the main target changes
  // the default value; the default row of an offscreen target cannot change.
  void SetKeyword(const MappingSelection& selection, const std::string& value);
  // Every selected object row back to its default: the default effect of the object on the
  // target, or the object's own for a subset.
  void ResetWithDefault(const MappingSelection& selection);
  // Folds the selected objects that are expanded: their subset overrides go, on every target.
  void FoldSubsets(const MappingSelection& selection, std::set<int>& expanded);
  // The value all selected rows share ("hide" and "none" count as no value), or "".
  std::string CommonValue(const MappingSelection& selection) const;

 private:
  // The selection's target, or null for the main target; false when its target is gone.
  bool Resolve(const MappingSelection& selection, OffScreenTarget*& target) const;
  void Queue(OffScreenTarget* target, const MappingRow& row, const std::string& value);

  ObjectRegistry& registry_;
  EffectAssignmentModel& model_;
  TargetList targets_;
  std::vector<UndoRecord> undo_;
};
