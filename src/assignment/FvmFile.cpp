// Validation and building of FVM files. Keys and section names are matched by hand, ASCII only,
// so that no locale of the host process widens what a digit or a letter is.
#include "assignment/FvmFile.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "diagnostics/ErrorBox.h"
#include "diagnostics/Language.h"
#include "diagnostics/LogStore.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// One or more digits filling `text`, as an int; false when it does not fit.
bool ParseNumber(std::string_view text, int& number) {
  // On any failure `number` keeps its old value.
  if (text.empty()) return false;
  // The check after each digit keeps the long long from overflowing, since at most INT_MAX * 10 +
  // 9 is reached. For example, "2147483648" passes INT_MAX at its last digit and fails. Signs are
  // not digits, so a negative number never parses.
  long long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return false;
  }
  number = static_cast<int>(value);
  return true;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// "Pmd" or "Acs" followed by one or more digits, filling `text`.
bool IsObjectName(std::string_view text) {
  // The size test asks for at least one digit, so "Pmd" alone fails. The prefix is case-sensitive,
  // so "pmd1" fails.
  return text.size() > 3 && (text.substr(0, 3) == "Pmd" || text.substr(0, 3) == "Acs") && AllDigits(text.substr(3));
}

// An object name, optionally followed by "[" subset "]"; `subset` is -1 without one.
bool ParseObjectKey(std::string_view key, std::string& name, int& subset) {
  subset = -1;
  if (!key.empty() && key.back() == ']') {
    const size_t open = key.rfind('[');
    // The text between the last '[' and the final ']' must be a number. "Pmd1[3]" gives name
    // "Pmd1" and subset 3. "Pmd1[]" fails, and "Pmd1[[2]" leaves "Pmd1[" as the name, which is no
    // object name.
    if (open == std::string_view::npos || !ParseNumber(key.substr(open + 1, key.size() - open - 2), subset)) {
      return false;
    }
    key = key.substr(0, open);
  }
  if (!IsObjectName(key)) return false;
  name = std::string(key);
  return true;
}

// "Effect@" name, optionally followed by "(" number ")": the name is the render target's.
bool ParseOffScreenSectionName(std::string_view section, std::string& target) {
  constexpr std::string_view prefix = "Effect@";
  if (section.substr(0, prefix.size()) != prefix) return false;
  std::string_view rest = section.substr(prefix.size());
  size_t i = 0;
  while (i < rest.size() && IsWordCharacter(rest[i])) ++i;
  if (i == 0) return false;
  const std::string_view suffix = rest.substr(i);
  // "Effect@Mirror(1)" gives target "Mirror". "Effect@Mirror(" fails, and so does
  // "Effect@Mirror()", whose size is 2.
  if (!suffix.empty() &&
      (suffix.size() < 3 || suffix.front() != '(' || suffix.back() != ')' || !AllDigits(suffix.substr(1, suffix.size() - 2)))) {
    return false;
  }
  target = std::string(rest.substr(0, i));
  return true;
}

}  // namespace

std::string MakeObjectName(int index, int kind) { return (kind == 1 ? "Pmd" : "Acs") + std::to_string(index); }

// The state of an earlier load is cleared, so one FvmFile can load again.
bool FvmFile::OnBeginLoad() {
  rawKeys.clear();
  effectSections.clear();
  version.clear();
  objects.clear();
  return true;
}

bool FvmFile::OnSection(const std::string& name) {
  if (rawKeys.count(name)) return false;  // a section of this name was read already
  // The empty entry marks the section as seen for the duplicate test above and for the presence
  // checks in OnEndLoad. "Effect@X" and "Effect@X(1)" are different names, so both are accepted
  // with the same target.
  rawKeys[name];
  if (name == "Info" || name == "Object") return true;
  if (name == "Effect") {
    effectSections.push_back(FvmEffectSection{name, "", "", "", {}});
    return true;
  }
  std::string target;
  if (ParseOffScreenSectionName(name, target)) {
    effectSections.push_back(FvmEffectSection{name, target, "", "", {}});
    return true;
  }
  return false;
}

bool FvmFile::OnKey(const IniSection& section, const std::string& key, const std::string& value) {
  const std::string& s = section.name;
  // The key is recorded before the empty-value test, so a rejected empty value still occupies its
  // key.
  if (!rawKeys[s].try_emplace(key, value).second) return false;  // a key is given once per section
  if (value.empty()) return false;

  if (s == "Info") {
    if (key != "Version") return false;
    if (value == "1") {
      version = value;
      return true;
    }
    WriteLog("Error: failed to load file: " + path);
    ShowErrorBox((UseJapanese() ? "Fennivar ver.0.22 はこの形式のFVMファイルをサポートしていません。:\n"
                                : "Fennivar ver.0.22 cannot support this FVM file format:\n") +
                 path);
    // The message is already shown, so the generic one from IniFile is suppressed.
    reportErrors = false;
    return false;
  }
  if (s == "Object") {
    if (!IsObjectName(key)) return false;
    FvmObject object;
    // The prefix was checked, but the digits can still fail to fit, as in "Pmd99999999999".
    if (!ParseNumber(std::string_view(key).substr(3), object.index)) return false;
    object.kind = key.compare(0, 3, "Pmd") == 0 ? 1 : 0;
    object.fileName = value;
    objects[key] = std::move(object);
    return true;
  }
  // OnSection accepts only "Effect" and "Effect@..." names here and pushes each one as it is read.
  // The last effect section is therefore the one whose keys are being read.
  if (s.compare(0, 6, "Effect") == 0 && !effectSections.empty()) return OnEffectKey(effectSections.back(), key, value);
  return false;
}

