// Modeless dialogs from a module's resource script: dialog units to pixels, the dialog window and
// its controls, WM_INITDIALOG and the first focus, and the dialog window procedure that calls the
// DLGPROC and does the default dialog work when it returns FALSE.
#include <cstring>

#include "com/fault.h"
#include "desktop.h"
#include "resource_script.h"

namespace {

using winsim::detail::DialogTemplate;
using winsim::detail::FindWindowObject;
using winsim::detail::Window;

// MS Shell Dlg 8 pt has base units of 6 x 13 pixels; other sizes scale with the point size.
SIZE BaseUnitsFor(const DialogTemplate& dialog) {
  // A size of zero or less means the system font; otherwise the 8 pt base units scale with
  // rounding, so 8 pt gives 6 x 13 and 9 pt gives (54 + 4) / 8 = 7 by (117 + 4) / 8 = 15.
  if (dialog.fontSize <= 0) return SIZE{8, 16};  // the system font
  return SIZE{(6 * dialog.fontSize + 4) / 8, (13 * dialog.fontSize + 4) / 8};
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height, truncated: 100 x 50 units at 6 x 13 give 150 x 81 pixels (650 / 8 = 81.25).
int ToPixelsX(int units, SIZE base) { return units * base.cx / 4; }
int ToPixelsY(int units, SIZE base) { return units * base.cy / 8; }

// For these messages the DLGPROC's return value is itself the answer; for all others a nonzero
// return only means "handled" and the answer is read from DWLP_MSGRESULT.
bool ReturnsValueDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
      return true;
    default:
      return false;
  }
}

// Gives the focus to a control, selecting all of an edit's text as dialogs do.
void FocusControl(HWND control) {
  if (!control) return;
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

}  // namespace

