// A fresh desktop for each test: windows, hooks, menus, GDI objects, queues, focus, keys and
// recorded boxes go; what a module is (its resources) and the clock stay.
#include "desktop.h"

namespace winsim {

void ResetDesktop() {
  // Without messages: the procedures of a finished test may be gone.
  detail::ForgetAllWindows();
  detail::ForgetFocus();
  detail::ForgetUserClasses();
  detail::ForgetHooks();
  detail::ForgetMenus();
  detail::ForgetGdiObjects();
  detail::ForgetQueues();
  detail::ForgetKeyState();
  detail::ForgetMessageBoxes();
  detail::ForgetMenuLoops();
  detail::ForgetFileDialogs();
  detail::ForgetDropHandles();
  detail::SetCursorPosition(POINT{});
}

size_t LiveWindowCount() { return detail::WindowCount(); }

}  // namespace winsim
