// A menu's modal loop: TrackPopupMenu and the user opening a window's menu bar. The owner hears
// WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP and WM_EXITMENULOOP; a command is chosen only
// from an enabled item and reaches the owner as a posted WM_COMMAND (or TrackPopupMenu's result
// with TPM_RETURNCMD). While the loop runs the keyboard belongs to the menu.
#include <functional>
#include <mutex>
#include <vector>

#include "desktop.h"

namespace {

std::mutex loopsMutex;
std::vector<winsim::MenuLoopRecord> loops;
std::function<UINT(const winsim::MenuLoopRecord&)> menuHandler;
thread_local int loopDepth = 0;

// An item that a click would choose: present, not a popup, neither grayed nor disabled.
bool Choosable(HMENU menu, UINT command) {
  if (command == 0) return false;
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  return state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR));
}

// The position in the menu bar of the popup that holds `command`, or -1.
int PopupHolding(HMENU bar, UINT command) {
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    HMENU popup = GetSubMenu(bar, i);
    if (popup && GetMenuState(popup, command, MF_BYCOMMAND) != UINT(-1)) return i;
  }
  return -1;
}

struct LoopScope {
  LoopScope() { ++loopDepth; }
  ~LoopScope() { --loopDepth; }
};

}  // namespace

namespace winsim {

void SetMenuHandler(std::function<UINT(const MenuLoopRecord&)> handler) {
  std::lock_guard lock(loopsMutex);
  menuHandler = std::move(handler);
}

const std::vector<MenuLoopRecord>& MenuLoops() { return loops; }

bool InMenuLoop() { return loopDepth > 0; }

bool ChooseMenuCommand(HWND window, UINT command) {
  HMENU bar = GetMenu(window);
  const int position = bar ? PopupHolding(bar, command) : -1;
  if (position < 0) return false;
  HMENU popup = GetSubMenu(bar, position);
  {
    std::lock_guard lock(loopsMutex);
    loops.push_back(MenuLoopRecord{window, popup, false, 0, POINT{}});
  }
  bool chosen = false;
  {
    LoopScope scope;
    SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
    // The owner may change the items as the popup opens: the state is read afterwards.
    chosen = IsWindow(window) && IsMenu(popup) && Choosable(popup, command);
    if (IsWindow(window)) SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (IsWindow(window)) SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  }
  if (chosen && IsWindow(window)) PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  PumpMessages();
  return chosen;
}

}  // namespace winsim

namespace winsim::detail {
void ForgetMenuLoops() {
  std::lock_guard lock(loopsMutex);
  loops.clear();
  menuHandler = nullptr;
}
}  // namespace winsim::detail

extern "C" BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  winsim::MenuLoopRecord record{owner, menu, true, flags, POINT{x, y}};
  std::function<UINT(const winsim::MenuLoopRecord&)> handler;
  {
    std::lock_guard lock(loopsMutex);
    loops.push_back(record);
    handler = menuHandler;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  UINT command = 0;
  {
    LoopScope scope;
    if (notify) {
      SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
      SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
      SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    if (handler && IsMenu(menu)) command = handler(record);
    // A click on a grayed item chooses nothing: the menu closes without a command.
    if (!IsMenu(menu) || !Choosable(menu, command)) command = 0;
    if (notify && IsWindow(owner)) SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (notify && IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return TRUE;
}
