// Resource paths relative to the effect file, built with path functions instead of changing the
// current directory (which other code of the host process may rely on at any moment).
#include "effect/ResourcePath.h"

#include <cstdlib>

#include "effect/Annotation.h"
#include "platform/api.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}
bool SameDriveLetter(char a, char b) { return (a | 0x20) == (b | 0x20); }

// The folder without its trailing separator, except for a root ("C:\" or "\").
std::string FolderForAccess(const std::string& folder) {
  std::string f = folder;
  const size_t rootLength = HasDrive(f) ? 3 : 1;
  if (f.size() > rootLength && IsSeparator(f.back())) f.pop_back();
  return f;
}

// What _fullpath gives for `name` while `folder` (drive + directory) is the current directory.
std::string NameInFolder(const std::string& drive, const std::string& folder, const std::string& name) {
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return name;  // UNC
  if (!name.empty() && IsSeparator(name[0])) return drive + name;                        // root of the drive
  if (HasDrive(name)) {
    if (name.size() >= 3 && IsSeparator(name[2])) return name;                           // absolute
    // "X:file": relative to drive X's own current directory, which is the folder only on its drive.
    if (!drive.empty() && SameDriveLetter(name[0], drive[0])) return folder + name.substr(2);
    return name;
  }
  return folder + name;
}

// The CRT's read-access check on Windows only asks whether the file exists (every file is
// readable to it); the attributes answer the same.
bool IsReadable(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool FullPathBesideEffect(const std::string& effectPath, const std::string& name, std::string& full) {
  full.clear();
  char drive[3] = {};
  char directory[256] = {};
  if (_splitpath_s(effectPath.c_str(), drive, sizeof drive, directory, sizeof directory, nullptr, 0, nullptr, 0) != 0)
    return false;
  const std::string folder = std::string(drive) + directory;
  // Entering the folder would fail for an empty or vanished one; so does resolving against it.
  if (folder.empty()) return false;
  const DWORD attributes = GetFileAttributesA(FolderForAccess(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;

  const std::string candidate = NameInFolder(drive, folder, name);
  char* resolved = _fullpath(nullptr, candidate.c_str(), 0);
  if (resolved == nullptr) return false;
  full = resolved;
  std::free(resolved);
  return true;
}

void ResolveResourcePath(const std::string& name, D3DXHANDLE parameter, EffectData& e, std::string& path) {
  std::string full;
  if (FullPathBesideEffect(e.path, name, full) && IsReadable(full)) {
    path = full;
    return;
  }
  e.messages += "Error: failed to open file: " + name + " (parameter: " + ParameterName(e.effect.Get(), parameter) + ")\n";
  path.clear();
}
