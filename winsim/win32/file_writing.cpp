// Writing files and putting them in place: WriteFile, FlushFileBuffers, MoveFileExA (replacing
// the target in one step, as a save that must never leave half a file needs), DeleteFileA, and
// the system's texts of the errors these give (FormatMessageA).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "com/fault.h"
#include "desktop.h"

namespace {

// An injected fault, as the error a failing call leaves: the code of a Win32 HRESULT, else a
// general failure.
bool Injected(const char* method) {
  // Any value other than S_OK counts as an injected fault, including success codes such as
  // S_FALSE.
  const HRESULT hr = winsim::Fault(method);
  if (hr == S_OK) return false;
  // An HRESULT of the form 0x8007xxxx carries a Win32 code in its low 16 bits, so 0x80070005
  // leaves 5; every other failing HRESULT leaves ERROR_GEN_FAILURE.
  SetLastError((DWORD(hr) & 0xFFFF0000u) == 0x80070000u ? DWORD(hr) & 0xFFFF : ERROR_GEN_FAILURE);
  return true;
}

// One row of the table FormatMessageA searches in order, matching the message id against the code.
struct SystemText {
  DWORD code;
  const char* text;
};

// The texts Windows gives in English for the errors winsim's files report.
const SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
};

}  // namespace

extern "C" BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID) {
  // The count is cleared first, so every failing path that does not set it reports zero bytes
  // written.
  if (bytesWritten) *bytesWritten = 0;
  // Handles that CreateFileA did not return, or that were already closed, give -1 here.
  const int fd = winsim::detail::FileDescriptor(handle);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The fault is checked only after the handle, so a bad handle reports ERROR_INVALID_HANDLE even
  // when a fault is set.
  if (Injected("WriteFile")) return FALSE;
  const char* at = static_cast<const char*>(buffer);
  DWORD written = 0;
  // write may take fewer bytes than asked, so the loop resumes at the first unwritten byte until
  // all are written; a zero-byte request never calls write and succeeds.
  while (written < bytesToWrite) {
    const ssize_t n = write(fd, at + written, bytesToWrite - written);
    if (n < 0) {
      // A write cut short by a signal is retried rather than reported.
      if (errno == EINTR) continue;
      // On failure the caller still learns how many bytes reached the file before the error.
      if (bytesWritten) *bytesWritten = written;
      SetLastError(winsim::detail::LastErrorFromErrno(errno));
      return FALSE;
    }
    written += static_cast<DWORD>(n);
  }
  if (bytesWritten) *bytesWritten = written;
  return TRUE;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE handle) {
  const int fd = winsim::detail::FileDescriptor(handle);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (Injected("FlushFileBuffers")) return FALSE;
  // fsync gives EINVAL for descriptors that cannot be synced, and that is taken as success rather
  // than as an error.
  if (fsync(fd) != 0 && errno != EINVAL) {
    SetLastError(winsim::detail::LastErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  // A null name, or one ToHostPath cannot map to a host path, becomes an empty string and fails as
  // ERROR_PATH_NOT_FOUND.
  const std::string from = existingFileName ? winsim::ToHostPath(existingFileName) : std::string();
  const std::string to = newFileName ? winsim::ToHostPath(newFileName) : std::string();
  if (from.empty() || to.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (Injected("MoveFileExA")) return FALSE;
  struct stat st;
  // Of the flags, only MOVEFILE_REPLACE_EXISTING is looked at; without it an existing target is
  // refused before anything is renamed.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && stat(to.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // rename replaces the target in one step; the old file stays whole until then.
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    // The errno left by rename is translated to the nearest Windows code by files.cpp's table.
    SetLastError(winsim::detail::LastErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  const std::string path = fileName ? winsim::ToHostPath(fileName) : std::string();
  struct stat st;
  // An unmappable name reports ERROR_PATH_NOT_FOUND, while a mappable one that stat cannot find
  // reports ERROR_FILE_NOT_FOUND.
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Folders are refused before unlink is tried, as ERROR_ACCESS_DENIED.
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The fault comes after the existence checks, so a missing file still reports its own error.
  if (Injected("DeleteFileA")) return FALSE;
  if (unlink(path.c_str()) != 0) {
    SetLastError(winsim::detail::LastErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                                       void*) {
  // Only system messages written into the caller's buffer are served; the source, language and
  // argument parameters are ignored.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const SystemText& entry : kSystemTexts) {
    if (entry.code != messageId) continue;
    // The text gains a trailing CRLF; "Access is denied." is 17 characters, so it becomes 19,
    // needs a size of at least 20 for the NUL, and 19 is returned.
    const std::string text = std::string(entry.text) + "\r\n";
    if (text.size() + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
  }
  SetLastError(317);  // ERROR_MR_MID_NOT_FOUND
  return 0;
}
