// The window table: creating windows with their creation messages, destroying them with
// WM_DESTROY (the window, then its children) and WM_NCDESTROY (children first), and the
// relations between windows (parent, owner, children).
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "desktop.h"

namespace winsim::detail {

namespace {

// Owns every Window object, keyed by handle in a function-local static map, and implements
// creation, destruction and the parent, owner and sibling queries over it. CreateWindowExA inserts
// the window and links it to its parent before sending WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE. DestroyWindow first destroys owned windows and moves the focus away. It then marks the
// subtree as destroying and sends WM_DESTROY parent first, then WM_NCDESTROY children first,
// freeing each window right after its own message. Since handlers can destroy windows at any
// point, windows are looked up again after sent messages.
std::map<HWND, std::unique_ptr<Window>>& Table() {
  static std::map<HWND, std::unique_ptr<Window>> table;
  return table;
}

uintptr_t nextHandle = 0x10010;

// The flag is set on the whole subtree before any message goes out. A DestroyWindow call from a
// handler on any of these windows then returns at once instead of starting a second teardown.
void MarkDestroying(HWND handle) {
  Window* w = FindWindowObject(handle);
  if (!w) return;
  w->destroying = true;
  for (HWND child : w->children) MarkDestroying(child);
}

void SendDestroy(HWND handle) {
  SendMessageA(handle, WM_DESTROY, 0, 0);
  Window* w = FindWindowObject(handle);
  if (!w) return;
  // The child list is copied because WM_DESTROY handlers may add or remove children while the loop
  // runs.
  std::vector<HWND> children = w->children;
  for (HWND child : children) SendDestroy(child);
}

void Free(HWND handle) {
  Window* w = FindWindowObject(handle);
  if (!w) return;
  if (Window* parent = FindWindowObject(w->parent)) std::erase(parent->children, handle);
  // Only a top-level window's menu field holds a menu; a child's menu argument became its id.
  if (!(w->style & WS_CHILD) && w->menu) DestroyMenu(w->menu);  // a window takes its menu bar along
  // Erasing the entry releases the Window, so no pointer to it may be used afterwards.
  Table().erase(handle);
}

void SendNcDestroyAndFree(HWND handle) {
  Window* w = FindWindowObject(handle);
  if (!w) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children) SendNcDestroyAndFree(child);
  SendMessageA(handle, WM_NCDESTROY, 0, 0);
  Free(handle);
}

}  // namespace

// A null handle never matches.
Window* FindWindowObject(HWND handle) {
  if (!handle) return nullptr;
  auto& table = Table();
  auto it = table.find(handle);
  return it == table.end() ? nullptr : it->second.get();
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> result;
  // The map orders windows by handle value, and handles only grow, so this lists top-level windows
  // in creation order.
  for (auto& [handle, window] : Table())
    if (!(window->style & WS_CHILD)) result.push_back(handle);
  return result;
}

// Only parent links of child windows are followed. Owner links never count, so an owned popup is
// not a descendant of its owner.
bool IsDescendant(HWND ancestor, HWND window) {
  Window* w = FindWindowObject(window);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == ancestor) return true;
    w = FindWindowObject(w->parent);
  }
  return false;
}

size_t WindowCount() { return Table().size(); }

bool AnyWindowOfClass(const WindowClass* windowClass) {
  for (auto& [handle, window] : Table())
    if (window->windowClass == windowClass) return true;
  return false;
}

// Empties the table without sending any destroy messages.
void ForgetAllWindows() { Table().clear(); }

}  // namespace winsim::detail

using namespace winsim::detail;

extern "C" HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance,
                                       LPVOID param) {
  const WindowClass* cls = FindClass(ClassNameArgument(className));
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parentWindow = FindWindowObject(parent);
  if (parent && !parentWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parentWindow) {
    SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
    return nullptr;
  }
  // CW_USEDEFAULT in x places the window at (0, 0) whatever y was. In width, it gives a top-level
  // window 640x480 and a child 0x0.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = (style & WS_CHILD) ? 0 : 640;
    height = (style & WS_CHILD) ? 0 : 480;
  }

  auto window = std::make_unique<Window>();
  HWND handle = reinterpret_cast<HWND>(nextHandle);
  // Handle values step by 4 and are never reused.
  nextHandle += 4;
  window->handle = handle;
  window->windowClass = cls;
  window->proc = cls->proc;
  window->style = style;
  window->exStyle = exStyle;
  window->instance = instance;
  // A negative windowExtra in the class yields no extra bytes.
  window->extra.assign(std::max(cls->windowExtra, 0), 0);
  window->threadId = GetCurrentThreadId();
  window->rect = RECT{x, y, x + width, y + height};
  if (style & WS_CHILD) {
    window->parent = parent;
    // For a child, the HMENU argument is its control id.
    window->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    // The owner of a top-level window is the top-level window of the one given.
    while (parentWindow && (parentWindow->style & WS_CHILD))
      parentWindow = FindWindowObject(parentWindow->parent);
    window->owner = parentWindow ? parentWindow->handle : nullptr;
    window->menu = menu;
  }
  if (style & WS_VISIBLE) window->needsPaint = true;
  // Into the table and the parent's child list, then the creation messages.
  Table()[handle] = std::move(window);
  // The child is listed before the creation messages, so their handlers can already reach it
  // through the parent.
  if (parentWindow && (style & WS_CHILD)) parentWindow->children.push_back(handle);

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // WM_CREATE is sent only if WM_NCCREATE returned nonzero. A failure of either goes through
  // DestroyWindow, so the half-made window still receives WM_DESTROY and WM_NCDESTROY.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Window* w = FindWindowObject(handle);
  if (!w) return nullptr;
  RECT client = ClientRectOf(*w);
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if ((w = FindWindowObject(handle)))
    SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  // A WM_SIZE or WM_MOVE handler may have destroyed the window, in which case the result is null.
  return IsWindow(handle) ? handle : nullptr;
}

