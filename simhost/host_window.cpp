// The host's main window, its menu bar and the drawn window.
#include "simhost/host_window.h"

#include "simhost/host_platform.h"

namespace simhost {

namespace {

constexpr char kMainClass[] = "KorvalisMain";
constexpr char kDrawnClass[] = "KorvalisView";
constexpr UINT kResetCameraCommand = 261;  // a host command of its own, beside 260

// The window procedures are static, so they reach the instance through this pointer; Create sets
// it and Destroy clears it only for the same instance.
HostWindows* current = nullptr;  // the host's windows; one host per process

// A class that is already registered counts as success, so Create can run more than once in one
// process.
bool Register(const char* name, WNDPROC procedure, std::string& error) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = name;
  if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    error = std::string("cannot register the window class ") + name;
    return false;
  }
  return true;
}

// Only commands, keyboard messages and mouse messages pass; painting, sizing and the like are
// never recorded.
bool IsInput(UINT message) {
  return message == WM_COMMAND || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

WNDPROC HostWindows::MainProcedure() { return &HostWindows::MainProc; }
WNDPROC HostWindows::DrawnProcedure() { return &HostWindows::DrawnProc; }

bool HostWindows::Create(const WindowSetup& setup, std::string& error) {
  // Destroying first makes a second Create replace the earlier windows rather than leak them.
  Destroy();
  if (!Register(kMainClass, &MainProc, error) || !Register(kDrawnClass, &DrawnProc, error)) {
    return false;
  }
  // Set before any window exists, so the procedures already see this instance for messages sent
  // during creation.
  current = this;

  HMENU bar = nullptr;
  // The menu bar is built only when the setup asks for it; the language item is added only on
  // request, with its label turned from UTF-8 to ANSI, while Reset Camera is always added.
  if (setup.menuBar) {
    bar = CreateMenu();
    hostMenu_ = CreatePopupMenu();
    if (setup.languageCommand) {
      std::string label = Utf8ToAnsi(setup.languageLabel);
      AppendMenuA(hostMenu_, MF_STRING, kLanguageCommand, label.c_str());
    }
    AppendMenuA(hostMenu_, MF_STRING, kResetCameraCommand, "Reset Camera");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(hostMenu_), "View(&V)");
  }

  main_ = CreateWindowExA(0, kMainClass, "Korvalis", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          setup.width, setup.height, nullptr, bar, GetModuleHandleA(nullptr),
                          nullptr);
  if (!main_) {
    // The bar was never attached to a window, so it must be destroyed here.
    if (bar) DestroyMenu(bar);
    hostMenu_ = nullptr;
    error = "cannot create the host's main window";
    return false;
  }
  // The drawn window is a child sized to the main window's client area at creation; if it fails,
  // the main window is torn down too.
  if (setup.drawnWindow) {
    RECT client{};
    GetClientRect(main_, &client);
    drawn_ = CreateWindowExA(0, kDrawnClass, "", WS_CHILD | WS_VISIBLE, 0, 0,
                             client.right - client.left, client.bottom - client.top, main_,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!drawn_) {
      error = "cannot create the drawn window";
      Destroy();
      return false;
    }
  }
  SetFocus(main_);
  return true;
}

void HostWindows::Destroy() {
  // The menu bar and the windows owned by the main window (the log window) go with it.
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  main_ = nullptr;
  drawn_ = nullptr;
  hostMenu_ = nullptr;
  if (current == this) current = nullptr;
}

std::string HostWindows::LanguageLabel() const {
  // Empty when there is no host menu, no command 260, or an empty label; a longer label is cut to
  // 63 characters.
  if (!hostMenu_) return {};
  char label[64] = {};
  if (GetMenuStringA(hostMenu_, kLanguageCommand, label, sizeof label, MF_BYCOMMAND) <= 0) return {};
  return label;
}

void HostWindows::SwitchLanguageLabel() {
  // The host switches its language; its command now offers the other one.
  std::string next = LanguageLabel().find("English") != std::string::npos ? "日本語" : "English";
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = next.data();
  info.cch = static_cast<UINT>(next.size());
  SetMenuItemInfoA(hostMenu_, kLanguageCommand, FALSE, &info);
  DrawMenuBar(main_);
}

void HostWindows::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Appended in arrival order, so Received() replays what the host's procedures saw.
  if (IsInput(message)) received_.push_back({window, message, wParam, lParam});
}

LRESULT CALLBACK HostWindows::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (current) {
    current->Record(window, message, wParam, lParam);
    // The message is recorded first; the language command is then handled here and returns 0
    // without reaching DefWindowProcA, but only when a host menu exists.
    if (message == WM_COMMAND && LOWORD(wParam) == kLanguageCommand && current->hostMenu_) {
      current->SwitchLanguageLabel();
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK HostWindows::DrawnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The drawn window records and passes every message on; it handles no command of its own.
  if (current) current->Record(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace simhost
