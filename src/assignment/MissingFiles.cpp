// Files asked about through their folders first.
#include "assignment/MissingFiles.h"

#include "assignment/PathParts.h"
#include "effect/FileWriteTime.h"
#include "platform/api.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether `folder` names "." or "..": the system resolves those by the text, so that a file can
// be found below a folder that does not exist ("missing\..\a.fx"). Splitting at every '\' may
// cut a code page 932 character in two; that can only add such names, never hide one.
bool NamesDotFolder(std::string_view folder) {
  size_t start = 0;
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && !IsSeparator(folder[i])) continue;
    const std::string_view name = folder.substr(start, i - start);
    if (name == "." || name == "..") return true;
    start = i + 1;
  }
  return false;
}

// The folder of `path` without its last separator, or empty when asking about the folder would
// tell nothing: no folder, a root, or one named through "." or "..".
std::string_view FolderToAsk(std::string_view path) {
  std::string_view folder = path.substr(0, FileNameStart(path));
  if (folder.empty()) return {};
  folder.remove_suffix(1);  // the separator the file name follows
  const bool drive = folder.size() >= 2 && folder[1] == ':';
  if (folder.size() <= (drive ? 2u : 0u) || IsSeparator(folder.back()) || NamesDotFolder(folder)) return {};
  return folder;
}

}  // namespace

bool MissingFileCheck::IsMissing(const std::string& path) {
  const std::string_view folder = FolderToAsk(path);
  if (!folder.empty() && FolderMissing(folder)) return true;
  return GetFileWriteTime(path) == 0;
}

bool MissingFileCheck::FolderMissing(std::string_view folder) {
  auto known = folderMissing_.find(folder);
  if (known != folderMissing_.end()) return known->second;
  const std::string name(folder);
  const DWORD attributes = GetFileAttributesA(name.c_str());
  bool missing = false;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Only an answer that the folder is not there; any other failure leaves the file to be asked.
    const DWORD error = GetLastError();
    missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  } else {
    missing = !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  folderMissing_.emplace(name, missing);
  return missing;
}
