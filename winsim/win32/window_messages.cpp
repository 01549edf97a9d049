// Sending messages to window procedures, calling a saved procedure (subclassing), and the
// default window procedure.
#include <algorithm>
#include <cstring>
#include <vector>

#include "desktop.h"

namespace winsim::detail {

// Routes messages to window procedures and supplies default handling for them. SendMessageA looks
// the handle up in the window table and calls the window's current procedure synchronously, while
// CallWindowProcA calls a procedure the caller saved before subclassing. Both go through CallProc,
// which returns 0 for a null procedure and passes each WM_KEYDOWN to NoteKeyDelivery before the
// call. DefWindowProcA keeps the window text on the Window object, answers paint, erase, hit-test
// and control-colour queries, and turns close requests into DestroyWindow.
LRESULT CallProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  if (message == WM_KEYDOWN) NoteKeyDelivery(window, message, wParam);
  return proc(window, message, wParam, lParam);
}

}  // namespace winsim::detail

using namespace winsim::detail;

namespace {

// The colours DefWindowProc gives a control: window colours for edits, the face colour else.
LRESULT DefaultControlColors(UINT message, HDC dc) {
  // Edit and list box controls get the window background. Every other WM_CTLCOLOR* message gets
  // the button face colour, and the returned brush matches the background set on the device
  // context.
  const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace

extern "C" LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallProc(w->proc, window, message, wParam, lParam);
}

extern "C" LRESULT WINAPI CallWindowProcA(WNDPROC prevProc, HWND window, UINT message,
                                          WPARAM wParam, LPARAM lParam) {
  return CallProc(prevProc, window, message, wParam, lParam);
}

extern "C" LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowObject(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName) {
        // An integer resource name has no characters to copy, so it is stored as "#" followed by
        // its decimal value; 101 becomes "#101".
        w->text = IS_INTRESOURCE(cs->lpszName)
                      ? "#" + std::to_string(reinterpret_cast<uintptr_t>(cs->lpszName))
                      : cs->lpszName;
      }
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      char* buffer = reinterpret_cast<char*>(lParam);
      // One byte is kept for the terminator. With text "Hello" and wParam 4, n is min(5, 3) = 3,
      // so "Hel" is copied, the terminator lands at index 3, and 3 is returned.
      size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing. Closing goes through
      // SendMessageA, so a procedure that handles WM_CLOSE itself can decline to destroy the
      // window.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The paint request is answered by pairing BeginPaint with EndPaint, with nothing drawn in
      // between.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // A nonzero result tells the caller the background counts as erased.
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return DefaultControlColors(message, reinterpret_cast<HDC>(wParam));
    default:
      return 0;
  }
}
