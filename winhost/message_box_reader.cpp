// Reading and closing message boxes.
#include "message_box_reader.h"

#include <vector>

namespace winhost {

namespace {

// Hook uses the presence of this control to tell message boxes apart from other #32770 dialogs.
constexpr int kTextControl = 0xFFFF;  // the static that holds a message box's text
// The static hook reaches its reader only through this pointer, so the most recently constructed
// reader answers.
MessageBoxReader* active = nullptr;

std::string Text(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  // The result uses the count actually copied, so a failed copy gives an empty string.
  int copied = GetWindowTextA(window, buffer.data(), length + 1);
  return std::string(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

struct Children {
  // Any child other than a Static or Button means the dialog is not a plain message box, and Hook
  // leaves it alone.
  bool onlyStaticsAndButtons = true;
  HICON icon = nullptr;
  bool iconShown = false;
};

BOOL CALLBACK Visit(HWND child, LPARAM data) {
  auto* children = reinterpret_cast<Children*>(data);
  const std::string name = ClassOf(child);
  if (name != "Static" && name != "Button") children->onlyStaticsAndButtons = false;
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  // Only a visible icon static counts, and its handle is taken with STM_GETICON.
  if (name == "Static" && (style & SS_TYPEMASK) == SS_ICON && (style & WS_VISIBLE)) {
    children->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    children->iconShown = true;
  }
  return TRUE;
}

bool Shown(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  return button && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE);
}

// The style the box shows: the system icon it carries (or a user icon) and its buttons.
uint32_t StyleOf(HWND box, const Children& children) {
  uint32_t style = 0;
  if (children.iconShown) {
    struct {
      LPCSTR icon;
      uint32_t style;
    } const kIcons[] = {{IDI_HAND, MB_ICONHAND},
                        {IDI_QUESTION, MB_ICONQUESTION},
                        {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                        {IDI_ASTERISK, MB_ICONASTERISK}};
    // A shown icon defaults to MB_USERICON. It is named only when it equals one of the shared
    // system icons that LoadIconA returns with a null instance.
    style = MB_USERICON;
    for (const auto& entry : kIcons) {
      if (children.icon && children.icon == LoadIconA(nullptr, entry.icon)) style = entry.style;
    }
  }
  // The checks go from the most telling button: Abort appears only in abort-retry-ignore, and Yes
  // with Cancel means yes-no-cancel. When nothing matches, the box counts as MB_OK.
  if (Shown(box, IDABORT)) return style | MB_ABORTRETRYIGNORE;
  if (Shown(box, IDYES)) return style | (Shown(box, IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO);
  if (Shown(box, IDRETRY)) return style | MB_RETRYCANCEL;
  if (Shown(box, IDCANCEL) && Shown(box, IDOK)) return style | MB_OKCANCEL;
  return style | MB_OK;
}

}  // namespace

MessageBoxReader::MessageBoxReader(std::function<int(const ShownBox&)> answer)
    : answer_(std::move(answer)) {
  active = this;
  // WH_CALLWNDPROCRET on this thread sees each message after the window procedure returns, so
  // WM_INITDIALOG arrives once the dialog has set up its controls.
  hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &MessageBoxReader::Hook, nullptr, GetCurrentThreadId());
}

MessageBoxReader::~MessageBoxReader() {
  if (hook_) UnhookWindowsHookEx(hook_);
  // The pointer is cleared only when it still points here, so destroying an older reader does not
  // silence a newer one.
  if (active == this) active = nullptr;
}

LRESULT CALLBACK MessageBoxReader::Hook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && active && message->message == WM_INITDIALOG &&
      ClassOf(message->hwnd) == "#32770" && GetDlgItem(message->hwnd, kTextControl)) {
    HWND box = message->hwnd;
    Children children;
    EnumChildWindows(box, &Visit, reinterpret_cast<LPARAM>(&children));
    if (children.onlyStaticsAndButtons) {
      ShownBox shown{GetWindow(box, GW_OWNER), Text(box), Text(GetDlgItem(box, kTextControl)),
                     StyleOf(box, children)};
      const int button = active->answer_(shown);
      // The box's own loop takes the answer, as from a click on the button.
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
  }
  // The next hook is always called, whether or not the box was answered.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace winhost
