// Posting input and running the host's message loop until the queue is empty.
#include "user_input.h"

namespace winhost {

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void PressKey(UINT virtualKey, HWND fallback) {
  HWND focus = GetFocus();
  if (!focus) focus = fallback;
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, 0)) << 16;
  PostMessageA(focus, WM_KEYDOWN, virtualKey, 1 | scan);
  PostMessageA(focus, WM_KEYUP, virtualKey, 1 | scan | (1u << 30) | (1u << 31));
  PumpMessages();
}

}  // namespace winhost
