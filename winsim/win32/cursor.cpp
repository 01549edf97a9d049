// Cursors: the system cursors as handles, and the current cursor, which is only remembered
// (nothing is drawn) so that a caller's SetCursor pairs can be checked.
#include <atomic>

#include "winsim/windows.h"

namespace {

// System cursors get handles of their own, distinct per id and never null.
constexpr uintptr_t kSystemCursorBase = 0x7C000000;

std::atomic<HCURSOR> currentCursor{reinterpret_cast<HCURSOR>(kSystemCursorBase + 32512)};

bool IsSystemCursorId(uintptr_t id) { return id >= 32512 && id <= 32651; }

}  // namespace

extern "C" HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(cursorName);
  // Only the system cursors exist: a module's cursor resources are not supported.
  if (instance != nullptr || !IsSystemCursorId(id)) {
    SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR cursor) { return currentCursor.exchange(cursor); }

extern "C" HCURSOR WINAPI GetCursor(void) { return currentCursor.load(); }
