// The one clock of winsim: GetTickCount and timeGetTime read it, the control surface sets it, so
// that tests decide what time it is.
#include <atomic>

#include "winsim/control.h"
#include "winsim/windows.h"

namespace {
std::atomic<uint32_t> clockMilliseconds{0};
}

namespace winsim {
void SetClock(uint32_t milliseconds) { clockMilliseconds = milliseconds; }
void AdvanceClock(uint32_t milliseconds) { clockMilliseconds += milliseconds; }  // wraps as DWORD
uint32_t Clock() { return clockMilliseconds; }
}  // namespace winsim

extern "C" DWORD WINAPI GetTickCount(void) { return winsim::Clock(); }
extern "C" DWORD WINAPI timeGetTime(void) { return winsim::Clock(); }
