// Painting without pixels: which windows need a WM_PAINT, BeginPaint/EndPaint and device
// contexts, and the WM_CTLCOLOR* question a control asks its parent when it paints.
#include "desktop.h"

namespace {

using winsim::detail::FindWindowObject;
using winsim::detail::Window;

// Searches depth first, a window before its children, for the first visible window that needs
// paint, belongs to threadId and, when a filter is given, is the filter or one
// IsDescendant(filter, window) accepts. Children of a hidden window are not searched.
HWND FindDirty(HWND window, DWORD threadId, HWND filter) {
  Window* w = FindWindowObject(window);
  if (!w || !IsWindowVisible(window)) return nullptr;
  if (w->needsPaint && w->threadId == threadId &&
      (!filter || filter == window || winsim::detail::IsDescendant(filter, window)))
    return window;
  for (HWND child : w->children)
    if (HWND dirty = FindDirty(child, threadId, filter)) return dirty;
  return nullptr;
}

void PaintTree(HWND window) {
  Window* w = FindWindowObject(window);
  if (!w) return;
  if (w->needsPaint && IsWindowVisible(window)) {
    // WM_PAINT is sent, so the window procedure runs before this returns. Validating afterwards
    // stops a procedure that never calls BeginPaint from being painted again.
    SendMessageA(window, WM_PAINT, 0, 0);
    winsim::detail::ValidateWindow(window);
  }
  // The procedure may have destroyed the window, so it is looked up again. Its child list is
  // copied because painting can change that list.
  if (!(w = FindWindowObject(window))) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children) PaintTree(child);
}

}  // namespace

namespace winsim::detail {

// Marks the whole subtree, hidden windows included; InvalidateRect on a single window marks only
// that window.
void InvalidateTree(HWND window) {
  Window* w = FindWindowObject(window);
  if (!w) return;
  w->needsPaint = true;
  for (HWND child : w->children) InvalidateTree(child);
}

void ValidateWindow(HWND window) {
  if (Window* w = FindWindowObject(window)) w->needsPaint = false;
}

HWND NextWindowToPaint(DWORD threadId, HWND filter) {
  for (HWND top : TopLevelWindows())
    if (HWND dirty = FindDirty(top, threadId, filter)) return dirty;
  return nullptr;
}

// Only a WS_CHILD control asks its parent; any other window gets DefWindowProcA's answer for
// itself. The DC's mode and colours are read after the answer, because the handler sets them
// there, and are kept with the brush for LastCtlColor.
HBRUSH AskControlColors(HWND control, UINT message) {
  Window* w = FindWindowObject(control);
  if (!w) return nullptr;
  HWND parent = (w->style & WS_CHILD) ? w->parent : nullptr;
  HDC dc = CreateWindowDC(control);
  LRESULT answer = parent ? SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(control))
                          : DefWindowProcA(control, message, reinterpret_cast<WPARAM>(dc),
                                           reinterpret_cast<LPARAM>(control));
  HBRUSH brush = reinterpret_cast<HBRUSH>(answer);
  // Looked up again because the handler may have destroyed the control.
  if ((w = FindWindowObject(control))) {
    w->ctlColor.message = message;
    w->ctlColor.backgroundMode = GetBkMode(dc);
    w->ctlColor.textColor = GetTextColor(dc);
    w->ctlColor.backgroundColor = GetBkColor(dc);
    w->ctlColor.brush = brush;
  }
  DeleteWindowDC(dc);
  return brush;
}

}  // namespace winsim::detail

using namespace winsim::detail;

namespace winsim {
CtlColorRecord LastCtlColor(HWND control) {
  Window* w = FindWindowObject(control);
  return w ? w->ctlColor : CtlColorRecord{};
}
}  // namespace winsim

// The rectangle and erase flag are ignored, so the whole window is marked. A null window marks
// every top-level tree.
extern "C" BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL) {
  if (!window) {
    for (HWND top : TopLevelWindows()) InvalidateTree(top);
    return TRUE;
  }
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->needsPaint = true;
  return TRUE;
}

extern "C" BOOL WINAPI UpdateWindow(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PaintTree(window);
  return TRUE;
}

extern "C" HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  Window* w = FindWindowObject(window);
  if (!w || !paint) return nullptr;
  // The paint rectangle is the whole client area. The DC made here is released only by EndPaint,
  // so each BeginPaint needs its EndPaint.
  w->needsPaint = false;
  *paint = PAINTSTRUCT{};
  paint->hdc = CreateWindowDC(window);
  paint->rcPaint = ClientRectOf(*w);
  return paint->hdc;
}

extern "C" BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  DeleteWindowDC(paint->hdc);
  return TRUE;
}

extern "C" HDC WINAPI GetDC(HWND window) {
  // A null window is passed on to CreateWindowDC; only a non-null handle that is not a window is
  // refused.
  if (window && !IsWindow(window)) return nullptr;
  return CreateWindowDC(window);
}

extern "C" int WINAPI ReleaseDC(HWND, HDC dc) {
  DeleteWindowDC(dc);
  return 1;
}
