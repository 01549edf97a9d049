// File changes through the Win32 calls a user's editor makes.
#include "file_changes.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace winhost {

namespace {

// A FILETIME is one 64-bit count of 100-nanosecond ticks, split into a high and a low 32-bit word.
uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// This is the inverse of Ticks: the low 32 bits go to dwLowDateTime and the high 32 bits to
// dwHighDateTime.
FILETIME FileTime(uint64_t ticks) { return FILETIME{DWORD(ticks), DWORD(ticks >> 32)}; }

std::string Failed(const char* what) { return std::string(what) + " failed: error " + std::to_string(GetLastError()); }

}  // namespace

std::string TouchFile(const std::string& ansiPath, const std::optional<std::string>& text) {
  WIN32_FILE_ATTRIBUTE_DATA before{};
  // The old write time is read before opening, because opening may create or truncate the file.
  const bool existed = GetFileAttributesExA(ansiPath.c_str(), GetFileExInfoStandard, &before) != 0;
  HANDLE file = CreateFileA(ansiPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            text ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed("CreateFile");
  std::string result;
  DWORD written = 0;
  if (text && !text->empty() &&
      (!WriteFile(file, text->data(), DWORD(text->size()), &written, nullptr) || written != text->size())) {
    result = Failed("WriteFile");
  }
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  constexpr uint64_t kSecond = 10000000;  // in 100-nanosecond ticks
  // If the old stamp was 0.2 s before now, the result is the old stamp plus 1 s, which is still
  // later than now. A new file simply gets now.
  const uint64_t later = std::max(Ticks(now), existed ? Ticks(before.ftLastWriteTime) + kSecond : 0);
  const FILETIME stamp = FileTime(later);
  // The time is set after writing because the write itself updates the last-write time. It is
  // skipped once the write has failed.
  if (result.empty() && !SetFileTime(file, nullptr, nullptr, &stamp)) result = Failed("SetFileTime");
  CloseHandle(file);
  return result;
}

std::string RemoveFile(const std::string& ansiPath) {
  return DeleteFileA(ansiPath.c_str()) ? std::string() : Failed("DeleteFile");
}

}  // namespace winhost
