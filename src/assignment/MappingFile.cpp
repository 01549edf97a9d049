// The FVM file against the scene: what SaveMappingFile writes from the registry and the
// assignment model, and how LoadMappingFile matches the file's objects to the registered ones
// and queues their effects.
#include "assignment/MappingFile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assignment/BaseDirectory.h"
#include "assignment/EffectAssignmentModel.h"
#include "assignment/EffectTables.h"
#include "assignment/FvmFile.h"
#include "assignment/MissingFiles.h"
#include "assignment/PathParts.h"
#include "diagnostics/Language.h"
#include "effect/AsciiCase.h"
#include "effect/EffectData.h"
#include "frame/PluginState.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"
#include "scene/SceneRenderer.h"

namespace {

// The index each object is saved under: its drawing order, unless an object of its kind came
// first with the same one (two models before the first frame both have 0); such an object
// takes the next index no object of its kind uses, so that no key is written twice.
std::map<const ModelData*, int> SavedIndices(const std::vector<ModelData*>& objects) {
  std::map<int, std::set<int>> used;  // kind -> indices
  for (const ModelData* object : objects) used[object->kind == ObjectKindModel].insert(object->drawingOrder);
  std::map<int, std::set<int>> taken;
  std::map<const ModelData*, int> indices;
  for (const ModelData* object : objects) {
    const int kind = object->kind == ObjectKindModel;
    int index = object->drawingOrder;
    if (taken[kind].count(index)) {
      index = std::max(*used[kind].rbegin(), *taken[kind].rbegin()) + 1;
    }
    taken[kind].insert(index);
    indices[object] = index;
  }
  return indices;
}

// The offscreen targets the objects own, in the order the frame collects them.
std::vector<OffScreenTarget*> OwnedTargets(const ObjectRegistry& registry) {
  std::vector<OffScreenTarget*> targets;
  for (const auto& object : registry.Objects()) {
    for (const auto& target : object->ownedOffScreenTargets) targets.push_back(target.get());
  }
  return targets;
}

// The object's values for the subsets whose effect differs from the whole object's.
template <class SubsetText>
void AddSubsets(const ModelData& object, const std::string& whole, FvmObjectEffect& entry, SubsetText&& text) {
  for (int subset = 0; subset < object.subsetCount; ++subset) {
    const std::string value = text(subset);
    if (value != whole) entry.subsets[subset] = MakeRelativePath(value);
  }
}

// Remembers, before anything changes, what the load replaces.
void RecordUndo(const MappingScene& scene) {
  const auto objects = EffectAssignmentModel::ListObjects(scene.registry, true);
  for (ModelData* object : objects) {
    for (int subset = -1; subset < object->subsetCount; ++subset) scene.undo->RecordUndo(nullptr, object, subset);
  }
  for (OffScreenTarget* target : EffectAssignmentModel::ListOffScreenTargets(OwnedTargets(scene.registry), false)) {
    for (ModelData* object : objects) {
      for (int subset = -1; subset < object->subsetCount; ++subset) scene.undo->RecordUndo(target, object, subset);
    }
  }
}

// Every object's effects on every offscreen target go; objects without a pre- or post-processing
// effect lose their main and subset effects and with them the targets they declared. Carriers
// keep their targets, emptied: the frame update gives a target back only when its owner's
// effect loads again, and a carrier's effect stays as it is.
void ClearAssignments(MappingScene& scene) {
  ObjectRegistry& registry = scene.registry;
  for (OffScreenTarget* target : OwnedTargets(registry)) {
    for (const auto& object : registry.Objects()) RemoveOffScreenEffects(*object, target);
  }
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  for (const auto& object : registry.Objects()) {
    if (CarriesSceneEffect(*object)) continue;
    ClearSubsetEffects(*object);
    SetMainEffect(*object, nullptr, dropped);
    for (auto& target : object->ownedOffScreenTargets) dropped.push_back(std::move(target));
    object->ownedOffScreenTargets.clear();
  }
  if (scene.renderer) scene.renderer->ForgetOffScreenTargets(dropped);
  registry.DiscardOffScreenTargets(dropped);
}

bool SameKind(const FvmObject& fileObject, const ModelData& object) {
  return (fileObject.kind == 1) == (object.kind == ObjectKindModel);
}

// The two ends of `a` and `b` as long as the shorter one; an empty path ends nothing.
bool SameEnding(const std::string& a, const std::string& b) {
  const size_t length = std::min(a.size(), b.size());
  if (length == 0) return false;
  return EqualsIgnoreCase(std::string_view(a).substr(a.size() - length), std::string_view(b).substr(b.size() - length));
}

std::string Normalised(const FullPathMaker& makeFull, const std::string& path) {
  return MakeRelativePath(makeFull(path));
}

// For each registered object, the index of its file object in `fileObjects`, or -1: first by
// path, then by file name.
std::vector<int> MatchObjects(const std::vector<ModelData*>& registered,
                              const std::vector<std::pair<std::string, FvmObject>>& fileObjects,
                              const FullPathMaker& makeFull) {
  std::vector<int> match(registered.size(), -1);
  std::vector<bool> used(fileObjects.size(), false);
  std::vector<std::string> fileNormalised;
  for (const auto& [name, fileObject] : fileObjects) fileNormalised.push_back(Normalised(makeFull, fileObject.fileName));

  for (size_t i = 0; i < registered.size(); ++i) {
    const ModelData& object = *registered[i];
    const std::string normalised = Normalised(makeFull, object.path);
    for (size_t j = 0; j < fileObjects.size(); ++j) {
      const FvmObject& fileObject = fileObjects[j].second;
      if (used[j] || !SameKind(fileObject, object)) continue;
      if (EqualsIgnoreCase(fileObject.fileName, object.path) || EqualsIgnoreCase(fileNormalised[j], normalised) ||
          SameEnding(fileNormalised[j], normalised)) {
        match[i] = static_cast<int>(j);
        used[j] = true;
        break;
      }
    }
  }
  for (size_t i = 0; i < registered.size(); ++i) {
    if (match[i] >= 0) continue;
    const std::string name = FileNamePart(registered[i]->path);
    for (size_t j = 0; j < fileObjects.size(); ++j) {
      const FvmObject& fileObject = fileObjects[j].second;
      if (used[j] || !SameKind(fileObject, *registered[i])) continue;
      if (EqualsIgnoreCase(FileNamePart(fileObject.fileName), name)) {
        match[i] = static_cast<int>(j);
        used[j] = true;
        break;
      }
    }
  }
  return match;
}

// ASCII case folded, for sets of paths that ignore case.
struct IgnoreCaseHash {
  size_t operator()(std::string_view text) const {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(ToLowerAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(hash);
  }
};
struct IgnoreCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreCase(a, b); }
};

