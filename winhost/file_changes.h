// The timeline's file changes on the real file system: a file an effect uses written or only
// given a later write time (for Auto Reload), or removed.
#pragma once

#include <optional>
#include <string>

namespace winhost {

// Moves the file's last-write time on by at least a second, however quickly steps follow each
// other; with `text` the file gets that content first. A missing file is created. An empty
// result, or what failed with the error code.
std::string TouchFile(const std::string& ansiPath, const std::optional<std::string>& text);

// Removes the file; an empty result, or what failed with the error code.
std::string RemoveFile(const std::string& ansiPath);

}  // namespace winhost
