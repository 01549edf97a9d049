// The mapping dialog's user on Win32.
#include "win32_dialog_user.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "import_patch.h"
#include "user_input.h"
#include "simhost/host_platform.h"

namespace winhost {

namespace {

constexpr UINT_PTR kAnswerTimer = 0xF1E;  // on a file dialog once it is up: type the answer
constexpr int kFileNameBox = 0x47C;       // cmb13: the file name box of the Explorer-style dialog
constexpr int kOldFileNameBox = 0x480;    // edt1: the same in the old-style dialog

Win32DialogUser* active = nullptr;

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// "fx files(*.fx)|*.fx|All files(*.*)|*.*" from the double-NUL-terminated pairs.
std::string FilterText(const char* filter) {
  std::string text;
  for (const char* part = filter; part && *part; part += std::strlen(part) + 1) {
    text += (text.empty() ? "" : "|") + std::string(part);
  }
  return text;
}

// What custom draw's CLR_DEFAULT stands for.
COLORREF Resolve(COLORREF color, int systemColor) {
  return color == COLORREF(CLR_DEFAULT) ? GetSysColor(systemColor) : color;
}

// An item that a click would choose: present, not a popup, neither grayed nor disabled.
bool Choosable(HMENU menu, UINT command) {
  if (!menu || command == 0) return false;
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  return state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR));
}

// The window a click at `screen` reaches inside `dialog`: what the system's hit test finds
// there (statics and a tab control's body let it through), or the topmost child under it when
// another window covers the dialog.
HWND WindowAt(HWND dialog, POINT screen) {
  HWND hit = WindowFromPoint(screen);
  if (hit && (hit == dialog || IsChild(dialog, hit))) return hit;
  POINT client = screen;
  ScreenToClient(dialog, &client);
  HWND child = ChildWindowFromPointEx(dialog, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  return child ? child : dialog;
}

// Holds Ctrl and Shift down in the thread's key state while the click is delivered.
class HeldKeys {
 public:
  HeldKeys(bool control, bool shift) {
    GetKeyboardState(saved_);
    BYTE state[256];
    std::memcpy(state, saved_, sizeof state);
    if (control) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() { SetKeyboardState(saved_); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  BYTE saved_[256];
};

}  // namespace

Win32DialogUser::Win32DialogUser(std::function<void(const std::string&)> report) : report_(std::move(report)) {
  active = this;
  hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &Win32DialogUser::Hook, nullptr, GetCurrentThreadId());
}

Win32DialogUser::~Win32DialogUser() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (active == this) active = nullptr;
}

void Win32DialogUser::Attach(HMODULE plugin) {
  realOpen_ = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEA*)>(
      PatchImport(plugin, "comdlg32.dll", "GetOpenFileNameA", reinterpret_cast<void*>(&OpenFileName)));
  realSave_ = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEA*)>(
      PatchImport(plugin, "comdlg32.dll", "GetSaveFileNameA", reinterpret_cast<void*>(&SaveFileName)));
}

// ---- clicks, keys, menus, drops ---------------------------------------------------------------

void Win32DialogUser::Click(HWND window, POINT client, simhost::UserClick click) {
  POINT screen = client;
  ClientToScreen(window, &screen);
  HWND target = WindowAt(window, screen);
  // A disabled control takes no clicks (the input never reaches its window procedure).
  for (HWND w = target; w && w != GetParent(window); w = GetParent(w)) {
    if (!IsWindowEnabled(w)) return;
  }
  POINT at = screen;
  ScreenToClient(target, &at);
  SetCursorPos(screen.x, screen.y);
  WPARAM keys = (click.control ? MK_CONTROL : 0) | (click.shift ? MK_SHIFT : 0);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  const UINT down = click.right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
  const UINT up = click.right ? WM_RBUTTONUP : WM_LBUTTONUP;
  const WPARAM button = click.right ? MK_RBUTTON : MK_LBUTTON;
  HeldKeys held(click.control, click.shift);
  // Queued together: a control that tracks the mouse after the press (a list view waiting to
  // tell a click from a drag) finds the release already waiting.
  PostMessageA(target, WM_MOUSEMOVE, keys, where);
  PostMessageA(target, down, keys | button, where);
  PostMessageA(target, up, keys, where);
  if (click.doubleClick) {
    PostMessageA(target, click.right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, keys | button, where);
    PostMessageA(target, up, keys, where);
  }
  PumpMessages();
}

