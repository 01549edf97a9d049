// Finding, using and describing the mapping dialog through its controls' own messages
// (TCM_*, LVM_*), window texts, enabled states and menu states.
#include "simhost/mapping_dialog_driver.h"

#include <cstdlib>

namespace simhost {

namespace {

constexpr int kTabs = 1002;
constexpr int kList = 1003;
constexpr int kTargetText = 1004;
// Describe prints the buttons in this order.
constexpr int kButtons[] = {1007, 1008, 1011, IDOK, IDCANCEL, 1005};

std::string WindowText(HWND window) {
  char text[512] = "";
  // Texts longer than 511 characters are cut. If the call fails, the text stays empty.
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ItemText(HWND list, int item, int subItem) {
  char text[1024] = "";
  LVITEMA lv{};
  lv.iSubItem = subItem;
  lv.pszText = text;
  lv.cchTextMax = sizeof text;
  // The list copies the cell into `text`. If nothing is copied, the zero-initialised buffer gives
  // an empty string.
  SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&lv));
  return text;
}

std::string TabText(HWND tabs, int index) {
  char text[256] = "";
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

// A point of `child`'s client area in `dialog`'s client coordinates.
POINT InDialog(HWND dialog, HWND child, POINT point) {
  // Converts through screen coordinates, so it works however deeply `child` is nested.
  ClientToScreen(child, &point);
  ScreenToClient(dialog, &point);
  return point;
}

bool AllDigits(const std::string& text) {
  // An empty name is never treated as an index. Only characters 0-9 count as digits, so "-1" or
  // "+2" are not digits.
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string MenuLine(HMENU bar, int position) {
  char text[256] = "";
  GetMenuStringA(bar, position, text, sizeof text, MF_BYPOSITION);
  std::string line = std::string("menu ") + text + ":";
  HMENU popup = GetSubMenu(bar, position);
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(popup, i, MF_BYPOSITION);
    // Separators show as " |" with no text of their own.
    if (state & MF_SEPARATOR) {
      line += " |";
      continue;
    }
    GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
    line += std::string(" ") + text;
    // Grayed and checked states are appended to the item's text, e.g. " Save[grayed,checked]" or "
    // Sort[checked]".
    if (state & (MF_GRAYED | MF_CHECKED)) {
      line += (state & MF_GRAYED) ? ((state & MF_CHECKED) ? "[grayed,checked]" : "[grayed]") : "[checked]";
    }
  }
  return line;
}

}  // namespace

HWND MappingDialogDriver::Find() const {
  // The caption in either language; the Japanese one in code page 932.
  if (HWND dialog = FindWindowA(nullptr, "Map Effect File")) return dialog;
  return FindWindowA(nullptr,
                     "\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x8A\x84\x82\xE8\x93\x96"
                     "\x82\xC4");
}

int MappingDialogDriver::RowIndex(HWND list, const RowRef& row) const {
  const int count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // With no object name, the row is taken by index, which must lie in 0..count-1. Otherwise the
  // result is -1.
  if (row.object.empty()) return row.index >= 0 && row.index < count ? row.index : -1;
  for (int i = 0; i < count; ++i) {
    if (ItemText(list, i, 0) != row.object) continue;
    if (row.subset < 0) return i;
    // The object's subset rows follow it, numbered from 0.
    const int subsetRow = i + 1 + row.subset;
    const std::string text = subsetRow < count ? ItemText(list, subsetRow, 0) : std::string();
    const std::string number = std::to_string(row.subset);
    const bool isSubset = text.find("subset #") != std::string::npos &&
                          text.size() >= number.size() && text.compare(text.size() - number.size(), number.size(), number) == 0;
    return isSubset ? subsetRow : -1;
  }
  return -1;
}

bool MappingDialogDriver::ClickRow(int index, UserClick click) {
  HWND dialog = Find();
  HWND list = dialog ? GetDlgItem(dialog, kList) : nullptr;
  if (!list || index < 0) return false;
  // Scrolled into view first, so the rectangle lies in the visible area and the click lands on the
  // row.
  SendMessageA(list, LVM_ENSUREVISIBLE, index, FALSE);
  RECT rect{};
  // LVM_GETITEMRECT reads which rectangle to return from `left` before filling it.
  rect.left = LVIR_BOUNDS;
  if (!SendMessageA(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect))) return false;
  // The click is 8 pixels in from the row's left edge at its vertical middle, converted to dialog
  // coordinates for the DialogUser.
  user_.Click(dialog, InDialog(dialog, list, POINT{rect.left + 8, (rect.top + rect.bottom) / 2}), click);
  return true;
}

bool MappingDialogDriver::SelectTab(const std::string& name) {
  HWND dialog = Find();
  HWND tabs = dialog ? GetDlgItem(dialog, kTabs) : nullptr;
  if (!tabs) return false;
  const int count = int(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  int index = -1;
  for (int i = 0; i < count && index < 0; ++i) {
    if (TabText(tabs, i) == name) index = i;
  }
  // A tab's text is matched first, and digits only count as an index if no tab has that text. With
  // three tabs, "2" selects index 2 and "3" fails.
  if (index < 0 && AllDigits(name) && std::atoi(name.c_str()) < count) index = std::atoi(name.c_str());
  RECT rect{};
  if (index < 0 || !SendMessageA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect))) return false;
  user_.Click(dialog, InDialog(dialog, tabs, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}), {});
  return true;
}

