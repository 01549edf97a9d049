// A small reader and writer of INI-style text: sections of key/value lines, with hooks through
// which a derived class validates what is read (FvmFile is one).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // in file order, duplicates kept
};

class IniFile {
 public:
  virtual ~IniFile() = default;

  // Parses the file at `path`; every failure is reported (log and error box) before false.
  bool Load(const std::string& path);
  // The same over a stream the caller opened; `path` names it in messages.
  bool Load(const std::string& path, std::FILE* file);
  // Writes `sections` to `path` with CR LF line ends, through a file beside it that replaces it
  // at the end. False (reported, naming the file and the reason) when the file cannot be
  // written or a text holds ';' or '#'; the old file is then left as it was.
  bool Save(const std::string& path);
  // The text Save writes.
  std::string Text() const;

  bool reportErrors = true;  // the generic load messages; a hook that reports itself clears it
  std::string path;          // the path last loaded or saved
  std::vector<IniSection> sections;

 protected:
  // Hooks of a load, in call order; returning false stops it with a message (see Load).
  virtual bool OnBeginLoad() { return true; }
  virtual bool OnSection(const std::string& name) { (void)name; return true; }
  // `section` is the last one appended; the entry is appended after a true answer.
  virtual bool OnKey(const IniSection& section, const std::string& key, const std::string& value) {
    (void)section, (void)key, (void)value;
    return true;
  }
  virtual bool OnEndLoad() { return true; }

 private:
  bool ReadLines(std::FILE* file);
  bool ReportSaveError(const std::string& reason);
  // One line without its end: false when it breaks the grammar or a hook refuses it.
  bool ReadLine(const std::string& line);
};
