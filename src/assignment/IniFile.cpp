// Reading and writing INI-style text. Lines are matched by hand rather than with regular
// expressions, so that a line of any length is read in one pass.
#include "assignment/IniFile.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "diagnostics/LogStore.h"
#include "diagnostics/SystemErrorText.h"
#include "effect/CodePage932.h"
#include "platform/api.h"

namespace {

// A line error quotes this much of the line at most: a file without line breaks is one line.
constexpr size_t kQuotedLineLimit = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The line without its comment (from the first ';' or '#') and without surrounding blanks.
std::string_view Significant(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ';' || line[i] == '#') {
      line = line.substr(0, i);
      break;
    }
  }
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

// "[" name "]" filling the line, the name one or more characters other than '[' and ']'.
bool IsSectionHeader(std::string_view line, std::string_view& name) {
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
  name = line.substr(1, line.size() - 2);
  return name.find_first_of("[]") == std::string_view::npos;
}

// key, blanks, "=", blanks, value: the key has neither '=' nor blanks, the value is the rest.
bool IsKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  size_t i = 0;
  while (i < line.size() && line[i] != '=' && !IsBlank(line[i])) ++i;
  if (i == 0) return false;
  key = line.substr(0, i);
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != '=') return false;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  value = line.substr(i);
  return true;
}

}  // namespace

bool IniFile::Load(const std::string& filePath) {
  reportErrors = true;
  sections.clear();
  path = filePath;
  std::FILE* file = nullptr;
  if (fopen_s(&file, filePath.c_str(), "rb") != 0 || !file) {
    WriteLog("Error: failed to open file " + filePath, true);
    return false;
  }
  const bool loaded = Load(filePath, file);
  std::fclose(file);
  return loaded;
}

bool IniFile::Load(const std::string& filePath, std::FILE* file) {
  reportErrors = true;
  sections.clear();
  path = filePath;
  if (!OnBeginLoad()) {
    if (reportErrors) WriteLog("Error: failed to load file: " + path, true);
    return false;
  }
  return ReadLines(file);
}

bool IniFile::ReadLines(std::FILE* file) {
  unsigned long long number = 0;
  std::string line;
  auto fail = [&] {
    // The line as read, apart from the CR of a CR LF end, which a text-mode read drops.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (reportErrors) {
      std::string quoted = "'";
      quoted += WholeCharacters(line, kQuotedLineLimit);
      quoted += '\'';
      if (line.size() > kQuotedLineLimit) quoted += " (cut: the line has " + std::to_string(line.size()) + " bytes)";
      WriteLog("Error: failed to load file: " + path + " (line " + std::to_string(number) + "):\n  " + quoted, true);
    }
    return false;
  };

  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    const char* at = chunk;
    const char* end = chunk + got;
    while (at < end) {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      if (!lf) {
        line.append(at, end);
        break;
      }
      line.append(at, lf);
      at = lf + 1;
      ++number;
      if (!ReadLine(line)) return fail();
      line.clear();
    }
  }
  if (!line.empty()) {
    ++number;
    if (!ReadLine(line)) return fail();
  }

  if (!OnEndLoad()) {
    if (reportErrors) WriteLog("Error: failed to load file: " + path + " (line " + std::to_string(number) + ")", true);
    return false;
  }
  return true;
}

bool IniFile::ReadLine(const std::string& asRead) {
  const std::string_view line = Significant(asRead);
  if (line.empty()) return true;
  std::string_view name, key, value;
  if (IsSectionHeader(line, name)) {
    const std::string sectionName(name);
    if (!OnSection(sectionName)) return false;
    sections.push_back(IniSection{sectionName, {}});
    return true;
  }
  if (IsKeyLine(line, key, value) && !sections.empty()) {
    std::string k(key), v(value);
    if (!OnKey(sections.back(), k, v)) return false;
    sections.back().entries.emplace_back(std::move(k), std::move(v));
    return true;
  }
  return false;
}

bool IniFile::Save(const std::string& filePath) {
  path = filePath;
  // The reader would take the rest of a text after ';' or '#' for a comment.
  for (const IniSection& section : sections) {
    std::vector<const std::string*> texts{&section.name};
    for (const auto& [key, value] : section.entries) texts.insert(texts.end(), {&key, &value});
    for (const std::string* text : texts) {
      if (text->find_first_of(";#") != std::string::npos)
        return ReportSaveError("'" + *text + "' contains ';' or '#', which the file cannot hold");
    }
  }

  // Written beside the file, then put in its place: a failure leaves the old file as it was.
  const std::string temporary = filePath + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    WriteLog("Error: failed to open file " + filePath, true);
    return false;
  }
  const std::string text = Text();
  DWORD written = 0;
  DWORD error = 0;
  if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    error = GetLastError();
  } else if (written != text.size()) {
    error = ERROR_DISK_FULL;
  } else if (!FlushFileBuffers(file)) {
    error = GetLastError();
  }
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 && !MoveFileExA(temporary.c_str(), filePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileA(temporary.c_str());
    return ReportSaveError(SystemErrorText(error));
  }
  return true;
}

bool IniFile::ReportSaveError(const std::string& reason) {
  WriteLog("Error: failed to save file " + path + ": " + reason, true);
  return false;
}

std::string IniFile::Text() const {
  std::string text;
  for (const IniSection& section : sections) {
    text += "[" + section.name + "]\r\n";
    for (const auto& [key, value] : section.entries) text += key + " = " + value + "\r\n";
    text += "\r\n";
  }
  return text;
}