void Win32DialogUser::PressKey(UINT virtualKey) { winhost::PressKey(virtualKey, GetActiveWindow()); }

bool Win32DialogUser::ChooseMenuCommand(HWND window, UINT command) {
  HMENU bar = GetMenu(window);
  int position = -1;
  for (int i = 0, count = bar ? GetMenuItemCount(bar) : 0; i < count && position < 0; ++i) {
    HMENU popup = GetSubMenu(bar, i);
    if (popup && GetMenuState(popup, command, MF_BYCOMMAND) != UINT(-1)) position = i;
  }
  if (position < 0) return false;
  HMENU popup = GetSubMenu(bar, position);
  // What the menu loop tells the owner as the user opens the popup; the owner may change the
  // items then, so their state is read afterwards.
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
  const bool chosen = IsWindow(window) && IsMenu(popup) && Choosable(popup, command);
  if (IsWindow(window)) SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (IsWindow(window)) SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  openPopup_ = nullptr;  // no menu loop waits for an answer
  if (chosen) PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  PumpMessages();
  return chosen;
}

void Win32DialogUser::AnswerNextPopupMenu(UINT command) { popupAnswers_.push_back(command); }

void Win32DialogUser::AnswerPopupMenu(HWND owner) {
  const UINT command = popupAnswers_.empty() ? 0 : popupAnswers_.front();
  if (!popupAnswers_.empty()) popupAnswers_.pop_front();
  report_("popup menu -> " + (command ? std::to_string(command) : std::string("dismissed")));
  // The menu closes first; a click on a grayed item chooses nothing.
  const bool chosen = Choosable(openPopup_, command);
  EndMenu();
  if (chosen) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  openPopup_ = nullptr;
}

bool Win32DialogUser::DropFiles(HWND window, const std::vector<std::string>& paths) {
  if (!(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return false;
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& path : paths) size += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, size);
  if (!memory) return false;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  RECT client{};
  GetClientRect(window, &client);
  drop->pt = POINT{client.right / 2, client.bottom / 2};
  char* names = reinterpret_cast<char*>(drop + 1);
  for (const std::string& path : paths) {
    std::memcpy(names, path.c_str(), path.size() + 1);
    names += path.size() + 1;
  }
  GlobalUnlock(memory);
  // The window that takes the drop finishes it (DragFinish frees the memory).
  if (!PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) {
    GlobalFree(memory);
    return false;
  }
  PumpMessages();
  return true;
}

std::optional<COLORREF> Win32DialogUser::CellTextColor(HWND listView, int item, int subItem) {
  const auto row = cellColors_.find({listView, item});
  if (row == cellColors_.end()) return std::nullopt;
  const auto cell = row->second.find(subItem);
  if (cell != row->second.end()) return cell->second;
  const auto whole = row->second.find(-1);
  if (whole != row->second.end()) return whole->second;
  return std::nullopt;
}

// ---- file dialogs -----------------------------------------------------------------------------

void Win32DialogUser::AnswerNextFileDialog(std::optional<std::string> path, bool replace) {
  fileAnswers_.push_back(FileAnswer{std::move(path), replace});
}

// Without a user (a plug-in left loaded after the run) a file dialog is cancelled.
BOOL WINAPI Win32DialogUser::OpenFileName(OPENFILENAMEA* request) {
  return active ? active->AskFileName(false, request) : FALSE;
}
BOOL WINAPI Win32DialogUser::SaveFileName(OPENFILENAMEA* request) {
  return active ? active->AskFileName(true, request) : FALSE;
}