bool FvmFile::OnEffectKey(FvmEffectSection& section, const std::string& key, const std::string& value) {
  if (key == "Default") {
    // "Default" belongs to the main section. "Owner" is accepted anywhere but checked only for
    // offscreen sections.
    if (!section.target.empty()) return false;
    section.defaultValue = value;
    return true;
  }
  if (key == "Owner") {
    if (!IsObjectName(value)) return false;
    section.owner = value;
    return true;
  }
  std::string name;
  int subset = -1;
  if (!ParseObjectKey(key, name, subset)) return false;
  // The entry is created even when only subsets are given, and its value then stays empty.
  FvmObjectEffect& effect = section.objects[name];
  if (subset < 0) {
    effect.value = value;
  } else {
    // Subsets mostly come in rising order: the end is then the place of the new one.
    effect.subsets.insert_or_assign(effect.subsets.end(), subset, value);
  }
  return true;
}

bool FvmFile::Reject(const std::string& sectionName, const std::string& reason) {
  WriteLog("Error: failed to load file: " + path + " " + (sectionName.empty() ? "" : "([" + sectionName + "])") +
               ":\n  " + reason,
           true);
  // Like the version error, this suppresses IniFile's generic message.
  reportErrors = false;
  return false;
}

// Object names are checked against [Object], but effect values are not checked.
bool FvmFile::OnEndLoad() {
  if (!rawKeys.count("Info")) return Reject("", "section 'Info' was not found");
  if (version.empty()) return Reject("Info", "key 'Version' was not found");
  if (!rawKeys.count("Object")) return Reject("", "section 'Object' was not found");
  if (!rawKeys.count("Effect")) return Reject("", "section 'Effect' was not found");
  for (const FvmEffectSection& section : effectSections) {
    if (section.target.empty()) {
      if (section.defaultValue.empty()) return Reject(section.sectionName, "key 'Default' was not found");
    } else {
      if (section.owner.empty()) return Reject(section.sectionName, "key 'Owner' was not found");
      if (!objects.count(section.owner)) return Reject(section.sectionName, "unknown object '" + section.owner + "'");
    }
    for (const auto& [name, effect] : section.objects) {
      if (!objects.count(name)) return Reject(section.sectionName, "unknown object '" + name + "'");
    }
  }
  return true;
}

std::vector<std::pair<std::string, FvmObject>> FvmFile::SortedObjects() const {
  // The map yields name order, and the stable sort by index keeps it for ties. Both "Acs1" and
  // "Pmd1" have index 1, so "Acs1" comes first.
  std::vector<std::pair<std::string, FvmObject>> sorted(objects.begin(), objects.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second.index < b.second.index; });
  return sorted;
}

void FvmFile::Build(const std::vector<FvmObject>& fileObjects, const std::vector<FvmEffectSection>& sections_) {
  version = "1";
  effectSections = sections_;
  sections.clear();
  sections.push_back(IniSection{"Info", {{"Version", "1"}}});

  std::vector<FvmObject> sorted = fileObjects;
  std::stable_sort(sorted.begin(), sorted.end(), [](const FvmObject& a, const FvmObject& b) { return a.index < b.index; });
  IniSection objectSection{"Object", {}};
  for (const FvmObject& object : sorted) objectSection.entries.emplace_back(MakeObjectName(object.index, object.kind), object.fileName);
  sections.push_back(std::move(objectSection));

  // Repeats of a name get numbered suffixes. Three sections for target X become "Effect@X",
  // "Effect@X(1)" and "Effect@X(2)", which ParseOffScreenSectionName reads back as target X.
  std::map<std::string, int> used;  // section name -> sections of that name written so far
  for (const FvmEffectSection& effects : effectSections) {
    std::string name = effects.target.empty() ? "Effect" : "Effect@" + effects.target;
    const int before = used[name]++;
    if (before > 0) name += "(" + std::to_string(before) + ")";
    IniSection section{name, {}};
    if (effects.target.empty()) {
      section.entries.emplace_back("Default", effects.defaultValue);
    } else {
      section.entries.emplace_back("Owner", effects.owner);
    }
    // Entries follow index order, and names are rebuilt from index and kind. Index 3 of kind 1
    // becomes "Pmd3". Objects not in `fileObjects` are left out.
    for (const FvmObject& object : sorted) {
      const std::string objectName = MakeObjectName(object.index, object.kind);
      auto found = effects.objects.find(objectName);
      if (found == effects.objects.end()) continue;
      // A read file may give only subsets; an empty value would not load again.
      if (!found->second.value.empty()) section.entries.emplace_back(objectName, found->second.value);
      // The map gives the subsets in rising order.
      for (const auto& [subset, value] : found->second.subsets) {
        section.entries.emplace_back(objectName + "[" + std::to_string(subset) + "]", value);
      }
    }
    sections.push_back(std::move(section));
  }
}
