// Reading a file's last-write time through the Win32 file API.
#include "effect/FileWriteTime.h"

#include "platform/api.h"

uint64_t GetFileWriteTime(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Any failure to open, a missing file or a refused open, reads as 0, which callers treat as
  // absent.
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILETIME written{};
  uint64_t result = 0;
  if (GetFileTime(file, nullptr, nullptr, &written)) {
    // The high and low 32-bit halves of the FILETIME are joined into one 64-bit value that can be
    // compared directly.
    result = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  }
  CloseHandle(file);
  return result;
}
