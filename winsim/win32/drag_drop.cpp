// Files dropped from the shell: DragAcceptFiles marks a window (WS_EX_ACCEPTFILES), a drop
// posts WM_DROPFILES with a handle holding the paths and the point, DragQueryFileA reads it and
// DragFinish gives it back. Handles not given back are counted for leak checks.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "desktop.h"
#include "winsim/shellapi.h"

namespace {

struct Drop {
  std::vector<std::string> paths;
  POINT point{};
};

std::mutex dropsMutex;
std::set<Drop*> drops;

Drop* FindDrop(HDROP handle) {
  auto* drop = reinterpret_cast<Drop*>(handle);
  return drops.count(drop) ? drop : nullptr;
}

bool AcceptsFiles(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }

}  // namespace

namespace winsim {

HWND DropFiles(HWND window, const std::vector<std::string>& paths, POINT client) {
  if (!IsWindow(window)) return nullptr;
  POINT screen = client;
  ClientToScreen(window, &screen);
  // The innermost child under the point, then its ancestors, up to one that takes files.
  HWND target = window;
  for (HWND child = window; child;) {
    HWND next = nullptr;
    detail::Window* w = detail::FindWindowObject(child);
    for (HWND candidate : w ? w->children : std::vector<HWND>{}) {
      RECT rect{};
      if (IsWindowVisible(candidate) && GetWindowRect(candidate, &rect) && screen.x >= rect.left &&
          screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom) {
        next = candidate;
        break;
      }
    }
    if (next) target = next;
    child = next;
  }
  while (target && !AcceptsFiles(target)) target = (GetWindowLongA(target, GWL_STYLE) & WS_CHILD) ? GetParent(target) : nullptr;
  if (!target) return nullptr;
  auto drop = std::make_unique<Drop>();
  drop->paths = paths;
  drop->point = screen;
  ScreenToClient(target, &drop->point);
  HDROP handle = reinterpret_cast<HDROP>(drop.get());
  {
    std::lock_guard lock(dropsMutex);
    drops.insert(drop.release());
  }
  PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(handle), 0);
  PumpMessages();
  return target;
}

size_t LiveDropHandles() {
  std::lock_guard lock(dropsMutex);
  return drops.size();
}

}  // namespace winsim

namespace winsim::detail {
void ForgetDropHandles() {
  std::lock_guard lock(dropsMutex);
  for (Drop* drop : drops) delete drop;
  drops.clear();
}
}  // namespace winsim::detail

extern "C" void WINAPI DragAcceptFiles(HWND window, BOOL accept) {
  const LONG_PTR style = GetWindowLongA(window, GWL_EXSTYLE);
  SetWindowLongA(window, GWL_EXSTYLE, accept ? (style | WS_EX_ACCEPTFILES) : (style & ~LONG_PTR(WS_EX_ACCEPTFILES)));
}

extern "C" UINT WINAPI DragQueryFileA(HDROP handle, UINT index, LPSTR file, UINT size) {
  std::lock_guard lock(dropsMutex);
  Drop* drop = FindDrop(handle);
  if (!drop) return 0;
  if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::string& path = drop->paths[index];
  if (!file) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  const size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(file, path.data(), n);
  file[n] = '\0';
  return static_cast<UINT>(n);
}

extern "C" BOOL WINAPI DragQueryPoint(HDROP handle, POINT* point) {
  std::lock_guard lock(dropsMutex);
  Drop* drop = FindDrop(handle);
  if (!drop || !point) return FALSE;
  *point = drop->point;
  return TRUE;  // the drop happened in the client area
}

extern "C" void WINAPI DragFinish(HDROP handle) {
  std::lock_guard lock(dropsMutex);
  Drop* drop = FindDrop(handle);
  if (!drop) return;
  drops.erase(drop);
  delete drop;
}
