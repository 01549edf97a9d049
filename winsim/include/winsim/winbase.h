// Kernel32 as the plug-in sees it: modules, files and times, errors, code-page conversion and the
// tick count, with the SDK's names. Handles of modules are dlopen handles.
#pragma once

#include "windef.h"

// GetProcAddress hands back this no-argument type; a caller casts it to the function's real
// signature before calling, and calling it uncast passes no arguments.
typedef INT_PTR(WINAPI* FARPROC)();

// CreateFileA takes a pointer to this struct. By the Win32 convention nLength holds
// sizeof(SECURITY_ATTRIBUTES), and a null pointer is the usual choice.
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// DllMain reasons
#define DLL_PROCESS_DETACH 0
// The reason argument of a DllMain. Process detach is 0, so a check for attach must compare with
// DLL_PROCESS_ATTACH and not just test for non-zero.
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Languages
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
// These undo MAKELANGID, which puts the primary language in the low 10 bits and the sublanguage
// above them. For example, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT) = (1 << 10) | 9 = 0x409;
// PRIMARYLANGID gives 0x409 & 0x3ff = 9, and SUBLANGID gives 0x409 >> 10 = 1.
#define PRIMARYLANGID(l) ((WORD)(l) & 0x3ff)
#define SUBLANGID(l) ((WORD)(l) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
// Worked through MAKELANGID, LANG_SYSTEM_DEFAULT is 2 << 10 = 0x800 and LANG_USER_DEFAULT is 1 <<
// 10 = 0x400.
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)

// Resources
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
// MAKEINTRESOURCEA keeps only the low 16 bits, so an id of 0x10065 becomes 0x65. That is why
// IS_INTRESOURCE can tell such a pointer from a real string: for 101 the bits above 15 are zero,
// so IS_INTRESOURCE is true.
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
// An atom is carried the same way, as a 16-bit number in a string pointer.
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// Errors (GetLastError)
#define ERROR_SUCCESS 0L
// GetLastError values. These are Win32 error numbers, not HRESULTs; they are not in numeric order
// here, so look them up by name.
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_WRITE_FAULT 29L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_DISK_FULL 112L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// Files
#define GENERIC_READ 0x80000000UL
// Access bits are OR-ed together into desiredAccess. For example, GENERIC_READ | GENERIC_WRITE =
// 0xC0000000.
#define GENERIC_WRITE 0x40000000UL
#define GENERIC_EXECUTE 0x20000000UL
#define GENERIC_ALL 0x10000000UL
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
// Creation dispositions are plain values, not bits: exactly one goes in creationDisposition, and
// OR-ing two of them yields a different disposition.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
// Every bit is set in this value. A failed GetFileAttributesA would therefore also pass a
// FILE_ATTRIBUTE_DIRECTORY test, so compare with it first.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// This is the same all-ones value as INVALID_FILE_ATTRIBUTES. GetFileSize returns the low 32 bits
// of the size and stores the high part through fileSizeHigh.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
// MoveFileExA flags are bits and can be combined, for example MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH = 0x9.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

// System message texts
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
// This is not a flag bit but a field: the low 8 bits of FormatMessageA's flags.
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

// Code pages
#define CP_ACP 0
// CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP are small selectors, while CP_UTF8 is the real code
// page number 65001.
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
// The MB_ flags belong to MultiByteToWideChar and the WC_ flags to WideCharToMultiByte; each set
// goes in the flags argument of its own call.
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

extern "C" {

DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD error);

// As a DWORD the count wraps after 2^32. Subtracting two counts as DWORD still gives the right
// interval across the wrap: 5 - 0xFFFFFFFB = 10.
DWORD WINAPI GetTickCount(void);
DWORD WINAPI GetCurrentThreadId(void);
DWORD WINAPI GetCurrentProcessId(void);
// By the Win32 contract this handle is what EnumProcessModules takes as its process argument.
HANDLE WINAPI GetCurrentProcess(void);

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
BOOL WINAPI FreeLibrary(HMODULE module);

// By the Win32 contract a failure returns INVALID_HANDLE_VALUE, not null, so a caller tests
// against that and then reads GetLastError.
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                          DWORD flagsAndAttributes, HANDLE templateFile);
BOOL WINAPI CloseHandle(HANDLE object);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                     LPVOID overlapped);
// The return value is the low DWORD of the size; a non-null fileSizeHigh receives the high DWORD.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL WINAPI GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                        LPFILETIME lastWriteTime);
// The result is -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG WINAPI CompareFileTime(const FILETIME* fileTime1, const FILETIME* fileTime2);
DWORD WINAPI GetFileAttributesA(LPCSTR fileName);
// Writing and replacing files. WriteFile, FlushFileBuffers, MoveFileExA and DeleteFileA can be
// made to fail (winsim::InjectFault by their names): the HRESULT's code becomes the last error.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                      LPVOID overlapped);
// Take an injected HRESULT of MAKE_HRESULT(1, 7, ERROR_DISK_FULL) = 0x80070070: its code, the low
// 16 bits, is 0x70 = 112, and that becomes the last error.
BOOL WINAPI FlushFileBuffers(HANDLE file);
BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
// FORMAT_MESSAGE_FROM_SYSTEM with FORMAT_MESSAGE_IGNORE_INSERTS: the system's text of an error
// code, ended by CR LF, in `buffer`; 0 for a code without a text.
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                            DWORD size, void* arguments);

UINT WINAPI GetACP(void);
// By the Win32 contract a count of -1 means null-terminated input, and the result then includes
// the terminator. A wideCharCount of 0 asks only for the length needed.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr, int multiByteCount,
                               LPWSTR wideCharStr, int wideCharCount);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr, int wideCharCount,
                               LPSTR multiByteStr, int multiByteCount, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar);

}  // extern "C"