// Paths among `values` whose files do not exist, each once. Each distinct path (ignoring case)
// is asked about once: a large file names the same few effects thousands of times.
std::vector<const std::string*> MissingEffectFiles(const std::vector<const std::string*>& values) {
  std::vector<const std::string*> missing;
  std::unordered_set<std::string_view, IgnoreCaseHash, IgnoreCaseEqual> asked;
  asked.reserve(values.size());
  MissingFileCheck check;
  for (const std::string* value : values) {
    if (value->empty() || *value == "none" || *value == "hide") continue;
    if (!asked.insert(*value).second) continue;
    if (check.IsMissing(*value)) missing.push_back(value);
  }
  return missing;
}

}  // namespace

bool SaveMappingFile(const std::string& path, const MappingScene& scene) {
  const ObjectRegistry& registry = scene.registry;
  const std::vector<ModelData*> registered = EffectAssignmentModel::ListObjects(registry, false);
  const std::map<const ModelData*, int> indices = SavedIndices(registered);
  auto NameOf = [&](const ModelData& object) { return MakeObjectName(indices.at(&object), object.kind); };
  std::vector<FvmObject> objects;
  for (ModelData* object : registered) {
    objects.push_back(FvmObject{indices.at(object), object->kind, MakeRelativePath(object->path)});
  }
  const std::vector<ModelData*> listed = EffectAssignmentModel::ListObjects(registry, true);

  std::vector<FvmEffectSection> sections;
  FvmEffectSection main;
  main.sectionName = "Effect";
  main.defaultValue = MakeRelativePath(scene.model.DefaultValue());
  for (ModelData* object : listed) {
    FvmObjectEffect& entry = main.objects[NameOf(*object)];
    const std::string whole = EffectText(object->mainEffect.get());
    entry.value = MakeRelativePath(whole);
    AddSubsets(*object, whole, entry, [&](int subset) { return EffectText(GetSubsetEffect(*object, subset)); });
  }
  sections.push_back(std::move(main));

  for (OffScreenTarget* target : EffectAssignmentModel::ListOffScreenTargets(OwnedTargets(registry), true)) {
    const ModelData* owner = registry.Find(target->ownerId);
    if (!owner) continue;
    FvmEffectSection section;
    section.sectionName = "Effect@" + target->name;
    section.target = target->name;
    section.owner = NameOf(*owner);
    for (ModelData* object : listed) {
      FvmObjectEffect& entry = section.objects[NameOf(*object)];
      entry.value = EffectText(GetOffScreenEffect(*object, target, -1));
      AddSubsets(*object, entry.value, entry,
                 [&](int subset) { return EffectText(GetOffScreenEffect(*object, target, subset)); });
    }
    sections.push_back(std::move(section));
  }

  FvmFile file;
  file.Build(objects, sections);
  return file.Save(path);
}

