// The C runtime's file functions that take Windows paths or 64-bit positions, as the Microsoft
// CRT gives them; the streams are the C library's own.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "com/fault.h"
#include "winsim/control.h"
#include "winsim/windows.h"

extern "C" errno_t fopen_s(FILE** file, const char* filename, const char* mode) {
  if (!file) return EINVAL;
  *file = nullptr;
  if (!filename || !mode) return EINVAL;
  // An injected failure is a file the program may not open (EACCES), or no memory (ENOMEM).
  if (const HRESULT hr = winsim::Fault("fopen_s")) return hr == E_OUTOFMEMORY ? ENOMEM : EACCES;
  const std::string path = winsim::ToHostPath(filename);
  if (path.empty()) return ENOENT;
  // A folder opens on Linux but not on Windows; a Linux device or pipe behind a Windows path is
  // no file a Windows program could open there (and a pipe would wait for a writer).
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return EACCES;
  errno = 0;
  *file = std::fopen(path.c_str(), mode);
  if (!*file) return errno ? errno : EINVAL;
  return 0;
}

extern "C" int _fseeki64(FILE* stream, long long offset, int origin) {
  return fseeko(stream, off_t(offset), origin);
}

extern "C" long long _ftelli64(FILE* stream) { return ftello(stream); }
