// Resource scripts (.rc) as winsim reads them: the menus, dialog templates and icons of a module,
// as plain data. Texts are ANSI (code page 932), as the A functions hand them out.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/windows.h"

namespace winsim::detail {

struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_MENUBREAK, MF_MENUBARBREAK, MF_HELP
  bool separator = false;
  bool popup = false;
  std::vector<MenuTemplateItem> children;
};

struct MenuTemplate {
  std::vector<MenuTemplateItem> items;
};

struct DialogControlTemplate {
  std::string className;  // "EDIT", "BUTTON", "STATIC", "SysListView32", ...
  std::string text;       // a numeric text (an icon id) is kept as "#104"
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;
  DWORD exStyle = 0;
};

struct DialogTemplate {
  bool extended = false;  // DIALOGEX
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;
  int fontSize = 0;  // points; 0 without FONT
  std::string fontName;
  std::string menuName;
  std::vector<DialogControlTemplate> controls;
};

struct ResourceScript {
  // Keys are resource names as ResourceKey gives them.
  std::map<std::string, MenuTemplate> menus;
  std::map<std::string, DialogTemplate> dialogs;
  std::map<std::string, std::string> icons;  // file names as written
  std::vector<std::string> errors;  // "line N: ..." for what could not be read
};

// "#101" for numeric names (MAKEINTRESOURCEA or "#101"), the upper-cased name otherwise.
std::string ResourceKey(LPCSTR name);
std::string ResourceKey(std::string_view name);

// Reads a whole script. Unknown resource types are skipped; errors are collected, not fatal.
ResourceScript ParseResourceScript(std::string_view text);

// The value of a name the script may use in expressions (WS_TABSTOP, IDCANCEL, ...).
bool ResourceSymbolValue(std::string_view name, long long& value);
// The window class a CONTROL statement names by keyword or macro (BUTTON, WC_LISTVIEW, ...).
bool ResourceClassName(std::string_view name, std::string& className);

// The parsed script of a module (cached per script file), or null when it has none.
std::shared_ptr<const ResourceScript> ModuleResources(HINSTANCE module);

// Modules of the process, the program first (dlopen handles).
std::vector<HMODULE> LoadedModules();

}  // namespace winsim::detail
