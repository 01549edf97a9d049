// HostWindowProc: commands of the plug-in's popup, mouse tracking, and the subclassing of the
// host's windows. Mouse messages always reach the host too.
#include "frame/HostWindowProc.h"

#include "assignment/MappingDialog.h"
#include "diagnostics/LogWindow.h"
#include "diagnostics/WindowOwner.h"
#include "effect/AutoReload.h"
#include "effect/EffectRegistry.h"
#include "frame/AboutBox.h"
#include "frame/HostMenu.h"
#include "frame/PluginState.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/MouseState.h"
#include "texture/TextureCacheIndex.h"

namespace {

bool IsChecked(HMENU menu, UINT command) {
  if (!menu) return false;
  const UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

void SetCheck(HMENU menu, UINT command, bool checked) {
  if (menu) CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// The check mark is the truth: a click inverts what the menu shows.
bool ToggleCheck(UINT command) {
  HMENU popup = Plugin().popupMenu;
  const bool on = !IsChecked(popup, command);
  SetCheck(popup, command, on);
  return on;
}

// Returns true when the command is the plug-in's alone and the host must not see it.
bool HandleCommand(UINT command) {
  PluginState& plugin = Plugin();
  switch (command) {
    case kCommandAutoReload:
      SetAutoReload(ToggleCheck(command));
      return true;
    case kCommandLogWindow:
      OpenLogWindow();
      return true;
    case kCommandAbout:
      ShowAboutBox();
      return true;
    case kCommandReloadAll:
      if (plugin.sceneRenderer) plugin.sceneRenderer->RequestReload();
      ReloadAllEffects();
      ClearTextureCacheIndex();  // image files are read again
      return false;  // the host reloads too
    case kCommandEffectMapping:
      OpenMappingDialog();
      return true;
    case kCommandEnableEffect: {
      const bool on = ToggleCheck(command);
      if (plugin.sceneRenderer) plugin.sceneRenderer->SetEffectsEnabled(on);
      return true;
    }
    case kHostLanguageCommand:
      // Rebuild the popup in the language the host is about to switch to.
      RemoveHostMenu();
      AddHostMenu(true);
      return false;
    default:
      return false;
  }
}

void TrackMouse(UINT message, LPARAM lParam) {
  MouseState& mouse = CurrentMouseState();
  MouseButtonRecord* button = nullptr;
  switch (message) {
    case WM_LBUTTONDOWN: button = &mouse.left; break;
    case WM_RBUTTONDOWN: button = &mouse.right; break;
    case WM_MBUTTONDOWN: button = &mouse.middle; break;
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONUP: mouse.left.down = 0.0f; return;
    case WM_RBUTTONUP: mouse.right.down = 0.0f; return;
    case WM_MBUTTONUP: mouse.middle.down = 0.0f; return;
    default: return;
  }
  // Client coordinates are signed 16-bit values: a drag that captured the mouse reports points
  // left of or above the window as negative ones.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  MapToViewport(CurrentFrameSnapshot().viewport, x, y, mouse.x, mouse.y);
  if (button) *button = {mouse.x, mouse.y, 1.0f, CurrentFrameClock().Time};
}

void SetWindowProc(HWND window, WNDPROC procedure) {
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

WNDPROC Subclass(HWND window) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  SetWindowProc(window, HostWindowProc);
  return previous;
}

}  // namespace

void MapToViewport(const D3DVIEWPORT9& viewport, int x, int y, float& outX, float& outY) {
  if (viewport.Width == 0 || viewport.Height == 0) return;  // no view to map into
  outX = static_cast<float>((x - static_cast<double>(viewport.X)) * 2.0 / viewport.Width - 1.0);
  outY = static_cast<float>(-((y - static_cast<double>(viewport.Y)) * 2.0 / viewport.Height - 1.0));
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PluginState& plugin = Plugin();
  const WindowOwner& owner = Owner();
  try {
    if (window == owner.hostMainWindow && message == WM_COMMAND && HandleCommand(LOWORD(wParam))) return 0;
    HWND tracked = plugin.drawnWindow ? plugin.drawnWindow : owner.hostMainWindow;
    if (window == tracked) TrackMouse(message, lParam);
  } catch (...) {
    // Nothing may unwind into the host's message loop; the message still goes on below.
  }
  if (window == owner.hostMainWindow && plugin.previousMainWindowProc)
    return CallWindowProcA(plugin.previousMainWindowProc, window, message, wParam, lParam);
  if (window == plugin.drawnWindow && plugin.previousDrawnWindowProc)
    return CallWindowProcA(plugin.previousDrawnWindowProc, window, message, wParam, lParam);
  return 0;
}

void SubclassHostMainWindow(HWND window) {
  PluginState& plugin = Plugin();
  Owner().hostMainWindow = window;
  plugin.previousMainWindowProc = window ? Subclass(window) : nullptr;
}

void TrackDrawnWindow(HWND reported) {
  PluginState& plugin = Plugin();
  HWND window = reported == Owner().hostMainWindow ? nullptr : reported;
  if (window == plugin.drawnWindow) return;
  if (plugin.drawnWindow) SetWindowProc(plugin.drawnWindow, plugin.previousDrawnWindowProc);
  plugin.drawnWindow = window;
  plugin.previousDrawnWindowProc = window ? Subclass(window) : nullptr;
}

void RestoreHostWindows() {
  PluginState& plugin = Plugin();
  HWND& mainWindow = Owner().hostMainWindow;
  if (mainWindow) SetWindowProc(mainWindow, plugin.previousMainWindowProc);
  if (plugin.drawnWindow) SetWindowProc(plugin.drawnWindow, plugin.previousDrawnWindowProc);
  mainWindow = nullptr;
  plugin.previousMainWindowProc = nullptr;
  plugin.drawnWindow = nullptr;
  plugin.previousDrawnWindowProc = nullptr;
}
