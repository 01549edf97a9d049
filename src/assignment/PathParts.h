// Splitting a Windows path into drive, directory, file name and extension, as the CRT's
// path splitter does: both separators, and code page 932 characters whose second byte is '\'.
#pragma once

#include <string>
#include <string_view>

struct PathParts {
  std::string drive;      // "C:" or empty
  std::string directory;  // up to and including the last separator, or empty
  std::string name;       // file name without its extension
  std::string extension;  // from the file name's last '.', or empty
};

PathParts SplitPath(std::string_view path);

// Where the file name of `path` starts: after its drive and its last separator.
size_t FileNameStart(std::string_view path);

// File name and extension of `path`; "(null)" when the path has no file part.
std::string FileNameOf(std::string_view path);
// The same, under the name the FVM file and the mapping dialog use for it.
inline std::string FileNamePart(std::string_view path) { return FileNameOf(path); }
