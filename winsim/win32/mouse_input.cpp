// Mouse input as the user gives it: the window under the point (hidden and disabled windows
// and those that answer WM_NCHITTEST with HTTRANSPARENT let the point through to what lies
// below), the button messages posted to it in its client coordinates, and the cursor position.
#include <mutex>

#include "desktop.h"

namespace {

std::mutex cursorMutex;
POINT cursor{};

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest window under `screen` inside `window`, which contains it; children earlier in
// the list lie on top, as a dialog's controls do.
HWND WindowAt(HWND window, POINT screen) {
  winsim::detail::Window* w = winsim::detail::FindWindowObject(window);
  if (!w) return nullptr;
  std::vector<HWND> children = w->children;
  for (HWND child : children) {
    RECT rect{};
    if (!IsWindowVisible(child) || !IsWindowEnabled(child) || !GetWindowRect(child, &rect) || !Contains(rect, screen))
      continue;
    const LRESULT hit = SendMessageA(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTTRANSPARENT) continue;
    return WindowAt(child, screen);
  }
  return window;
}

UINT DownMessage(winsim::MouseButton button) {
  switch (button) {
    case winsim::MouseButton::Right: return WM_RBUTTONDOWN;
    case winsim::MouseButton::Middle: return WM_MBUTTONDOWN;
    default: return WM_LBUTTONDOWN;
  }
}

WPARAM ButtonKey(winsim::MouseButton button) {
  switch (button) {
    case winsim::MouseButton::Right: return MK_RBUTTON;
    case winsim::MouseButton::Middle: return MK_MBUTTON;
    default: return MK_LBUTTON;
  }
}

}  // namespace

namespace winsim::detail {

void SetCursorPosition(POINT screen) {
  std::lock_guard lock(cursorMutex);
  cursor = screen;
}

}  // namespace winsim::detail

namespace winsim {

HWND Click(HWND window, POINT client, ClickOptions options) {
  RECT area{};
  if (!GetClientRect(window, &area) || !Contains(area, client)) return nullptr;
  POINT screen = client;
  ClientToScreen(window, &screen);
  detail::SetCursorPosition(screen);
  HWND target = WindowAt(window, screen);
  if (!target) return nullptr;
  POINT local = screen;
  ScreenToClient(target, &local);
  const LPARAM at = MAKELPARAM(local.x, local.y);
  const WPARAM modifiers = (options.control ? MK_CONTROL : 0) | (options.shift ? MK_SHIFT : 0);
  const UINT down = DownMessage(options.button);
  const UINT up = down + 1;
  const UINT twice = down + 2;  // WM_xBUTTONDBLCLK
  const detail::Window* w = detail::FindWindowObject(target);
  const bool doubleClicks = w && w->windowClass && (w->windowClass->style & CS_DBLCLKS);

  const bool controlWasDown = GetKeyState(VK_CONTROL) < 0;
  const bool shiftWasDown = GetKeyState(VK_SHIFT) < 0;
  SetKeyDown(VK_CONTROL, options.control);
  SetKeyDown(VK_SHIFT, options.shift);
  PostMessageA(target, down, modifiers | ButtonKey(options.button), at);
  PostMessageA(target, up, modifiers, at);
  if (options.doubleClick) {
    PostMessageA(target, doubleClicks ? twice : down, modifiers | ButtonKey(options.button), at);
    PostMessageA(target, up, modifiers, at);
  }
  PumpMessages();
  SetKeyDown(VK_CONTROL, controlWasDown);
  SetKeyDown(VK_SHIFT, shiftWasDown);
  return target;
}

}  // namespace winsim

extern "C" BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(cursorMutex);
  *point = cursor;
  return TRUE;
}

extern "C" BOOL WINAPI SetCursorPos(int x, int y) {
  winsim::detail::SetCursorPosition(POINT{x, y});
  return TRUE;
}
