// The keyboard in a modeless dialog: IsDialogMessageA moves the focus with Tab and Shift+Tab,
// turns Escape into IDCANCEL and Enter into the default button unless the focused control wants
// the key (WM_GETDLGCODE), and dispatches everything else itself.
#include <vector>

#include "desktop.h"

using namespace winsim::detail;

namespace {

bool IsTabStop(HWND control) {
  Window* w = FindWindowObject(control);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

void FocusControl(HWND control) {
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

}  // namespace

extern "C" HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* w = FindWindowObject(dialog);
  if (!w) return nullptr;
  const std::vector<HWND>& children = w->children;
  const int count = static_cast<int>(children.size());
  if (count == 0) return nullptr;
  int start = -1;
  for (int i = 0; i < count; ++i)
    if (children[i] == control) start = i;
  if (start < 0) {
    // Without a control: the first tab stop, or the last one going backwards.
    start = previous ? 0 : count - 1;
  }
  for (int step = 1; step <= count; ++step) {
    int i = ((start + (previous ? -step : step)) % count + count) % count;
    if (IsTabStop(children[i])) return children[i];
  }
  return nullptr;
}

extern "C" BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;

  if (msg->message == WM_KEYDOWN) {
    LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (!(code & DLGC_WANTMESSAGE)) {
      switch (msg->wParam) {
        case VK_TAB:
          if (!(code & DLGC_WANTTAB)) {
            const bool back = GetKeyState(VK_SHIFT) < 0;
            if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), back)) FocusControl(next);
            return TRUE;
          }
          break;
        case VK_ESCAPE:
          SendMessageA(dialog, WM_COMMAND, IDCANCEL,
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        case VK_RETURN: {
          const int id = DefaultButtonId(dialog);
          HWND button = GetDlgItem(dialog, id);
          if (!button || IsWindowEnabled(button))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
          return TRUE;
        }
        default:
          break;
      }
    }
  } else if (msg->message == WM_CHAR) {
    LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    // Characters of keys the dialog acts on are eaten unless the control wants them.
    if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) &&
        (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B))
      return TRUE;
    if (msg->wParam == '\t' && !(code & (DLGC_WANTTAB | DLGC_WANTMESSAGE))) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}
