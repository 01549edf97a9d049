// Files through Windows paths: CreateFileA handles over file descriptors, their times as
// FILETIME, attributes. Errors come back through GetLastError with Windows' codes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "com/fault.h"
#include "desktop.h"

namespace {

// Each open file lives on the heap and its address is the HANDLE given to the caller; closing
// frees it.
struct FileObject {
  int fd = -1;
};

std::mutex filesMutex;
// The set of live handles, guarded by filesMutex, so a stale or foreign pointer can be recognised
// without being dereferenced.
std::set<FileObject*> openFiles;

FileObject* FindFile(HANDLE handle) {
  std::lock_guard lock(filesMutex);
  auto* file = static_cast<FileObject*>(handle);
  // Only the pointer value is compared, so an unknown handle yields nullptr and is never read.
  return openFiles.count(file) ? file : nullptr;
}

// Maps errno to the Windows code a failing file call leaves; any errno not listed becomes
// ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EIO:
      return ERROR_WRITE_FAULT;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// Seconds and nanoseconds since 1970 as 100-nanosecond intervals since 1601.
FILETIME ToFileTime(const timespec& time) {
  // 11644473600 is the number of seconds between 1601 and 1970.
  constexpr uint64_t kEpochDifference = 11644473600ull;
  // Seconds become 10,000,000 ticks each and nanoseconds are truncated to whole ticks, so tv_sec 0
  // with tv_nsec 150 gives 116444736000000001 ticks.
  uint64_t ticks = (uint64_t(time.tv_sec) + kEpochDifference) * 10000000ull + time.tv_nsec / 100;
  // The low 32 bits go in the first field and the high 32 bits in the second.
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

namespace winsim::detail {
// Used by file_writing.cpp to reach the descriptor; unknown or closed handles give -1.
int FileDescriptor(HANDLE handle) {
  FileObject* file = FindFile(handle);
  return file ? file->fd : -1;
}
DWORD LastErrorFromErrno(int error) { return ErrorFromErrno(error); }
}  // namespace winsim::detail

extern "C" HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                                     LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                                     DWORD flagsAndAttributes, HANDLE) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // An injected fault ends the call before the path is even mapped.
  if (winsim::Win32Fault("CreateFileA")) return INVALID_HANDLE_VALUE;
  std::string path = winsim::ToHostPath(fileName);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  int flags = O_CLOEXEC;
  // GENERIC_ALL counts as both reading and writing.
  const bool write = desiredAccess & (GENERIC_WRITE | GENERIC_ALL);
  const bool read = desiredAccess & (GENERIC_READ | GENERIC_ALL);
  // For example GENERIC_READ | GENERIC_WRITE gives O_RDWR, GENERIC_WRITE alone gives O_WRONLY, and
  // no access bits give O_RDONLY.
  flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  // The share mode, security attributes and template are ignored; unknown dispositions are
  // refused.
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // stat follows symlinks, so a link to a folder is treated as a folder.
  const bool folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (folder) {
    // Folders open only for their attributes and times, and only with backup semantics.
    if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || write) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    // The flags are replaced outright, which drops any O_CREAT or O_TRUNC the disposition added.
    flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  }
  // Non-blocking, so that opening a pipe does not wait for a writer; the check below refuses it.
  int fd = open(path.c_str(), flags | O_NONBLOCK, 0644);
  if (fd < 0) {
    // ENOENT while creating means a missing parent folder, reported as ERROR_PATH_NOT_FOUND; with
    // OPEN_EXISTING or TRUNCATE_EXISTING it is a missing file.
    SetLastError(errno == ENOENT && creationDisposition != OPEN_EXISTING &&
                         creationDisposition != TRUNCATE_EXISTING
                     ? ERROR_PATH_NOT_FOUND
                     : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  // A pipe or a device behind a Windows path is no file a Windows program opens there; the kind
  // is checked on what was opened, so a path swapped since the check above cannot slip one in.
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (folder && S_ISDIR(st.st_mode)))) {
    // The descriptor is closed here because no FileObject owns it yet.
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The handle is registered under the lock, so FindFile sees it as soon as it is returned.
  auto* file = new FileObject{fd};
  std::lock_guard lock(filesMutex);
  openFiles.insert(file);
  SetLastError(ERROR_SUCCESS);
  return file;
}

extern "C" BOOL WINAPI CloseHandle(HANDLE object) {
  FileObject* file = FindFile(object);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(filesMutex);
    // Removed from the set before the descriptor is closed, so a lookup under the lock never
    // returns a FileObject that is about to be freed.
    openFiles.erase(file);
  }
  close(file->fd);
  delete file;
  return TRUE;
}

extern "C" BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead,
                                LPDWORD bytesRead, LPVOID) {
  FileObject* file = FindFile(handle);
  if (bytesRead) *bytesRead = 0;
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A single read: fewer bytes than asked are returned as they come, and end of file gives TRUE
  // with zero bytes.
  ssize_t n = read(file->fd, buffer, bytesToRead);
  if (n < 0) {
    // Reading from a folder handle reports ERROR_INVALID_PARAMETER instead of the access error
    // EISDIR would map to.
    SetLastError(errno == EISDIR ? ERROR_INVALID_PARAMETER : ErrorFromErrno(errno));
    return FALSE;
  }
  if (bytesRead) *bytesRead = static_cast<DWORD>(n);
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD fileSizeHigh) {
  FileObject* file = FindFile(handle);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // The size is split in two, so 5 GiB (0x140000000) gives a high word of 1 and returns
  // 0x40000000.
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  // Success is recorded so that a low word equal to INVALID_FILE_SIZE can be told apart from
  // failure through GetLastError.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

extern "C" BOOL WINAPI GetFileTime(HANDLE handle, LPFILETIME creationTime,
                                   LPFILETIME lastAccessTime, LPFILETIME lastWriteTime) {
  FileObject* file = FindFile(handle);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Linux keeps no creation time here; the status change time stands in for it.
  if (creationTime) *creationTime = ToFileTime(st.st_ctim);
  if (lastAccessTime) *lastAccessTime = ToFileTime(st.st_atim);
  if (lastWriteTime) *lastWriteTime = ToFileTime(st.st_mtim);
  return TRUE;
}

extern "C" LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // Each FILETIME is joined into one 64-bit tick count, so the comparison is purely numeric.
  uint64_t x = (uint64_t(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  uint64_t y = (uint64_t(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR fileName) {
  std::string path = fileName ? winsim::ToHostPath(fileName) : std::string();
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // The file is read-only when the current process cannot write it, not according to any stored
  // attribute.
  if (access(path.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  // When there is no slash, npos + 1 wraps to 0 and the whole path is the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  // Names starting with a dot are reported hidden, except "." and "..".
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  // A writable plain file with no other attribute reports FILE_ATTRIBUTE_NORMAL alone.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