namespace winsim::detail {

// Scans the direct children in creation order and takes the first BUTTON styled BS_DEFPUSHBUTTON;
// IDOK is the fallback, also for an unknown dialog handle.
int DefaultButtonId(HWND dialog) {
  Window* w = FindWindowObject(dialog);
  if (!w) return IDOK;
  for (HWND child : w->children) {
    Window* c = FindWindowObject(child);
    if (c && EqualsIgnoringCase(c->windowClass->name, "BUTTON") &&
        (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return static_cast<int>(c->id);
  }
  return IDOK;
}

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcA(window, message, wParam, lParam);
}

}  // namespace winsim::detail

using namespace winsim::detail;

extern "C" LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(dialog)) return 0;
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongA(dialog, DWLP_DLGPROC));
  if (proc) {
    // Cleared first so that a procedure that returns TRUE without setting a result yields 0, not a
    // value left from an earlier message.
    SetWindowLongA(dialog, DWLP_MSGRESULT, 0);
    INT_PTR result = proc(dialog, message, wParam, lParam);
    // If the procedure destroyed the dialog, its window longs can no longer be read, so only a
    // direct result survives.
    if (!IsWindow(dialog)) return ReturnsValueDirectly(message) ? result : 0;
    if (result) return ReturnsValueDirectly(message) ? result : GetWindowLongA(dialog, DWLP_MSGRESULT);
  }
  // The dialog procedure did not handle the message: default dialog behaviour.
  switch (message) {
    // Closing is turned into a posted IDCANCEL click rather than a destroy; lParam is null when
    // the dialog has no control with that id.
    case WM_CLOSE:
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    // The focus goes back to the control remembered in lastDialogFocus if it is still a
    // descendant, otherwise to the first tab stop.
    case WM_SETFOCUS: {
      Window* w = FindWindowObject(dialog);
      HWND target = w ? w->lastDialogFocus : nullptr;
      if (!target || !IsChild(dialog, target)) target = GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (target) SetFocus(target);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      // A nonzero LOWORD(lParam) means wParam is the control itself; otherwise wParam nonzero asks
      // for the previous tab stop from the focus.
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      FocusControl(target);
      return 0;
    }
    case DM_GETDEFID:
      // Always reports a default id, IDOK when no button is marked default.
      return MAKELONG(DefaultButtonId(dialog), DC_HASDEFID);
    case WM_ERASEBKGND:
      // Nonzero tells the caller the background counts as erased, though nothing is drawn.
      return 1;
    case WM_INITDIALOG:
      return 0;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

extern "C" HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                          DLGPROC dialogFunc, LPARAM initParam) {
  if (winsim::Win32Fault("CreateDialogParamA")) return nullptr;
  auto script = ModuleResources(instance);
  if (!script) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto found = script->dialogs.find(ResourceKey(templateName));
  if (found == script->dialogs.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const DialogTemplate& dialog = found->second;
  const SIZE base = BaseUnitsFor(dialog);

  // Hidden during creation so the controls and WM_INITDIALOG are done before the dialog first
  // shows.
  DWORD style = dialog.style & ~WS_VISIBLE;  // shown at the end when the template asks
  DWORD exStyle = dialog.exStyle;
  if (dialog.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  HMENU menu = nullptr;
  if (!dialog.menuName.empty()) menu = LoadMenuA(instance, dialog.menuName.c_str());
  // The template gives the client area; the window adds its frame.
  RECT rect{0, 0, ToPixelsX(dialog.cx, base), ToPixelsY(dialog.cy, base)};
  // Grows the client size from the template into a window size, counting the menu bar if one was
  // loaded.
  AdjustWindowRectEx(&rect, style, menu != nullptr, exStyle);
  int x = ToPixelsX(dialog.x, base), y = ToPixelsY(dialog.y, base);
  RECT owner{};
  // Without DS_ABSALIGN the template's position is relative to the parent's window rectangle; with
  // it, or without a parent, it stays as given.
  if (parent && !(dialog.style & DS_ABSALIGN) && GetWindowRect(parent, &owner)) {
    x += owner.left;
    y += owner.top;
  }
  HWND window = CreateWindowExA(exStyle, "#32770", dialog.caption.c_str(), style, x, y,
                                rect.right - rect.left, rect.bottom - rect.top, parent, menu,
                                instance, nullptr);
  // The menu was never attached to a window, so it is destroyed here to avoid leaking it.
  if (!window) {
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  // Kept for MapDialogRect, which refuses windows whose base width is still 0.
  if (Window* w = FindWindowObject(window)) w->dialogBaseUnits = base;
  SetWindowLongA(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dialogFunc));
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (dialog.style & DS_SETFONT) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const auto& control : dialog.controls) {
    // DIALOG templates keep 16-bit ids, DIALOGEX templates 32-bit ones.
    UINT_PTR id = dialog.extended ? UINT_PTR(DWORD(control.id)) : UINT_PTR(WORD(control.id));
    // Each control gets its template id as its HMENU and keeps the dialog from WM_PARENTNOTIFY.
    HWND child = CreateWindowExA(control.exStyle | WS_EX_NOPARENTNOTIFY, control.className.c_str(),
                                 control.text.c_str(), control.style, ToPixelsX(control.x, base),
                                 ToPixelsY(control.y, base), ToPixelsX(control.cx, base),
                                 ToPixelsY(control.cy, base), window, reinterpret_cast<HMENU>(id),
                                 instance, nullptr);
    // One failed control destroys the whole dialog unless DS_NOFAILCREATE lets creation go on
    // without it.
    if (!child && !(dialog.style & DS_NOFAILCREATE)) {
      DestroyWindow(window);
      return nullptr;
    }
    if (child) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  // The first tab stop is passed as the control WM_INITDIALOG would focus by default.
  HWND firstTab = GetNextDlgTabItem(window, nullptr, FALSE);
  if (SendMessageA(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), initParam) &&
      IsWindow(window)) {
    // TRUE asks for the default focus; the dialog may have changed its controls meanwhile.
    FocusControl(GetNextDlgTabItem(window, nullptr, FALSE));
  }
  // The dialog procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(window)) return nullptr;
  if (dialog.style & WS_VISIBLE) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

// Searches only direct children and compares ids as int, so a grandchild with the id is not found.
extern "C" HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = FindWindowObject(dialog);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND child : w->children) {
    Window* c = FindWindowObject(child);
    if (c && static_cast<int>(c->id) == id) return child;
  }
  SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
  return nullptr;
}

extern "C" int WINAPI GetDlgCtrlID(HWND control) {
  Window* w = FindWindowObject(control);
  // Top-level windows have no control id and give 0.
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

extern "C" BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextA(control, text) : FALSE;
}

extern "C" UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // On failure the caller's buffer is still left as an empty string.
    if (text && maxCount > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(control, text, maxCount));
}

extern "C" LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  Window* w = FindWindowObject(dialog);
  // A zero base width marks a window not made by CreateDialogParamA.
  if (!w || !rect || w->dialogBaseUnits.cx == 0) return FALSE;
  const SIZE base = w->dialogBaseUnits;
  rect->left = ToPixelsX(rect->left, base);
  rect->right = ToPixelsX(rect->right, base);
  rect->top = ToPixelsY(rect->top, base);
  rect->bottom = ToPixelsY(rect->bottom, base);
  return TRUE;
}

// Fixed at the system font's 8 x 16, the same units BaseUnitsFor uses for templates without a font
// size.
extern "C" LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }
