// The Microsoft C runtime's path functions, taking and giving Windows paths as the plug-in
// expects (on Windows they come from <stdlib.h>, <direct.h> and <io.h>).
#pragma once

#include <cstddef>
#include <cstdio>

#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

extern "C" {
// Absolute form of `relPath` against the current directory; a malloc'd buffer when absPath is null.
char* _fullpath(char* absPath, const char* relPath, size_t maxLength);
errno_t _splitpath_s(const char* path, char* drive, size_t driveNumberOfElements, char* dir,
                     size_t dirNumberOfElements, char* fname, size_t nameNumberOfElements,
                     char* ext, size_t extNumberOfElements);
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
int _access(const char* path, int mode);
char* _getcwd(char* buffer, int maxlen);
int _chdir(const char* dirname);
// Files opened by Windows path; 64-bit positions.
errno_t fopen_s(FILE** file, const char* filename, const char* mode);
int _fseeki64(FILE* stream, long long offset, int origin);
long long _ftelli64(FILE* stream);
}
