// Path splitting for object and effect file names.
#include "assignment/PathParts.h"

#include "effect/CodePage932.h"

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t fileStart = 0;
  size_t lastDot = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      ++i;
    } else if (c == '\\' || c == '/') {
      fileStart = i + 1;
      lastDot = std::string_view::npos;
    } else if (c == '.') {
      lastDot = i;
    }
  }
  parts.directory = std::string(path.substr(0, fileStart));
  if (lastDot == std::string_view::npos) {
    parts.name = std::string(path.substr(fileStart));
  } else {
    parts.name = std::string(path.substr(fileStart, lastDot - fileStart));
    parts.extension = std::string(path.substr(lastDot));
  }
  return parts;
}

std::string FileNameOf(std::string_view path) {
  PathParts parts = SplitPath(path);
  std::string name = parts.name + parts.extension;
  return name.empty() ? "(null)" : name;
}
