// What only a person in front of the screen can do to a dialog, and what only the simulated
// platform can tell about it: the few things a host plays through its platform's own means.
// Everything else about the mapping dialog goes through ordinary Win32 calls
// (mapping_dialog_driver.cpp), the same in every host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simhost/platform.h"

namespace simhost {

struct UserClick {
  bool right = false;
  bool control = false;
  bool shift = false;
  bool doubleClick = false;
};

class DialogUser {
 public:
  virtual ~DialogUser() = default;
  // A click at a point of `window`'s client area; what lies there gets it.
  virtual void Click(HWND window, POINT client, UserClick click) = 0;
  // A key pressed and released in the window that has the focus.
  virtual void PressKey(UINT virtualKey) = 0;
  // The user opens `window`'s menu bar and clicks `command`; false when it cannot be chosen.
  virtual bool ChooseMenuCommand(HWND window, UINT command) = 0;
  // How the user answers the next popup menu: the command clicked (0: the menu is dismissed).
  virtual void AnswerNextPopupMenu(UINT command) = 0;
  // How the user answers the next file dialog: a path, or nothing for Cancel; `replace` answers
  // the question whether an existing file is to be replaced.
  virtual void AnswerNextFileDialog(std::optional<std::string> path, bool replace) = 0;
  // Files (Windows paths, ANSI) dropped on `window`; false when it takes no files.
  virtual bool DropFiles(HWND window, const std::vector<std::string>& paths) = 0;
  // The text colour custom draw chose for a list view cell the last time it was painted.
  virtual std::optional<COLORREF> CellTextColor(HWND listView, int item, int subItem) = 0;
};

}  // namespace simhost
