// The state behind user32 inside winsim: window classes, windows and the focus. Shared by the
// files of win32/; nothing outside winsim sees it. Windows belong to the UI thread that made them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/control.h"
#include "winsim/windows.h"

namespace winsim::detail {

struct WindowClass {
  std::string name;  // as registered; looked up ignoring case
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  bool builtIn = false;
  bool commonControl = false;  // registered by InitCommonControlsEx; a fresh desktop forgets it
};

// Per-window state of the built-in controls (edit, button, ...).
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND handle = nullptr;
  const WindowClass* windowClass = nullptr;
  WNDPROC proc = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // top-level windows
  HMENU menu = nullptr;   // menu bar of a top-level window
  UINT_PTR id = 0;        // control id of a child
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;  // cbWndExtra bytes
  RECT rect{};  // window rectangle, in the parent's client coordinates for children
  std::vector<HWND> children;  // in creation (tab) order
  DWORD threadId = 0;
  bool destroying = false;
  bool needsPaint = false;
  int menuBarRedraws = 0;
  HWND lastDialogFocus = nullptr;  // dialogs: the control to give the focus back to
  SIZE dialogBaseUnits{};          // dialogs: the base units of their font
  HFONT font = nullptr;            // controls: WM_SETFONT
  CtlColorRecord ctlColor;         // the last WM_CTLCOLOR* answer for this control
  std::unique_ptr<ControlState> control;
};

// ---- tables (window_table.cpp, window_class.cpp) ----
Window* FindWindowObject(HWND handle);
std::vector<HWND> TopLevelWindows();
const WindowClass* FindClass(std::string_view name);
const WindowClass* FindClassAtom(ATOM atom);
void RegisterBuiltInClasses();
// The common controls' classes of the groups `icc` names (ICC_LISTVIEW_CLASSES, ICC_TAB_CLASSES).
void RegisterCommonControlClasses(DWORD icc);
void ForgetAllWindows();  // drops every window without messages (ResetDesktop)
void ForgetUserClasses();
bool IsDescendant(HWND ancestor, HWND window);
size_t WindowCount();
bool AnyWindowOfClass(const WindowClass* windowClass);

// ---- geometry (window_state.cpp) ----
RECT ClientRectOf(const Window& window);  // in the window's own client coordinates
void SetWindowRect(HWND window, const RECT& rect, bool sendSize);
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);

// ---- focus (window_state.cpp) ----
void ForgetFocus();

// ---- messages (window_messages.cpp) ----
LRESULT CallProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// PressKey's bookkeeping: WM_KEYDOWN deliveries are noted while a key is being pressed.
void NoteKeyDelivery(HWND window, UINT message, WPARAM wParam);

// ---- painting (painting.cpp) ----
void InvalidateTree(HWND window);
// Asks the parent for a control's colours (WM_CTLCOLOR*) and remembers the answer.
HBRUSH AskControlColors(HWND control, UINT message);
HWND NextWindowToPaint(DWORD threadId, HWND filter);
void ValidateWindow(HWND window);

// ---- GDI (gdi_objects.cpp) ----
HDC CreateWindowDC(HWND window);
void DeleteWindowDC(HDC dc);
void ForgetGdiObjects();

// ---- queue and hooks (message_queue.cpp, hooks.cpp) ----
void CallGetMessageHooks(UINT removeFlag, MSG* msg);
void ForgetHooks();
void ForgetQueues();
void ForgetKeyState();

// ---- menus (menus.cpp) ----
void ForgetMenus();
size_t MenuCount();

// ---- dialogs (dialog.cpp) ----
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int DefaultButtonId(HWND dialog);

// ---- controls ----
LRESULT CALLBACK EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- message boxes (message_box.cpp) ----
void ForgetMessageBoxes();

// ---- files (files.cpp) ----
int FileDescriptor(HANDLE handle);  // -1 for no open file
DWORD LastErrorFromErrno(int error);

// ---- mouse, menus' modal loops, file dialogs, drops ----
void SetCursorPosition(POINT screen);
void ForgetMenuLoops();
void ForgetFileDialogs();
void ForgetDropHandles();

// ---- text helpers ----
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string ClassNameArgument(LPCSTR className);  // a name or "#atom"

}  // namespace winsim::detail
