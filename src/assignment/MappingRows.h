// What the effect mapping dialog lists: its tabs' render targets, named by identity rather than
// by pointer (targets come and go between frames), and its rows with the texts they show.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

class EffectAssignmentModel;
class ObjectRegistry;
struct OffScreenTarget;

// An offscreen render target by the object that declares it and its name; a tab without one
// is the main render target.
struct TargetKey {
  int ownerId = 0;
  std::string name;
  bool operator==(const TargetKey&) const = default;
};

TargetKey KeyOf(const OffScreenTarget& target);
// The target of `key` among `targets`, or null when it is gone.
OffScreenTarget* FindTarget(const std::vector<OffScreenTarget*>& targets, const TargetKey& key);

// One row: the default row, an object (subset -1) or one of its subsets, by object id.
struct MappingRow {
  bool isDefault = false;
  int objectId = 0;
  int subset = -1;
  bool operator==(const MappingRow&) const = default;
};

// The default row, then the objects the dialog lists (no pre- or post-processing carriers) in
// drawing order, each followed by its subsets when it is in `expanded`. Objects with subset
// overrides are expanded here.
std::vector<MappingRow> BuildMappingRows(const ObjectRegistry& registry, std::set<int>& expanded);

// The value a row has on `target` (null: the main target): the default value for the default
// row of the main target, else the text of the effect the object or subset uses there ("hide",
// "none" or a path). Nothing for the default row of an offscreen target and for an object that
// is gone.
std::optional<std::string> RowValue(const ObjectRegistry& registry, const EffectAssignmentModel& model,
                                    OffScreenTarget* target, const MappingRow& row);

// A value as the list shows it: "(hide)", "(none)" or the path relative to BaseDirectory.
std::string ShownValue(const std::string& value);

struct MappingRowText {
  std::string object;  // column 0
  std::string effect;  // column 1
  bool unloaded = false;  // an effect file is assigned but not loaded: shown grey
};
// `lastSubset`: the row is the object's last subset, drawn with a corner instead of a tee.
MappingRowText RowText(const ObjectRegistry& registry, const EffectAssignmentModel& model, OffScreenTarget* target,
                       const MappingRow& row, bool lastSubset);
