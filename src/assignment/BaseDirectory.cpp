// The host's folder and the paths relative to it. Full paths are resolved against the folder
// with the path functions instead of switching the current directory, which other code of the
// host process may rely on at any moment; the result is the same.
#include "assignment/BaseDirectory.h"

#include <cstdlib>

#include "effect/AsciiCase.h"
#include "platform/api.h"

namespace {

std::string baseDirectory;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDrive(const std::string& p) { return p.size() >= 2 && p[1] == ':' && IsDriveLetter(p[0]); }

std::string FolderOfProgram() {
  char module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
  if (length == 0 || length >= sizeof module) return {};
  char drive[_MAX_DRIVE] = {};
  char directory[_MAX_DIR] = {};
  if (_splitpath_s(module, drive, sizeof drive, directory, sizeof directory, nullptr, 0, nullptr, 0) != 0) return {};
  return std::string(drive) + directory;
}

// Switching into the folder would fail when it is empty or not a folder.
bool FolderExists(const std::string& folder) {
  if (folder.empty()) return false;
  std::string f = folder;
  const size_t rootLength = HasDrive(f) ? 3 : 1;
  if (f.size() > rootLength && IsSeparator(f.back())) f.pop_back();
  const DWORD attributes = GetFileAttributesA(f.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What the full path of `name` starts from while `folder` is the current directory.
std::string NameInFolder(const std::string& folder, const std::string& name) {
  const std::string drive = HasDrive(folder) ? folder.substr(0, 2) : std::string();
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return name;  // UNC
  if (!name.empty() && IsSeparator(name[0])) return drive + name;                        // root of the drive
  if (HasDrive(name)) {
    if (name.size() >= 3 && IsSeparator(name[2])) return name;  // absolute
    // "X:file" is relative to drive X's own current directory: the folder only on its drive.
    if (!drive.empty() && ToLowerAscii(name[0]) == ToLowerAscii(drive[0])) return folder + name.substr(2);
    return name;
  }
  return folder + name;
}

}  // namespace

const std::string& BaseDirectory() {
  if (baseDirectory.empty()) baseDirectory = FolderOfProgram();
  return baseDirectory;
}

void SetBaseDirectory(std::string folder) { baseDirectory = std::move(folder); }

std::string MakeRelativePath(const std::string& path) {
  const std::string& base = BaseDirectory();
  if (path.size() >= base.size() && EqualsIgnoreCase(std::string_view(path).substr(0, base.size()), base)) {
    return path.substr(base.size());
  }
  return path;
}

std::string MakeFullPath(const std::string& path) {
  if (path == "none" || path == "hide") return path;
  return FullPathMaker()(path);
}

FullPathMaker::FullPathMaker() : folderExists_(FolderExists(BaseDirectory())) {}

std::string FullPathMaker::operator()(const std::string& path) const {
  if (path == "none" || path == "hide" || !folderExists_) return path;
  char* full = _fullpath(nullptr, NameInFolder(BaseDirectory(), path).c_str(), 0);
  if (!full) return path;
  std::string result = full;
  std::free(full);
  return result;
}
