// What a window holds and shows: window longs (the procedure, styles, id, extra bytes), text,
// position and size with their WM_MOVE/WM_SIZE, visibility, and the keyboard focus.
#include <algorithm>
#include <cstring>

#include "desktop.h"

namespace winsim::detail {

namespace {

// Keeps the per-window state that the window-long, text, geometry, visibility and focus calls read
// and change. Each Window's rect is relative to its parent's client area for a child.
// NonClientInsets derives frame, caption and menu widths from the styles, and ClientRectOf,
// GetWindowRect, the client/screen conversions and AdjustWindowRectEx all build on it. Moves and
// resizes go through SetWindowRect, which sends WM_MOVE and WM_SIZE. The one focused handle is
// held here, dropped lazily once its window is gone, and changed through SetFocus, which sends
// WM_KILLFOCUS and WM_SETFOCUS.
HWND focusWindow = nullptr;

// Frame metrics of the Windows 10 look: sizing frame with padding, fixed frame, caption, menu bar.
constexpr int kSizingFrame = 8;
constexpr int kFixedFrame = 3;
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;
constexpr int kScrollBar = 17;

// A dialog is recognised by its class procedure being DialogWindowProc.
bool IsDialog(const Window& w) { return w.windowClass && w.windowClass->proc == DialogWindowProc; }

}  // namespace

// Only one frame kind counts, with a sizing frame winning over a dialog frame and a dialog frame
// winning over a border. A WS_OVERLAPPEDWINDOW style carries WS_THICKFRAME and the full
// WS_CAPTION, giving 8 on each side and 8 + 23 = 31 on top, or 51 with a menu bar.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = kSizingFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = kFixedFrame;
  else if (style & WS_BORDER)
    frame = 1;
  // The client edge adds 2 on top of whichever frame was chosen.
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  RECT insets{frame, frame, frame, frame};
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set for a caption; a plain
  // WS_BORDER adds none.
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += kCaption;
  // Child windows never get a menu bar, since their menu slot holds the control id.
  if (hasMenu && !(style & WS_CHILD)) insets.top += kMenuBar;
  return insets;
}

RECT ClientRectOf(const Window& w) {
  RECT insets = NonClientInsets(w.style, w.exStyle, w.menu != nullptr);
  // Scroll bars shrink only the client area. NonClientInsets leaves them out, so
  // AdjustWindowRectEx does not count them.
  if (w.style & WS_VSCROLL) insets.right += kScrollBar;
  if (w.style & WS_HSCROLL) insets.bottom += kScrollBar;
  LONG width = (w.rect.right - w.rect.left) - insets.left - insets.right;
  LONG height = (w.rect.bottom - w.rect.top) - insets.top - insets.bottom;
  // Sizes are clamped at 0. A 640x480 overlapped window with a menu has a client width of 640 - 16
  // = 624 and a height of 480 - 51 - 8 = 421.
  return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

void SetWindowRect(HWND handle, const RECT& rect, bool sendSize) {
  Window* w = FindWindowObject(handle);
  if (!w) return;
  // Only a change of the top-left corner counts as a move, and WM_MOVE carries the new corner
  // packed into lParam.
  const bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
  w->rect = rect;
  if (moved) SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
  // The window is looked up again because a WM_MOVE handler may have destroyed it. WM_SIZE reports
  // the client size, not the outer size.
  if (sendSize && (w = FindWindowObject(handle))) {
    RECT client = ClientRectOf(*w);
    SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
}

// Clears the focus without sending WM_KILLFOCUS to anyone.
void ForgetFocus() { focusWindow = nullptr; }

}  // namespace winsim::detail

using namespace winsim::detail;

namespace {

LONG_PTR ReadExtra(const Window& w, int offset) {
  LONG_PTR value = 0;
  // The bytes are copied with memcpy because an offset need not be aligned. Callers check the
  // range with ExtraOffsetValid first.
  std::memcpy(&value, w.extra.data() + offset, sizeof value);
  return value;
}

bool ExtraOffsetValid(const Window& w, int offset) {
  // The offset must leave room for a whole LONG_PTR. With 12 extra bytes and an 8-byte LONG_PTR,
  // offsets 0 through 4 pass.
  return offset >= 0 && size_t(offset) + sizeof(LONG_PTR) <= w.extra.size();
}

}  // namespace

extern "C" LONG_PTR WINAPI GetWindowLongA(HWND window, int index) {
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
      // The parent slot answers with the parent for a child and with the owner for a top-level
      // window.
      return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    // The style passes through LONG, so a style with the top bit set, such as WS_POPUP, reads back
    // as a negative value.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA: return w->userData;
    default:
      // Any other index is treated as a byte offset into the extra bytes the class asked for.
      if (ExtraOffsetValid(*w, index)) return ReadExtra(*w, index);
      SetLastError(1413);  // ERROR_INVALID_INDEX
      return 0;
  }
}

extern "C" LONG_PTR WINAPI SetWindowLongA(HWND window, int index, LONG_PTR value) {
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A previous value of 0 is told from a failure by the last error.
  SetLastError(ERROR_SUCCESS);
  // The read doubles as the validity check. An index that GetWindowLongA rejects sets the last
  // error, so this returns 0 before anything is written, including the raw copy into the extra
  // bytes below.
  LONG_PTR previous = GetWindowLongA(window, index);
  if (GetLastError() != ERROR_SUCCESS) return 0;
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT:
      // For a child the write is ignored, though the previous value is still returned.
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_USERDATA: w->userData = value; break;
    // Reaching this case means GetWindowLongA accepted the index, so the offset lies within the
    // extra bytes.
    default: std::memcpy(w->extra.data() + index, &value, sizeof value); break;
  }
  return previous;
}

