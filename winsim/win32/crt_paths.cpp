// The C runtime's path functions as the Microsoft CRT gives them: Windows paths in and out,
// code page 932 text (a trail byte may be 0x5C, so the work is done on UTF-8 and converted back).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "desktop.h"

namespace {

std::string CurrentDirectoryUtf8() {
  std::vector<char> buffer(4096);
  if (!getcwd(buffer.data(), buffer.size())) return "/";
  return buffer.data();
}

// The Windows form of the current directory, in UTF-8 ("C:\home\a").
std::string CurrentWindowsDirectory() {
  std::string cwd = CurrentDirectoryUtf8();
  std::replace(cwd.begin(), cwd.end(), '/', '\\');
  return "C:" + cwd;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Gives `text` to the caller's buffer (or a new one when it is null), as the CRT does.
char* Deliver(const std::string& text, char* buffer, size_t size) {
  if (!buffer) {
    size_t allocation = std::max(text.size() + 1, size);
    buffer = static_cast<char*>(std::malloc(allocation));
    if (!buffer) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (text.size() + 1 > size) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

bool CopyPart(const std::string& part, char* buffer, size_t size) {
  if (!buffer) return true;
  if (part.size() + 1 > size) return false;
  std::memcpy(buffer, part.c_str(), part.size() + 1);
  return true;
}

}  // namespace

extern "C" char* _fullpath(char* absPath, const char* relPath, size_t maxLength) {
  std::string path = relPath ? winsim::AnsiToUtf8(relPath) : std::string();
  std::replace(path.begin(), path.end(), '/', '\\');
  if (path.empty()) return Deliver(winsim::Utf8ToAnsi(CurrentWindowsDirectory()), absPath, maxLength);

  std::string root;       // "C:" or "\\server"
  std::string_view rest;  // the names below the root: a part of `path`, or of `built`
  std::string built;
  if (path.size() >= 2 && path[1] == ':') {
    root = path.substr(0, 2);
    root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    rest = std::string_view(path).substr(2);
    if (rest.empty() || rest[0] != '\\') {
      // Relative to the drive's current folder; only C: has one here.
      built = (root == "C:" ? CurrentWindowsDirectory().substr(2) : std::string()) + "\\" + std::string(rest);
      rest = built;
    }
  } else if (path.rfind("\\\\", 0) == 0) {
    size_t end = path.find('\\', 2);
    end = path.find('\\', end == std::string::npos ? path.size() : end + 1);
    root = path.substr(0, end);
    rest = end == std::string::npos ? std::string_view("\\") : std::string_view(path).substr(end);
  } else if (path[0] == '\\') {
    root = "C:";
    rest = path;
  } else {
    std::string cwd = CurrentWindowsDirectory();
    root = cwd.substr(0, 2);
    built = cwd.substr(2) + "\\" + path;
    rest = built;
  }

  // The names are appended to the root as they come, ".." taking the last one back off; in UTF-8
  // every '\\' after the root begins a name.
  std::string result = root;
  result.reserve(root.size() + rest.size() + 1);
  const size_t rootLength = result.size();
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    const std::string_view name(rest.data() + start, end - start);
    if (name == "..") {
      if (result.size() > rootLength) result.resize(result.rfind('\\'));
    } else if (!name.empty() && name != ".") {
      result += '\\';
      result += name;
    }
    start = end + 1;
  }
  if (result.size() == rootLength || IsSeparator(path.back())) result += '\\';
  if (!IsAscii(result)) result = winsim::Utf8ToAnsi(result);  // ASCII reads the same in both
  return Deliver(result, absPath, maxLength);
}

extern "C" errno_t _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir,
                                size_t dirSize, char* fname, size_t fnameSize, char* ext,
                                size_t extSize) {
  auto badPair = [](char* buffer, size_t size) { return (buffer == nullptr) != (size == 0); };
  if (!path || badPair(drive, driveSize) || badPair(dir, dirSize) || badPair(fname, fnameSize) ||
      badPair(ext, extSize)) {
    errno = EINVAL;
    return EINVAL;
  }
  std::string text = winsim::AnsiToUtf8(path);
  std::string drivePart, dirPart, namePart, extPart;
  size_t pos = 0;
  if (text.size() >= 2 && text[1] == ':') {
    drivePart = text.substr(0, 2);
    pos = 2;
  }
  size_t lastSeparator = text.find_last_of("\\/");
  if (lastSeparator != std::string::npos && lastSeparator >= pos) {
    dirPart = text.substr(pos, lastSeparator + 1 - pos);
    pos = lastSeparator + 1;
  }
  std::string file = text.substr(pos);
  size_t dot = file.find_last_of('.');
  if (dot != std::string::npos) {
    namePart = file.substr(0, dot);
    extPart = file.substr(dot);
  } else {
    namePart = file;
  }
  bool ok = CopyPart(winsim::Utf8ToAnsi(drivePart), drive, driveSize) &&
            CopyPart(winsim::Utf8ToAnsi(dirPart), dir, dirSize) &&
            CopyPart(winsim::Utf8ToAnsi(namePart), fname, fnameSize) &&
            CopyPart(winsim::Utf8ToAnsi(extPart), ext, extSize);
  if (!ok) {
    for (char* buffer : {drive, dir, fname, ext})
      if (buffer) buffer[0] = '\0';
    errno = ERANGE;
    return ERANGE;
  }
  return 0;
}

extern "C" void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  _splitpath_s(path, drive, drive ? _MAX_DRIVE : 0, dir, dir ? _MAX_DIR : 0, fname,
               fname ? _MAX_FNAME : 0, ext, ext ? _MAX_EXT : 0);
}

extern "C" int _access(const char* path, int mode) {
  if (!path || (mode & ~6)) {
    errno = EINVAL;
    return -1;
  }
  std::string hostPath = winsim::ToHostPath(path);
  if (hostPath.empty()) {
    errno = ENOENT;
    return -1;
  }
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(hostPath.c_str(), how) == 0 ? 0 : -1;
}

extern "C" char* _getcwd(char* buffer, int maxlen) {
  if (maxlen < 0) {
    errno = EINVAL;
    return nullptr;
  }
  return Deliver(winsim::Utf8ToAnsi(CurrentWindowsDirectory()), buffer, static_cast<size_t>(maxlen));
}

extern "C" int _chdir(const char* dirname) {
  std::string hostPath = dirname ? winsim::ToHostPath(dirname) : std::string();
  if (hostPath.empty()) {
    errno = ENOENT;
    return -1;
  }
  return chdir(hostPath.c_str()) == 0 ? 0 : -1;
}
