// Inserting and removing the plug-in's popup, and the language rule that goes with it.
#include "frame/HostMenu.h"

#include <cstring>

#include "diagnostics/Language.h"
#include "diagnostics/WindowOwner.h"
#include "effect/AutoReload.h"
#include "frame/PluginState.h"

namespace {

void SetCheck(HMENU menu, UINT command, bool checked) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

bool AddHostMenu(bool flip) {
  PluginState& plugin = Plugin();
  const WindowOwner& owner = Owner();
  HMENU menuBar = GetMenu(owner.hostMainWindow);
  if (!menuBar) return true;  // the plug-in works without a menu

  char label[32] = {};
  if (GetMenuStringA(menuBar, kHostLanguageCommand, label, sizeof label, MF_BYCOMMAND) == 0) return false;

  // The host's command names the language it would switch to: a host offering "English" runs
  // in Japanese. While that command executes the host is about to switch, hence the flip.
  const bool found = std::strstr(label, "English") != nullptr;
  const bool english = found == flip;
  SetUseJapanese(!english);
  const UINT menuId = english ? kEnglishMenuId : kJapaneseMenuId;

  HMENU popup = LoadMenuA(owner.module, MAKEINTRESOURCEA(menuId));
  if (!popup) return false;

  char title[] = "Fennivar";
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  item.fType = MFT_RIGHTJUSTIFY;
  item.wID = menuId;
  item.hSubMenu = popup;
  item.dwTypeData = title;
  // Position 100 lies beyond the last item, so the popup is appended.
  if (!InsertMenuItemA(menuBar, 100, TRUE, &item)) {
    DestroyMenu(popup);
    return false;
  }
  plugin.popupMenu = popup;

  SetCheck(popup, kCommandAutoReload, AutoReload());
  // A rebuilt popup shows the renderer's flag rather than the resource's initial check.
  if (plugin.sceneRenderer) SetCheck(popup, kCommandEnableEffect, plugin.sceneRenderer->EffectsEnabled());
  DrawMenuBar(owner.hostMainWindow);
  return true;
}

void RemoveHostMenu() {
  HWND mainWindow = Owner().hostMainWindow;
  if (HMENU menuBar = mainWindow ? GetMenu(mainWindow) : nullptr) {
    DeleteMenu(menuBar, kJapaneseMenuId, MF_BYCOMMAND);
    DeleteMenu(menuBar, kEnglishMenuId, MF_BYCOMMAND);
    DrawMenuBar(mainWindow);
  }
  Plugin().popupMenu = nullptr;
}