extern "C" LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
  // Same as GetWindowLongA, since both already work in LONG_PTR.
  return GetWindowLongA(window, index);
}
extern "C" LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return SetWindowLongA(window, index, value);
}

extern "C" BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text is stored by the window procedure, so a procedure that returns 0 for WM_SETTEXT makes
  // this return FALSE.
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

extern "C" int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    if (text && maxCount > 0) text[0] = '\0';
    return 0;
  }
  if (!text || maxCount <= 0) return 0;
  // maxCount counts the terminator, so at most maxCount - 1 characters are copied, and the result
  // excludes the terminator.
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, maxCount, reinterpret_cast<LPARAM>(text)));
}

extern "C" int WINAPI GetWindowTextLengthA(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" BOOL WINAPI ShowWindow(HWND window, int command) {
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The result is the previous visibility, not success.
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  // Every command other than SW_HIDE shows the window; the show commands are not told apart.
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    // WM_SHOWWINDOW goes out before the style changes, so its handler still sees the old state.
    // The window is looked up again because that handler may have destroyed it.
    if (!(w = FindWindowObject(window))) return wasVisible;
    w->style &= ~WS_VISIBLE;
    HWND focus = GetFocus();
    // If the focus was on the hidden window or inside it, the focus moves to the parent of a child
    // or the owner of a top-level window.
    if (focus == window || IsDescendant(window, focus))
      SetFocus((w->style & WS_CHILD) ? w->parent : w->owner);
    return wasVisible;
  }
  if (!wasVisible) {
    SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = FindWindowObject(window))) return wasVisible;
    w->style |= WS_VISIBLE;
    InvalidateTree(window);
  }
  return wasVisible;
}

extern "C" BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Width and height become right and bottom, so MoveWindow(w, 10, 20, 100, 50, ...) stores {10,
  // 20, 110, 70}, and WM_SIZE is always sent.
  SetWindowRect(window, RECT{x, y, x + width, y + height}, true);
  if (repaint) InvalidateTree(window);
  return TRUE;
}

// The insert-after handle is ignored, and no z-order is kept.
extern "C" BOOL WINAPI SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT rect = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    // A move shifts right and bottom by the same amount to keep the size, so {10, 10, 110, 60}
    // moved to (20, 30) becomes {20, 30, 120, 80}.
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // The new size is measured from the corner as it stands after any move.
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
  }
  SetWindowRect(window, rect, !(flags & SWP_NOSIZE));
  // Show is applied before hide, so with both flags set the window ends hidden.
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  if (!(flags & SWP_NOREDRAW)) InvalidateTree(window);
  return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  Window* w = FindWindowObject(window);
  if (!w || !rect) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = ClientRectOf(*w);
  return TRUE;
}

extern "C" BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  Window* w = FindWindowObject(window);
  if (!w || !rect) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Children are placed in their parent's client area; the result is in screen coordinates.
  RECT result = w->rect;
  // A child at {5, 5, ...} inside an overlapped parent at (100, 100) without a menu lands at left
  // 100 + 8 + 5 = 113 and top 100 + 31 + 5 = 136.
  Window* parent = (w->style & WS_CHILD) ? FindWindowObject(w->parent) : nullptr;
  while (parent) {
    RECT insets = NonClientInsets(parent->style, parent->exStyle, parent->menu != nullptr);
    LONG dx = parent->rect.left + insets.left, dy = parent->rect.top + insets.top;
    result.left += dx;
    result.right += dx;
    result.top += dy;
    result.bottom += dy;
    parent = (parent->style & WS_CHILD) ? FindWindowObject(parent->parent) : nullptr;
  }
  *rect = result;
  return TRUE;
}

// The screen position of a window's client area.
static bool ClientOrigin(HWND window, POINT& origin) {
  Window* w = FindWindowObject(window);
  RECT rect;
  if (!w || !GetWindowRect(window, &rect)) return false;
  RECT insets = NonClientInsets(w->style, w->exStyle, w->menu != nullptr);
  // Adding the window's own insets to its screen rect gives the client's top-left corner. Scroll
  // bars sit at the right and bottom, so they do not move that corner.
  origin = POINT{rect.left + insets.left, rect.top + insets.top};
  return true;
}

extern "C" BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !ClientOrigin(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !ClientOrigin(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

// Turns a wanted client rect into the outer rect, the reverse of ClientRectOf apart from scroll
// bars. {0, 0, 640, 480} with WS_OVERLAPPEDWINDOW and no menu becomes {-8, -31, 648, 488}.
extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT insets = NonClientInsets(style, exStyle, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

extern "C" HWND WINAPI GetFocus(void) {
  // A focus handle whose window is gone is dropped here, so the focus reads as none.
  if (focusWindow && !IsWindow(focusWindow)) focusWindow = nullptr;
  return focusWindow;
}

extern "C" HWND WINAPI SetFocus(HWND window) {
  HWND previous = GetFocus();
  // A null handle is accepted and clears the focus.
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (window == previous) return previous;
  // The focus is recorded before any message is sent, so handlers calling GetFocus see the new
  // window.
  focusWindow = window;
  // Dialogs remember which of their controls had the focus last.
  for (Window* w = FindWindowObject(window); w && (w->style & WS_CHILD);) {
    Window* parent = FindWindowObject(w->parent);
    if (parent && IsDialog(*parent)) parent->lastDialogFocus = window;
    w = parent;
  }
  if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // WM_SETFOCUS is sent only if no WM_KILLFOCUS handler has moved the focus elsewhere in the
  // meantime.
  if (window && GetFocus() == window)
    SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}
