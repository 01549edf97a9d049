// Reading a whole file of the host's file system, as every winsim function that reads one does:
// only regular files (a folder or a device is no file a Windows program would read), every read
// checked, nothing thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winsim {

enum class HostFileRead {
  Ok,
  Missing,      // no such file, or the path leads nowhere
  NotAFile,     // a folder, a device, a pipe
  ReadFailed,   // the system reported an error while reading
  TooLarge,     // past maxBytes, or memory ran out
};

// The bytes of the file at `hostPath` (a Linux path). The size is taken from the open file, and
// the file is read to its end whatever its size was then. An injected fault on "ReadFile" makes
// the read fail as a failing disk would.
HostFileRead ReadHostFile(const std::string& hostPath, std::string& bytes, uint64_t maxBytes = 0x7FFFFFFF);
HostFileRead ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes, uint64_t maxBytes = 0x7FFFFFFF);

}  // namespace winsim