bool MappingDialogDriver::SelectRows(const std::vector<RowRef>& rows, bool add) {
  HWND dialog = Find();
  HWND list = dialog ? GetDlgItem(dialog, kList) : nullptr;
  if (!list) return false;
  std::vector<int> indices;
  for (const RowRef& row : rows) {
    // Every row is resolved before any click, so an unknown row fails without changing the
    // selection.
    indices.push_back(RowIndex(list, row));
    if (indices.back() < 0) return false;
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    UserClick click;
    // The first click replaces the selection unless `add` is set. Later clicks hold Ctrl, so they
    // add rows.
    click.control = add || i > 0;
    if (!ClickRow(indices[i], click)) return false;
  }
  return true;
}

bool MappingDialogDriver::ClickControl(int id) {
  HWND dialog = Find();
  HWND control = dialog ? GetDlgItem(dialog, id) : nullptr;
  RECT rect{};
  // GetWindowRect gives screen coordinates, so the centre is converted into the dialog's client
  // area.
  if (!control || !GetWindowRect(control, &rect)) return false;
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ScreenToClient(dialog, &centre);
  user_.Click(dialog, centre, {});
  return true;
}

bool MappingDialogDriver::ChooseMenu(UINT command) {
  HWND dialog = Find();
  return dialog && user_.ChooseMenuCommand(dialog, command);
}

bool MappingDialogDriver::DoubleClickRow(const RowRef& row) {
  HWND dialog = Find();
  HWND list = dialog ? GetDlgItem(dialog, kList) : nullptr;
  UserClick click;
  click.doubleClick = true;
  // An unknown row gives index -1, and ClickRow then returns false.
  return list && ClickRow(RowIndex(list, row), click);
}

bool MappingDialogDriver::RightClickRow(const RowRef& row, UINT choose) {
  HWND dialog = Find();
  HWND list = dialog ? GetDlgItem(dialog, kList) : nullptr;
  if (!list) return false;
  const int index = RowIndex(list, row);
  if (index < 0) return false;
  // The answer is queued before the click, because the right click is what opens the popup.
  user_.AnswerNextPopupMenu(choose);
  UserClick click;
  click.right = true;
  return ClickRow(index, click);
}

void MappingDialogDriver::PressKey(UINT virtualKey) { user_.PressKey(virtualKey); }

bool MappingDialogDriver::DropFiles(const std::vector<std::string>& paths) {
  HWND dialog = Find();
  return dialog && user_.DropFiles(dialog, paths);
}

bool MappingDialogDriver::CloseBox() {
  HWND dialog = Find();
  // The close request is posted, not sent, so the result only says it was queued. The dialog
  // handles it when messages are next pumped.
  return dialog && PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::vector<std::string> MappingDialogDriver::Describe() const {
  HWND dialog = Find();
  // A closed dialog is described by this single line.
  if (!dialog) return {"closed"};
  std::vector<std::string> lines;
  lines.push_back("caption " + WindowText(dialog));

  HWND tabs = GetDlgItem(dialog, kTabs);
  const int selectedTab = int(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
  std::string tabLine = "tabs";
  for (int i = 0, count = int(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)); i < count; ++i) {
    // The selected tab's text is shown in brackets, e.g. "tabs Main [Post] Extra".
    tabLine += i == selectedTab ? " [" + TabText(tabs, i) + "]" : " " + TabText(tabs, i);
  }
  lines.push_back(tabLine);
  lines.push_back("static " + WindowText(GetDlgItem(dialog, kTargetText)));

  // Rows are painted only while shown: each is scrolled into view and painted before its
  // colours are read, and the list is scrolled back where it was.
  HWND list = GetDlgItem(dialog, kList);
  const int top = int(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  for (int i = 0, count = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < count; ++i) {
    SendMessageA(list, LVM_ENSUREVISIBLE, i, FALSE);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    const bool selected = SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_SELECTED) != 0;
    // Each cell's painted colour is compared with the system grey. A grey object cell reports
    // "grey" even if the effect cell is grey too.
    const bool greyRow = user_.CellTextColor(list, i, 0) == grey;
    const bool greyEffect = user_.CellTextColor(list, i, 1) == grey;
    lines.push_back("row " + std::to_string(i) + (selected ? "* " : " ") + ItemText(list, i, 0) + " | " +
                    ItemText(list, i, 1) + " | " + (greyRow ? "grey" : greyEffect ? "grey effect" : "-"));
  }
  // Scrolling to the old top row puts the view back where it was before the rows were painted.
  SendMessageA(list, LVM_ENSUREVISIBLE, top, FALSE);

  std::string buttons = "buttons";
  for (int id : kButtons) {
    HWND button = GetDlgItem(dialog, id);
    buttons += " " + WindowText(button) + (IsWindowEnabled(button) ? "" : "(disabled)") + ",";
  }
  // kButtons is never empty, so there is always a trailing comma to drop.
  buttons.pop_back();
  lines.push_back(buttons);
  HMENU bar = GetMenu(dialog);
  // One line per top-level menu, each listing its items with their states.
  for (int i = 0, count = GetMenuItemCount(bar); i < count; ++i) lines.push_back(MenuLine(bar, i));
  return lines;
}

}  // namespace simhost
