// LoadMenuA: a module's MENU resource, read from its resource script, made into real menus.
#include "com/fault.h"
#include "desktop.h"
#include "resource_script.h"

namespace {

using winsim::detail::MenuTemplateItem;

// Appends each script item to `menu` in order, recursing into popups; false on the first
// AppendMenuA failure, leaving the items appended so far in place for the caller to destroy.
bool AppendItems(HMENU menu, const std::vector<MenuTemplateItem>& items) {
  for (const MenuTemplateItem& item : items) {
    if (item.separator) {
      if (!AppendMenuA(menu, MF_SEPARATOR, 0, nullptr)) return false;
      continue;
    }
    // HELP in a script is the right-justify flag of a menu bar item.
    UINT flags = item.flags;
    if (item.popup) {
      // On failure the new popup is destroyed here because it is not yet attached to `menu`, so
      // the caller's DestroyMenu would not reach it.
      HMENU sub = CreatePopupMenu();
      if (!AppendItems(sub, item.children) ||
          !AppendMenuA(menu, flags | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub),
                       item.text.c_str())) {
        DestroyMenu(sub);
        return false;
      }
    } else if (!AppendMenuA(menu, flags | MF_STRING, item.id, item.text.c_str())) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR menuName) {
  // When winsim::Win32Fault reports true for this call name, the load fails with nullptr before
  // any lookup.
  if (winsim::Win32Fault("LoadMenuA")) return nullptr;
  auto script = winsim::detail::ModuleResources(instance);
  if (!script) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto it = script->menus.find(winsim::detail::ResourceKey(menuName));
  if (it == script->menus.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HMENU menu = CreateMenu();
  // DestroyMenu takes the bar and every popup already attached with it; the last error stays as
  // AppendMenuA set it.
  if (!AppendItems(menu, it->second.items)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}
