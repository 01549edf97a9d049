// The module entry point: remembers the module (its menus, dialogs and icon) and runs GDI+,
// which decodes the frames of animated textures, for as long as the module is loaded.
#include "diagnostics/LogWindow.h"
#include "diagnostics/WindowOwner.h"
#include "frame/PluginState.h"
#include "platform/api.h"
#include "platform/export.h"

FENNIVAR_ENTRY_POINT DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  PluginState& plugin = Plugin();
  if (reason == DLL_PROCESS_ATTACH) {
    Owner().module = module;
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, nothing suppressed
    if (Gdiplus::GdiplusStartup(&plugin.gdiplusToken, &input, nullptr) != Gdiplus::Ok)
      plugin.gdiplusToken = 0;
  } else if (reason == DLL_PROCESS_DETACH) {
    DeleteLogWindowBrush();
    if (plugin.gdiplusToken) Gdiplus::GdiplusShutdown(plugin.gdiplusToken);
    plugin.gdiplusToken = 0;
  }
  return TRUE;
}
