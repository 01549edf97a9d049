// GDI+ start-up and shutdown: tokens handed out and taken back, counted so that tests can check
// that every start-up has its shutdown.
#include <mutex>
#include <set>

#include "winsim/control.h"
#include "winsim/gdiplus.h"

namespace {

std::mutex tokensMutex;
std::set<ULONG_PTR> liveTokens;
ULONG_PTR nextToken = 0x6D10;

Gdiplus::Status WINAPI NotificationHook(ULONG_PTR* token) {
  if (!token) return Gdiplus::InvalidParameter;
  *token = 1;
  return Gdiplus::Ok;
}

VOID WINAPI NotificationUnhook(ULONG_PTR) {}

}  // namespace

namespace Gdiplus {

extern "C" Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                        GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  // Without the background thread the caller must run the notification hooks itself.
  if (input->SuppressBackgroundThread) {
    if (!output) return InvalidParameter;
    output->NotificationHook = NotificationHook;
    output->NotificationUnhook = NotificationUnhook;
  } else if (output) {
    output->NotificationHook = nullptr;
    output->NotificationUnhook = nullptr;
  }
  std::lock_guard lock(tokensMutex);
  *token = nextToken++;
  liveTokens.insert(*token);
  return Ok;
}

extern "C" VOID WINAPI GdiplusShutdown(ULONG_PTR token) {
  std::lock_guard lock(tokensMutex);
  liveTokens.erase(token);
}

}  // namespace Gdiplus

namespace winsim {
int LiveGdiplusTokens() {
  std::lock_guard lock(tokensMutex);
  return static_cast<int>(liveTokens.size());
}
}  // namespace winsim