BOOL Win32DialogUser::AskFileName(bool save, OPENFILENAMEA* request) {
  FileAnswer answer;
  if (!fileAnswers_.empty()) {
    answer = fileAnswers_.front();
    fileAnswers_.pop_front();
  }
  std::string line = std::string(save ? "save" : "open") + " dialog filter=\"" + FilterText(request->lpstrFilter) +
                     "\" folder=\"" + (request->lpstrInitialDir ? request->lpstrInitialDir : "") + "\" file=\"" +
                     (request->lpstrFile ? request->lpstrFile : "") + "\" flags=" + Hex(request->Flags) +
                     (request->lpstrDefExt && *request->lpstrDefExt ? std::string(" ext=") + request->lpstrDefExt
                                                                    : std::string());
  fileAnswer_ = answer;
  fileDialog_ = nullptr;
  refused_.clear();
  auto* real = save ? realSave_ : realOpen_;
  const BOOL chosen = real ? real(request) : FALSE;
  line += refused_;
  line += chosen ? " -> " + std::string(request->lpstrFile) : std::string(" -> cancel");
  fileAnswer_.reset();
  fileDialog_ = nullptr;
  report_(simhost::AnsiToUtf8(line));
  return chosen;
}

// The dialog is up and idle: the answer is typed into its file name box and OK pressed, or
// Cancel is pressed.
void CALLBACK Win32DialogUser::AnswerFileDialog(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  if (!active || !active->fileAnswer_) return;
  const std::optional<std::string>& path = active->fileAnswer_->path;
  if (!path) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  HWND box = GetDlgItem(dialog, kFileNameBox);
  if (!box) box = GetDlgItem(dialog, kOldFileNameBox);
  SetWindowTextA(box, path->c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

std::optional<int> Win32DialogUser::AnswerFileDialogBox(HWND owner, const std::string& text, uint32_t style) {
  if (!fileAnswer_ || !fileDialog_ || owner != fileDialog_) return std::nullopt;
  const bool question = (style & MB_TYPEMASK) == MB_YESNO || (style & MB_TYPEMASK) == MB_YESNOCANCEL;
  if (question && fileAnswer_->replace) return IDYES;
  // Refused (or not to be replaced): the user gives up and cancels the file dialog.
  refused_ += " refused=\"" + std::string(fileAnswer_->path ? *fileAnswer_->path : "") + ": " + text + "\"";
  fileAnswer_->path.reset();
  SetTimer(fileDialog_, kAnswerTimer, 0, &AnswerFileDialog);
  return question ? IDNO : IDOK;
}

// ---- what the hook sees -----------------------------------------------------------------------

LRESULT CALLBACK Win32DialogUser::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && active) active->Seen(*reinterpret_cast<const CWPRETSTRUCT*>(lParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void Win32DialogUser::Seen(const CWPRETSTRUCT& message) {
  switch (message.message) {
    case WM_INITMENUPOPUP:
      openPopup_ = reinterpret_cast<HMENU>(message.wParam);
      break;
    case WM_ENTERIDLE:
      // A popup menu waits for the user (the menu bar's are opened by ChooseMenuCommand).
      if (message.wParam == MSGF_MENU && openPopup_) AnswerPopupMenu(message.hwnd);
      break;
    case WM_INITDIALOG:
      // The file dialog: answered once it has finished setting itself up (timers come last).
      if (fileAnswer_ && !fileDialog_ && (GetDlgItem(message.hwnd, kFileNameBox) ||
                                          GetDlgItem(message.hwnd, kOldFileNameBox))) {
        fileDialog_ = message.hwnd;
        SetTimer(fileDialog_, kAnswerTimer, 0, &AnswerFileDialog);
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
      if (header->code != UINT(NM_CUSTOMDRAW)) break;
      char name[32] = "";
      GetClassNameA(header->hwndFrom, name, sizeof name);
      if (std::strcmp(name, WC_LISTVIEWA) != 0) break;
      const auto* draw = reinterpret_cast<const NMLVCUSTOMDRAW*>(header);
      const int item = int(draw->nmcd.dwItemSpec);
      const COLORREF text = Resolve(draw->clrText, COLOR_WINDOWTEXT);
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        cellColors_[{header->hwndFrom, item}] = {{-1, text}};  // every column, unless one says otherwise
      } else if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        cellColors_[{header->hwndFrom, item}][draw->iSubItem] = text;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace winhost
