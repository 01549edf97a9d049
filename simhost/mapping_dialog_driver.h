// The effect mapping dialog seen and used the way a person does: found by its caption, its
// tabs, rows, buttons and menus clicked where they are, and described as it shows itself. Only
// ordinary Win32 calls are made here; clicks, keys, menus, file dialogs, drops and colours go
// through the DialogUser of the host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "simhost/dialog_user.h"

namespace simhost {

// A row named by its index in the list, or by the object shown in it (its file name), or by
// one of that object's subsets.
struct RowRef {
  int index = -1;
  std::string object;  // ANSI
  int subset = -1;
};

class MappingDialogDriver {
 public:
  explicit MappingDialogDriver(DialogUser& user) : user_(user) {}

  // The open dialog (by its English or Japanese caption), or null.
  HWND Find() const;

  // Each false when the dialog is not open or has no such tab, row or control.
  bool SelectTab(const std::string& name);  // a tab's text (ANSI) or its index in decimal
  // Clicks the first row alone (unless `add`), then Ctrl+clicks the others.
  bool SelectRows(const std::vector<RowRef>& rows, bool add);
  bool ClickControl(int id);
  bool ChooseMenu(UINT command);
  bool DoubleClickRow(const RowRef& row);
  // Right-clicks a row; the popup that opens is answered with `choose` (0: dismissed).
  bool RightClickRow(const RowRef& row, UINT choose);
  void PressKey(UINT virtualKey);
  bool DropFiles(const std::vector<std::string>& paths);
  // The caption's close box.
  bool CloseBox();

  // What the dialog shows, one line each (ANSI): caption, tabs, static text, every row as
  // "row N[*] column 0 | column 1 | grey state", the buttons and the menus.
  std::vector<std::string> Describe() const;

 private:
  int RowIndex(HWND list, const RowRef& row) const;
  bool ClickRow(int index, UserClick click);

  DialogUser& user_;
};

}  // namespace simhost
