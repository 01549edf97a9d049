// The effect an object gets when nobody assigned one: on the main target from its file name,
// on an offscreen target from the target's DefaultEffect rules.
#include "assignment/EffectAssignmentModel.h"

#include "effect/CodePage932.h"
#include "assignment/PathParts.h"
#include "assignment/WildcardMatch.h"
#include "diagnostics/ErrorBox.h"
#include "effect/AsciiCase.h"
#include "effect/EffectData.h"
#include "effect/FileWriteTime.h"
#include "scene/ModelData.h"
#include "scene/ObjectRegistry.h"
#include "scene/OffScreenTarget.h"
#include "texture/OffScreenData.h"

namespace {

// The name between the last '[' and a following ".fx]" of `fileName`; false when there is none.
// The scan goes by characters: the second byte of a double-byte character may equal '['.
bool BracketedEffectName(const std::string& fileName, std::string& effectName) {
  size_t start = std::string::npos;
  for (size_t i = 0; i < fileName.size(); i += CharacterLength(fileName, i)) {
    if (CharacterLength(fileName, i) == 2) continue;
    if (fileName[i] == '[') {
      start = i + 1;
    } else if (fileName[i] == '.' && start != std::string::npos &&
               EqualsIgnoreCase(std::string_view(fileName).substr(i, 4), ".fx]")) {
      effectName = fileName.substr(start, i - start);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string EffectAssignmentModel::DefaultEffectValue(const ObjectRegistry& registry, const OffScreenTarget* target,
                                                      int objectId) const {
  const ModelData* object = registry.Find(objectId);
  if (!object) return "hide";
  if (target) {
    if (!target->declaration) return "";
    for (const DefaultEffectRule& rule : target->declaration->rules) {
      if (rule.pattern == "self") {
        if (objectId == target->ownerId) return rule.value;
      } else if (WildcardMatch(object->name, rule.pattern, true)) {
        return rule.value;
      }
    }
    return "none";
  }

  const PathParts parts = SplitPath(object->path);
  std::string effectName;
  const bool bracketed = BracketedEffectName(parts.name, effectName);
  if (!bracketed) effectName = parts.name;
  std::string value = parts.drive + parts.directory + effectName + ".fx";
  // A bracketed name is what the user asked for, present or not; an own-name file is optional.
  if (!bracketed && GetFileWriteTime(value) == 0) value = defaultValue_;
  if (value.empty()) ShowErrorBox("failed to get a path of effect file of " + object->path);
  return value;
}

std::unique_ptr<EffectData> EffectAssignmentModel::DefaultEffectFor(const ObjectRegistry& registry,
                                                                    const OffScreenTarget* target,
                                                                    int objectId) const {
  return MakeAssignedEffect(DefaultEffectValue(registry, target, objectId));
}
