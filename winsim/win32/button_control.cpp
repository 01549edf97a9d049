// The button control: push buttons, check boxes, radio buttons and group boxes; a click tells the
// parent with WM_COMMAND(BN_CLICKED).
#include "desktop.h"

using namespace winsim::detail;

namespace {

// A button's state lives in its window's control slot, created at WM_NCCREATE.
struct ButtonState : ControlState {
  int check = BST_UNCHECKED;
  bool pushed = false;
};

// Null for a missing window or one whose control is not a button.
ButtonState* StateOf(Window* w) { return w ? dynamic_cast<ButtonState*>(w->control.get()) : nullptr; }

DWORD TypeOf(const Window& w) { return w.style & BS_TYPEMASK; }

void ClickButton(HWND window) {
  Window* w = FindWindowObject(window);
  ButtonState* state = StateOf(w);
  // A disabled button neither changes its check nor notifies.
  if (!state || (w->style & WS_DISABLED)) return;
  switch (TypeOf(*w)) {
    case BS_AUTOCHECKBOX: state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Three-state buttons cycle unchecked, checked, indeterminate, then back.
    case BS_AUTO3STATE: state->check = (state->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON: state->check = BST_CHECKED; break;
    default: break;
  }
  // Only a child with a parent is notified: wParam holds the control id and BN_CLICKED, lParam the
  // button's handle.
  if ((w->style & WS_CHILD) && w->parent)
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(window));
}

}  // namespace

namespace winsim::detail {

LRESULT CALLBACK ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowObject(window);
  if (!w) return 0;
  // The state is made here, so messages before WM_NCCREATE go to DefWindowProcA.
  if (message == WM_NCCREATE) w->control = std::make_unique<ButtonState>();
  ButtonState* state = StateOf(w);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  const DWORD type = TypeOf(*w);

  switch (message) {
    case BM_CLICK:
      ClickButton(window);
      return 0;
    case WM_LBUTTONDOWN:
      state->pushed = true;
      SetFocus(window);
      return 0;
    case WM_LBUTTONUP:
      // A click needs the press to have started on this button.
      if (state->pushed) {
        state->pushed = false;
        ClickButton(window);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE) ClickButton(window);
      return 0;
    case BM_GETCHECK:
      return state->check;
    case BM_SETCHECK:
      // The check value is stored as given, without checking its range.
      state->check = static_cast<int>(wParam);
      w->needsPaint = true;
      return 0;
    case BM_GETSTATE:
      // Check state, pushed and focus flags combined into one value.
      return state->check | (state->pushed ? BST_PUSHED : 0) | (GetFocus() == window ? BST_FOCUS : 0);
    case BM_SETSTATE:
      state->pushed = wParam != 0;
      return 0;
    case BM_SETSTYLE:
      // The low 16 bits of the style are replaced; a nonzero lParam asks for a repaint.
      w->style = (w->style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
      if (lParam) w->needsPaint = true;
      return 0;
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      // A group box frames other controls and lets their clicks through.
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      // Push buttons ask for button colours; boxes with text beside them ask as statics do.
      const bool pushButton = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ||
                              type == BS_OWNERDRAW || type == BS_PUSHBOX;
      // The parent is asked for colours on every paint.
      AskControlColors(window, pushButton ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace winsim::detail
