// The "Fennivar" popup in the host's menu bar, and the language of the whole interface, which
// follows the host's.
#pragma once

#include "platform/api.h"

// The plug-in's menu resources and commands.
enum : UINT {
  kJapaneseMenuId = 101,
  kEnglishMenuId = 107,
  kCommandAutoReload = 40001,
  kCommandLogWindow = 40002,
  kCommandAbout = 40003,
  kCommandReloadAll = 40004,
  kCommandEffectMapping = 40005,
  kCommandEnableEffect = 40006,
  kHostLanguageCommand = 260,  // the host's own command that switches its language
};

// Chooses the language (diagnostics/Language.h) from the host's command 260 and appends the matching popup to the host
// main window's menu bar. `flip` is true while the host is about to switch its language. True
// without a menu bar; false when command 260 is missing or the menu cannot be inserted.
bool AddHostMenu(bool flip);
// Takes the popup out of the host's menu bar (deleting it).
void RemoveHostMenu();
