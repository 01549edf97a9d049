// Menus: menu bars and popups with their items (text, id, check and grey state, submenus).
// Lookups by command search submenus depth first, as Windows does; a popup item whose own id
// matches is found when no item inside it has that id.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/fault.h"
#include "desktop.h"

namespace {

// One item. A non-null subMenu marks a popup item; DeleteMenu destroys that popup, while
// RemoveMenu only detaches it.
struct MenuItem {
  UINT type = MFT_STRING;  // MFT_* bits
  UINT state = 0;          // MFS_* bits
  UINT id = 0;
  HMENU subMenu = nullptr;
  std::string text;
  ULONG_PTR data = 0;
};

// `popup` records whether CreatePopupMenu or CreateMenu made the menu.
struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

// Owns every live menu; a handle is valid exactly while it is a key here, which is what IsMenu and
// each entry point check.
std::map<HMENU, std::unique_ptr<Menu>> menus;
// Grows by 4 per new menu and is not reset by ForgetMenus, so NewMenu does not hand out a handle
// twice.
uintptr_t nextMenu = 0x50010;

Menu* FindMenu(HMENU handle) {
  auto it = menus.find(handle);
  return it == menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
  HMENU handle = reinterpret_cast<HMENU>(nextMenu);
  nextMenu += 4;
  menus[handle] = std::make_unique<Menu>(Menu{popup, {}});
  return handle;
}

// Points at an item by its owning menu and index; item() addresses the vector directly, so it must
// be fetched again after any insert or erase in that menu.
struct Location {
  Menu* menu = nullptr;
  size_t index = 0;
  MenuItem* item() const { return &menu->items[index]; }
};

// Depth first: a popup's children are searched before the popup's own id is considered, and the
// first matching popup is kept only as a fallback. Example: popup id 5 holding item id 5 finds the
// inner item; if nothing inside has id 5, the popup item is found. Separators never match; the
// depth cap stops a menu that contains itself from recursing forever.
bool FindByCommand(HMENU handle, UINT id, Location& found, int depth = 0) {
  Menu* menu = FindMenu(handle);
  if (!menu || depth > 32) return false;
  Location fallback;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.subMenu) {
      if (FindByCommand(item.subMenu, id, found, depth + 1)) return true;
      if (item.id == id && !fallback.menu) fallback = Location{menu, i};
    } else if (item.id == id && !(item.type & MFT_SEPARATOR)) {
      found = Location{menu, i};
      return true;
    }
  }
  if (fallback.menu) {
    found = fallback;
    return true;
  }
  return false;
}

// By position only the given menu is indexed; by command the search descends, so `found.menu` may
// be a submenu rather than `handle`'s own menu.
bool Locate(HMENU handle, UINT item, bool byPosition, Location& found) {
  Menu* menu = FindMenu(handle);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  if (byPosition) {
    if (item >= menu->items.size()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return false;
    }
    found = Location{menu, item};
    return true;
  }
  if (!FindByCommand(handle, item, found)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
  }
  return true;
}

bool HasText(UINT type) { return !(type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)); }

// Applies the parts of `info` that its mask names; false when a named submenu is not a menu.
bool Apply(const MENUITEMINFOA& info, MenuItem& item) {
  // MIIM_TYPE sets the whole type and, for text types, the text; MIIM_FTYPE and MIIM_STRING are
  // applied later, so they override it when both are named.
  if (info.fMask & MIIM_TYPE) {
    item.type = info.fType;
    if (HasText(info.fType)) item.text = info.dwTypeData ? info.dwTypeData : "";
  }
  if (info.fMask & MIIM_FTYPE) item.type = info.fType & ~(MFT_BITMAP);
  if (info.fMask & MIIM_STRING) item.text = info.dwTypeData ? info.dwTypeData : "";
  if (info.fMask & MIIM_STATE) item.state = info.fState;
  if (info.fMask & MIIM_ID) item.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) {
    // A null hSubMenu is allowed and turns the item back into a plain one.
    if (info.hSubMenu && !FindMenu(info.hSubMenu)) return false;
    item.subMenu = info.hSubMenu;
  }
  if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
  return true;
}

// Accepts the full structure or the shorter layout that ends before hbmpItem.
bool InfoSizeValid(const MENUITEMINFOA* info) {
  return info && (info->cbSize == sizeof(MENUITEMINFOA) ||
                  info->cbSize == offsetof(MENUITEMINFOA, hbmpItem));
}

