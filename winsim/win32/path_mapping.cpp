// Windows paths on a Linux file system: drive C: is the root, both separators are accepted and
// each name is looked up ignoring case when the exact name does not exist, as Windows would find
// it. Windows paths are ANSI (code page 932) text; host paths are UTF-8.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "desktop.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `directory` whose name equals `name` ignoring ASCII case, or "" when none does.
std::string FindIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return {};
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    if (winsim::detail::EqualsIgnoringCase(entry->d_name, name)) matches.push_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());  // the same choice every time
  return matches.front();
}

}  // namespace

namespace winsim {

std::string ToHostPath(std::string_view windowsPath) {
  std::string path = AnsiToUtf8(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    if (path[0] != 'c' && path[0] != 'C') return {};
    path.erase(0, 2);
    if (path.empty()) path = "/";
  }
  const bool absolute = !path.empty() && path.front() == '/';
  const bool trailingSeparator = path.size() > 1 && path.back() == '/';

  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }

  std::string result = absolute ? "/" : "";
  bool resolving = true;  // once a name is missing, nothing below it can exist
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    if (resolving && name != "." && name != ".." && !Exists(result + name)) {
      std::string found = FindIgnoringCase(result, name);
      if (found.empty())
        resolving = false;
      else
        name = found;
    }
    result += name;
    if (i + 1 < names.size()) result += '/';
  }
  if (trailingSeparator && !names.empty()) result += '/';
  return result;
}

std::string ToWindowsPath(std::string_view hostPath) {
  std::string path(hostPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  if (!path.empty() && path.front() == '\\') path.insert(0, "C:");
  return Utf8ToAnsi(path);
}

}  // namespace winsim
