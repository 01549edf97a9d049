// The calling thread's last-error value (GetLastError), and the process and thread identities.
#include <sys/syscall.h>
#include <unistd.h>

#include "winsim/windows.h"

namespace {
thread_local DWORD lastError = 0;
}

extern "C" DWORD WINAPI GetLastError(void) { return lastError; }
extern "C" void WINAPI SetLastError(DWORD error) { lastError = error; }

extern "C" DWORD WINAPI GetCurrentThreadId(void) {
  return static_cast<DWORD>(syscall(SYS_gettid));
}
extern "C" DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
// The pseudo handle of Windows: it means "this process" wherever a process handle is taken.
extern "C" HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(-1); }