extern "C" BOOL WINAPI DestroyWindow(HWND handle) {
  Window* w = FindWindowObject(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A repeated call during teardown reports success without repeating any work.
  if (w->destroying) return TRUE;
  // Owned windows go first, as on Windows.
  for (HWND top : TopLevelWindows()) {
    Window* owned = FindWindowObject(top);
    if (owned && owned->owner == handle && !owned->destroying) DestroyWindow(top);
  }
  // A handler of an owned window may have destroyed this one already.
  if (!(w = FindWindowObject(handle))) return TRUE;
  HWND focus = GetFocus();
  if (focus == handle || IsDescendant(handle, focus)) {
    // The focus leaves for the parent of a child, or the owner of a top-level window.
    HWND next = (w->style & WS_CHILD) ? w->parent : w->owner;
    Window* nextWindow = FindWindowObject(next);
    // The focus is never handed to a window that is itself being torn down.
    SetFocus(nextWindow && !nextWindow->destroying ? next : nullptr);
  }
  MarkDestroying(handle);
  // The window is hidden before WM_DESTROY, so IsWindowVisible reports false for it and its
  // children while the handlers run.
  if ((w = FindWindowObject(handle))) w->style &= ~WS_VISIBLE;
  SendDestroy(handle);
  SendNcDestroyAndFree(handle);
  return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND handle) { return FindWindowObject(handle) ? TRUE : FALSE; }

extern "C" BOOL WINAPI IsWindowVisible(HWND handle) {
  Window* w = FindWindowObject(handle);
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    // A window counts as visible only if it and every ancestor up to its top-level window carry
    // WS_VISIBLE; a hidden parent hides its children.
    if (!(w->style & WS_CHILD)) return TRUE;
    w = FindWindowObject(w->parent);
  }
  return FALSE;
}

extern "C" BOOL WINAPI IsWindowEnabled(HWND handle) {
  Window* w = FindWindowObject(handle);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI EnableWindow(HWND handle, BOOL enable) {
  Window* w = FindWindowObject(handle);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  // Messages go out only when the state really changes. With wasDisabled TRUE and enable TRUE, 1
  // != 0 holds, so WM_ENABLE is sent.
  if (wasDisabled != !enable) {
    HWND focus = GetFocus();
    if (!enable && (focus == handle || IsDescendant(handle, focus))) SetFocus(nullptr);
    SendMessageA(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if ((w = FindWindowObject(handle))) w->needsPaint = true;
  }
  // The result is the previous disabled state, not success.
  return wasDisabled;
}

extern "C" BOOL WINAPI IsChild(HWND parent, HWND window) {
  return IsDescendant(parent, window) ? TRUE : FALSE;
}

extern "C" HWND WINAPI GetParent(HWND handle) {
  Window* w = FindWindowObject(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

extern "C" HWND WINAPI GetWindow(HWND handle, UINT command) {
  Window* w = FindWindowObject(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  // Children have no owner.
  if (command == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  // For a top-level window the siblings are all top-level windows in handle order. For a child
  // they are its parent's child list in insertion order.
  std::vector<HWND> siblings;
  if (w->style & WS_CHILD) {
    if (Window* parent = FindWindowObject(w->parent)) siblings = parent->children;
  } else {
    siblings = TopLevelWindows();
  }
  auto it = std::find(siblings.begin(), siblings.end(), handle);
  switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1 < siblings.end()) ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != siblings.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

extern "C" HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  std::string cls = ClassNameArgument(className);
  for (HWND top : TopLevelWindows()) {
    Window* w = FindWindowObject(top);
    if (!w || w->destroying) continue;
    // A class argument matches a class name ignoring case, or in "#n" form matches the class atom
    // written in decimal. A null class or window name matches any window.
    if (className && !EqualsIgnoringCase(w->windowClass->name, cls) &&
        !(cls[0] == '#' && std::to_string(w->windowClass->atom) == cls.substr(1)))
      continue;
    if (windowName && !EqualsIgnoringCase(w->text, windowName)) continue;
    return top;
  }
  return nullptr;
}
