// The log dialog: its procedure, layout, colours and the keyboard hook that makes a modeless
// dialog inside the host's message loop answer Tab and Escape.
#include "diagnostics/LogWindow.h"

#include "diagnostics/LogStore.h"
#include "diagnostics/WindowOwner.h"

namespace {

constexpr int kLogDialogId = 105;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

HWND logWindow = nullptr;
HHOOK keyboardHook = nullptr;
HBRUSH whiteBrush = nullptr;  // made on the first dialog message, kept until the module unloads

bool IsKeyboardMessage(UINT message) { return message >= 0x100 && message <= 0x109; }

INT_PTR InitDialog(HWND dialog) {
  logWindow = dialog;
  keyboardHook = SetWindowsHookExA(WH_GETMESSAGE, LogKeyboardHook, nullptr, GetCurrentThreadId());
  RECT client{};
  GetClientRect(dialog, &client);
  LayOutLogWindow(dialog, client.right - client.left, client.bottom - client.top);
  // The default limit would make a long-running window stop showing new lines.
  SendDlgItemMessageA(dialog, kLogEditControlId, EM_SETLIMITTEXT, 0, 0);
  std::string text;
  for (const std::string& line : LogLines()) {
    text += line;
    text += "\r\n";
  }
  SetDlgItemTextA(dialog, kLogEditControlId, text.c_str());
  return TRUE;
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!whiteBrush) whiteBrush = CreateSolidBrush(kWhite);
  switch (message) {
    case WM_INITDIALOG:
      return InitDialog(dialog);
    case WM_SIZE:
      LayOutLogWindow(dialog, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC: {
      // A read-only edit asks as a static; only the log text is painted white.
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog, kLogEditControlId)) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, OPAQUE);
      SetTextColor(dc, kBlack);
      SetBkColor(dc, kWhite);
      return reinterpret_cast<INT_PTR>(whiteBrush);
    }
    case WM_DESTROY:
      if (keyboardHook) UnhookWindowsHookEx(keyboardHook);
      keyboardHook = nullptr;
      logWindow = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

HWND LogWindow() { return logWindow; }

void LayOutLogWindow(HWND dialog, int width, int height) {
  MoveWindow(GetDlgItem(dialog, kLogEditControlId), 8, 8, width - 16, height - 42, TRUE);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), width / 2 - 38, height - 29, 76, 23, TRUE);
}

INT_PTR CALLBACK LogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(dialog, message, wParam, lParam);
  } catch (...) {
    return FALSE;
  }
}

LRESULT CALLBACK LogKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK self = keyboardHook;  // the dialog may close (Escape) while the key is handled
  if (code >= 0 && wParam == PM_REMOVE && logWindow) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (IsKeyboardMessage(msg->message) && IsDialogMessageA(logWindow, msg)) {
      // Handled by the dialog: the host must not act on the key as well.
      msg->message = 0;
      msg->wParam = 0;
      msg->lParam = 0;
    }
  }
  return CallNextHookEx(self, code, wParam, lParam);
}

void OpenLogWindow() {
  if (logWindow) {
    SetFocus(logWindow);
    return;
  }
  HWND dialog = CreateDialogParamA(Owner().module, MAKEINTRESOURCEA(kLogDialogId),
                                   Owner().hostMainWindow, LogDialogProc, 0);
  logWindow = dialog;
  if (!dialog) return;
  HWND edit = GetDlgItem(dialog, kLogEditControlId);
  const LRESULT lineCount = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
  SendMessageA(edit, EM_LINESCROLL, 0, lineCount);
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  SetFocus(dialog);
}

void DeleteLogWindowBrush() {
  if (whiteBrush) DeleteObject(whiteBrush);
  whiteBrush = nullptr;
}

void CloseLogWindow() {
  if (logWindow) DestroyWindow(logWindow);
}

void AppendToLogWindow(const std::string& text) {
  if (!logWindow || text.empty()) return;
  HWND edit = GetDlgItem(logWindow, kLogEditControlId);
  const int length = GetWindowTextLengthA(edit);
  SendMessageA(edit, EM_SETSEL, length, length);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}
