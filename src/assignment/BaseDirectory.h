// Paths of FVM files and of the mapping dialog, relative to the host executable's folder: the
// folder itself and the two conversions between full paths and paths below it.
#pragma once

#include <string>

// The drive and directory of the host's executable with its trailing backslash; taken from the
// process's module file name the first time it is asked for.
const std::string& BaseDirectory();
// Replaces the folder (tests, or a host that lives elsewhere); empty computes it again.
void SetBaseDirectory(std::string folder);

// `path` without BaseDirectory in front (compared ignoring case); unchanged when it does not
// start with it.
std::string MakeRelativePath(const std::string& path);
// "none" and "hide" unchanged; any other text made absolute as if BaseDirectory were the current
// directory. Unchanged when that folder does not exist.
std::string MakeFullPath(const std::string& path);

// MakeFullPath for the many paths of one file: whether the folder exists is asked once, when the
// maker is made, instead of once per path.
class FullPathMaker {
 public:
  FullPathMaker();
  std::string operator()(const std::string& path) const;

 private:
  bool folderExists_;
};