bool LoadMappingFile(const std::string& path, HWND owner, MappingScene& scene) {
  FvmFile file;
  if (!file.Load(path)) return false;
  ObjectRegistry& registry = scene.registry;
  EffectAssignmentModel& model = scene.model;

  if (scene.undo) RecordUndo(scene);
  ClearAssignments(scene);

  const std::vector<ModelData*> registered = EffectAssignmentModel::ListObjects(registry, false);
  const auto fileObjects = file.SortedObjects();
  const FullPathMaker makeFull;
  const std::vector<int> match = MatchObjects(registered, fileObjects, makeFull);

  std::string unmatched;
  std::map<std::string, ModelData*> matchedByName;  // file object name -> registered object
  for (size_t i = 0; i < registered.size(); ++i) {
    if (match[i] < 0) {
      unmatched += "\n  " + FileNamePart(registered[i]->path);
    } else {
      matchedByName[fileObjects[match[i]].first] = registered[i];
    }
  }
  if (!unmatched.empty()) {
    const std::string text = path + "\n" +
                             (UseJapanese() ? "以下のオブジェクトのエフェクト割当を取得できませんでした:\n"
                                            : "Failed to load effect mapping for the following objects:\n") +
                             unmatched;
    MessageBoxA(owner, text.c_str(), "Fennivar", MB_ICONINFORMATION);
  }

  // The entry of a registered object in a section: through the file object it was matched to.
  auto entryOf = [&](const FvmEffectSection& section, size_t i) -> const FvmObjectEffect* {
    if (match[i] < 0) return nullptr;
    auto found = section.objects.find(fileObjects[match[i]].first);
    return found == section.objects.end() ? nullptr : &found->second;
  };

  // Each distinct value is made a full path once (it asks the file system), in the order met.
  // The values are the file's, which outlives the table.
  std::vector<const std::string*> assigned;
  std::unordered_map<std::string_view, std::string> fullPaths;
  size_t values = 0;
  for (const FvmEffectSection& section : file.effectSections) {
    for (const auto& [name, entry] : section.objects) values += 1 + entry.subsets.size();
  }
  fullPaths.reserve(values + file.effectSections.size());
  assigned.reserve(values + file.effectSections.size());
  auto full = [&](const std::string& value) -> const std::string& {
    auto [entry, added] = fullPaths.try_emplace(value);
    if (added) {
      entry->second = makeFull(value);
      assigned.push_back(&entry->second);
    }
    return entry->second;
  };
  for (const FvmEffectSection& section : file.effectSections) {
    const ModelData* sectionOwner = nullptr;
    if (section.target.empty()) {
      model.SetDefaultValue(full(section.defaultValue));
      model.SetChanged(true);
    } else {
      auto found = matchedByName.find(section.owner);
      if (found == matchedByName.end()) continue;
      sectionOwner = found->second;
    }
    for (size_t i = 0; i < registered.size(); ++i) {
      const ModelData& object = *registered[i];
      if (CarriesSceneEffect(object)) continue;
      const FvmObjectEffect* entry = entryOf(section, i);
      if (!sectionOwner) {
        // An entry with only subset values leaves the whole object to its default.
        const bool whole = entry && !entry->value.empty();
        model.AddMainAssignment(whole ? full(entry->value) : model.DefaultEffectValue(registry, nullptr, object.id),
                                object.id, -1);
        if (entry) {
          for (const auto& [subset, value] : entry->subsets) model.AddMainAssignment(full(value), object.id, subset);
        }
      } else if (entry) {
        if (!entry->value.empty()) {
          model.AddOffScreenAssignment(section.target, sectionOwner->id, object.id, full(entry->value), -1);
        }
        for (const auto& [subset, value] : entry->subsets) {
          model.AddOffScreenAssignment(section.target, sectionOwner->id, object.id, full(value), subset);
        }
      }
    }
  }

  const std::vector<const std::string*> missing = MissingEffectFiles(assigned);
  if (!missing.empty()) {
    std::string text =
        UseJapanese() ? "以下のエフェクトファイルが存在しません:\n" : "The following effect files do not exist:\n";
    size_t length = text.size();
    for (const std::string* file : missing) length += 1 + file->size();
    text.reserve(length);
    for (const std::string* file : missing) {
      text += '\n';
      text += *file;
    }
    MessageBoxA(owner, text.c_str(), "Fennivar", MB_ICONWARNING);
  }
  return true;
}

bool SaveMappingFile(const std::string& path) {
  PluginState& plugin = Plugin();
  if (!plugin.sceneRenderer || !plugin.assignmentModel) return false;
  const MappingScene scene{plugin.sceneRenderer->Registry(), *plugin.assignmentModel, plugin.sceneRenderer.get(), nullptr};
  return SaveMappingFile(path, scene);
}

bool LoadMappingFile(const std::string& path, HWND owner, MappingUndo* undo) {
  PluginState& plugin = Plugin();
  if (!plugin.sceneRenderer || !plugin.assignmentModel) return false;
  MappingScene scene{plugin.sceneRenderer->Registry(), *plugin.assignmentModel, plugin.sceneRenderer.get(), undo};
  return LoadMappingFile(path, owner, scene);
}