void DestroyTree(HMENU handle, int depth = 0) {
  Menu* menu = FindMenu(handle);
  if (!menu || depth > 32) return;
  // Submenu handles are collected before erase, because erasing frees the Menu whose items hold
  // them; a submenu already gone is skipped by FindMenu.
  std::vector<HMENU> subMenus;
  for (const MenuItem& item : menu->items)
    if (item.subMenu) subMenus.push_back(item.subMenu);
  menus.erase(handle);
  for (HMENU sub : subMenus) DestroyTree(sub, depth + 1);
}

}  // namespace

namespace winsim::detail {
// Clears every menu without resetting nextMenu.
void ForgetMenus() { menus.clear(); }
size_t MenuCount() { return menus.size(); }
}  // namespace winsim::detail

namespace winsim {
size_t LiveMenuCount() { return detail::MenuCount(); }
// Counts DrawMenuBar calls; 0 for an unknown window.
int MenuBarRedrawCount(HWND window) {
  detail::Window* w = detail::FindWindowObject(window);
  return w ? w->menuBarRedraws : 0;
}
}  // namespace winsim

using namespace winsim::detail;

extern "C" HMENU WINAPI CreateMenu(void) { return NewMenu(false); }
extern "C" HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

extern "C" BOOL WINAPI DestroyMenu(HMENU menu) {
  if (!FindMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  DestroyTree(menu);
  return TRUE;
}

extern "C" BOOL WINAPI IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

// Splits the MF_ flags into type and state bits; for MF_POPUP, idNewItem is the submenu handle and
// its low 32 bits also become the item's id.
extern "C" BOOL WINAPI AppendMenuA(HMENU handle, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  Menu* menu = FindMenu(handle);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item;
  item.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK |
                       MF_RIGHTJUSTIFY);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  item.id = static_cast<UINT>(idNewItem);
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idNewItem);
    if (!FindMenu(sub)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    item.subMenu = sub;
  }
  // Separator, bitmap and owner-draw items keep no text; a null string leaves an empty one.
  if (HasText(item.type) && newItem) item.text = newItem;
  menu->items.push_back(std::move(item));
  return TRUE;
}

