// The FVM mapping file: which effect every model and accessory of a scene uses on the main
// render target and on each offscreen render target. An IniFile whose hooks validate and keep
// the content, and which can build the sections of a file to be saved.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assignment/IniFile.h"

// An object of the [Object] section.
struct FvmObject {
  int index = 0;          // the object's drawing order
  int kind = 1;           // 1: model ("Pmd"), 0: accessory ("Acs")
  std::string fileName;   // the model or accessory file, relative to BaseDirectory below it
};

// One object's values in one effect section.
struct FvmObjectEffect {
  std::string value;                // an effect file path, "none" or "hide"; empty: none given
  std::map<int, std::string> subsets;
};

// An [Effect] or [Effect@target] section.
struct FvmEffectSection {
  std::string sectionName;   // as in the file, for messages
  std::string target;        // empty for the main render target
  std::string defaultValue;  // main section only
  std::string owner;         // offscreen sections only: the object that declares the target
  std::map<std::string, FvmObjectEffect> objects;  // by object name
};

// "Pmd" (kind 1) or "Acs" (any other kind) followed by the index.
std::string MakeObjectName(int index, int kind);

class FvmFile : public IniFile {
 public:
  // Replaces `sections` with the content for these objects and effect sections; version "1".
  void Build(const std::vector<FvmObject>& objects, const std::vector<FvmEffectSection>& effectSections);

  // The objects of the [Object] section with their names, sorted by index.
  std::vector<std::pair<std::string, FvmObject>> SortedObjects() const;

  std::string version;
  std::map<std::string, std::unordered_map<std::string, std::string>> rawKeys;  // section -> key -> value
  std::map<std::string, FvmObject> objects;
  std::vector<FvmEffectSection> effectSections;

 protected:
  bool OnBeginLoad() override;
  bool OnSection(const std::string& name) override;
  bool OnKey(const IniSection& section, const std::string& key, const std::string& value) override;
  bool OnEndLoad() override;

 private:
  bool OnEffectKey(FvmEffectSection& section, const std::string& key, const std::string& value);
  bool Reject(const std::string& sectionName, const std::string& reason);
};
