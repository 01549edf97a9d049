// Path splitting for object and effect file names.
#include "assignment/PathParts.h"

#include "effect/CodePage932.h"

size_t FileNameStart(std::string_view path) {
  // A leading "C:" is never searched, so the drive's colon is never mistaken for part of a
  // directory.
  size_t fileStart = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = fileStart; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte consumes its trail byte, so a trail byte equal to '\' never splits the path; a
    // lead byte as the last byte is read as a lone character.
    if (IsLeadByte(c) && i + 1 < path.size()) {
      ++i;
    } else if (c == '\\' || c == '/') {
      // Example: "C:\fx\a.fx" gives 6, the index after the second separator.
      fileStart = i + 1;
    }
  }
  return fileStart;
}

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const size_t driveLength = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  const size_t fileStart = FileNameStart(path);
  size_t lastDot = std::string_view::npos;
  for (size_t i = fileStart; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c) && i + 1 < path.size()) {
      ++i;
    } else if (c == '.') {
      // Only dots in the file name count: "C:\v1.2\a.b.fx" gives name "a.b" and extension ".fx".
      lastDot = i;
    }
  }
  parts.drive = std::string(path.substr(0, driveLength));
  parts.directory = std::string(path.substr(driveLength, fileStart - driveLength));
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
  // A path that is empty or ends in a separator has no name or extension.
  return name.empty() ? "(null)" : name;
}