extern "C" BOOL WINAPI InsertMenuItemA(HMENU handle, UINT position, BOOL byPosition,
                                       LPCMENUITEMINFOA info) {
  // When winsim::Win32Fault reports true for this call name, nothing is inserted.
  if (winsim::Win32Fault("InsertMenuItemA")) return FALSE;
  Menu* menu = FindMenu(handle);
  if (!menu || !InfoSizeValid(info)) {
    SetLastError(menu ? ERROR_INVALID_PARAMETER : ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item;
  // The item is built before its place is found, so a bad submenu handle inserts nothing.
  if (!Apply(*info, item)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Location where;
  if (byPosition) {
    // A position past the end appends.
    where = Location{menu, std::min<size_t>(position, menu->items.size())};
  } else if (!FindByCommand(handle, position, where)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  where.menu->items.insert(where.menu->items.begin() + where.index, std::move(item));
  return TRUE;
}

extern "C" BOOL WINAPI SetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition,
                                        LPCMENUITEMINFOA info) {
  Location where;
  if (!InfoSizeValid(info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Locate(handle, position, byPosition, where)) return FALSE;
  // Changes are made on a copy and stored only after Apply succeeds, so a bad submenu handle
  // leaves the item untouched.
  MenuItem changed = *where.item();
  if (!Apply(*info, changed)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  *where.item() = std::move(changed);
  return TRUE;
}

extern "C" BOOL WINAPI GetMenuItemInfoA(HMENU handle, UINT position, BOOL byPosition,
                                        LPMENUITEMINFOA info) {
  Location where;
  if (!InfoSizeValid(info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Locate(handle, position, byPosition, where)) return FALSE;
  const MenuItem& item = *where.item();
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item.type;
  if (info->fMask & MIIM_STATE) info->fState = item.state;
  if (info->fMask & MIIM_ID) info->wID = item.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = item.subMenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = item.data;
  // Text is copied truncated to cch - 1 characters and cch becomes the count copied; example
  // "Open" with cch 3 gives "Op" and cch 2. Without a buffer or with cch 0, cch gets the full
  // length.
  if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && HasText(item.type))) {
    if (info->dwTypeData && info->cch > 0) {
      size_t n = std::min<size_t>(item.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, item.text.data(), n);
      info->dwTypeData[n] = '\0';
      info->cch = static_cast<UINT>(n);
    } else {
      info->cch = static_cast<UINT>(item.text.size());
    }
  }
  return TRUE;
}

// Child windows cannot own a menu; a null menu removes the bar.
extern "C" BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  Window* w = FindWindowObject(window);
  if (!w || (w->style & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (menu && !FindMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The window is resized through SetWindowRect only when a bar appears or disappears, not when
  // one bar replaces another.
  const bool hadMenu = w->menu != nullptr;
  w->menu = menu;
  // The menu bar takes its height from the client area.
  if (hadMenu != (menu != nullptr)) SetWindowRect(window, w->rect, true);
  return TRUE;
}

extern "C" HMENU WINAPI GetMenu(HWND window) {
  Window* w = FindWindowObject(window);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return w->menu;
}

extern "C" int WINAPI GetMenuItemCount(HMENU handle) {
  Menu* menu = FindMenu(handle);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(menu->items.size());
}

// Returns -1 for a popup item, a negative position or one past the end.
extern "C" UINT WINAPI GetMenuItemID(HMENU handle, int pos) {
  Location where;
  if (pos < 0 || !Locate(handle, UINT(pos), true, where)) return UINT(-1);
  return where.item()->subMenu ? UINT(-1) : where.item()->id;
}

extern "C" HMENU WINAPI GetSubMenu(HMENU handle, int pos) {
  Location where;
  if (pos < 0 || !Locate(handle, UINT(pos), true, where)) return nullptr;
  return where.item()->subMenu;
}

// The buffer is emptied first, so a failed lookup leaves an empty string; with no buffer the full
// label length is returned. Example: label "Save", maxCount 3 copies "Sa" and returns 2.
extern "C" int WINAPI GetMenuStringA(HMENU handle, UINT item, LPSTR text, int maxCount, UINT flags) {
  Location where;
  if (text && maxCount > 0) text[0] = '\0';
  if (!Locate(handle, item, flags & MF_BYPOSITION, where)) return 0;
  const std::string& label = where.item()->text;
  if (!text || maxCount <= 0) return static_cast<int>(label.size());
  size_t n = std::min<size_t>(label.size(), size_t(maxCount) - 1);
  std::memcpy(text, label.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

// Returns -1 when the item is not found, which callers such as the menu loop test for. Example: a
// grayed popup with 3 items gives (3 << 8) | MF_GRAYED | MF_POPUP = 0x311.
extern "C" UINT WINAPI GetMenuState(HMENU handle, UINT item, UINT flags) {
  Location where;
  if (!Locate(handle, item, flags & MF_BYPOSITION, where)) return UINT(-1);
  const MenuItem& found = *where.item();
  if (found.subMenu) {
    // A popup: item count in the high byte, flags in the low byte.
    UINT count = static_cast<UINT>(GetMenuItemCount(found.subMenu));
    return (count << 8) | ((found.state | found.type | MF_POPUP) & 0xFF);
  }
  return found.state | found.type;
}

// Only the MF_CHECKED bit of `check` is used; returns the previous MF_CHECKED bit, or -1 on
// failure.
extern "C" DWORD WINAPI CheckMenuItem(HMENU handle, UINT item, UINT check) {
  Location where;
  if (!Locate(handle, item, check & MF_BYPOSITION, where)) return DWORD(-1);
  MenuItem& found = *where.item();
  DWORD previous = found.state & MF_CHECKED;
  found.state = (found.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

// Both MF_GRAYED and MF_DISABLED are replaced by those bits of `enable`, so MF_ENABLED clears
// them; returns the previous bits, or -1 on failure.
extern "C" BOOL WINAPI EnableMenuItem(HMENU handle, UINT item, UINT enable) {
  Location where;
  if (!Locate(handle, item, enable & MF_BYPOSITION, where)) return -1;
  MenuItem& found = *where.item();
  BOOL previous = static_cast<BOOL>(found.state & (MF_GRAYED | MF_DISABLED));
  found.state = (found.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

extern "C" BOOL WINAPI DeleteMenu(HMENU handle, UINT position, UINT flags) {
  Location where;
  if (!Locate(handle, position, flags & MF_BYPOSITION, where)) return FALSE;
  // The submenu handle is read before erase, which invalidates the item.
  HMENU sub = where.item()->subMenu;
  where.menu->items.erase(where.menu->items.begin() + where.index);
  if (sub) DestroyTree(sub);  // deleting a popup item destroys the popup
  return TRUE;
}

// The popup of a removed item stays alive and is still valid for whoever holds its handle.
extern "C" BOOL WINAPI RemoveMenu(HMENU handle, UINT position, UINT flags) {
  Location where;
  if (!Locate(handle, position, flags & MF_BYPOSITION, where)) return FALSE;
  where.menu->items.erase(where.menu->items.begin() + where.index);
  return TRUE;
}

// Only counts redraws for MenuBarRedrawCount; unlike GetMenu it does not reject child windows.
extern "C" BOOL WINAPI DrawMenuBar(HWND window) {
  Window* w = FindWindowObject(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ++w->menuBarRedraws;
  return TRUE;
}
