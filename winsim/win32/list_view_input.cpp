// The list view under the mouse and the keyboard. A click selects the row alone, Ctrl+click
// toggles it, Shift+click selects from the selection mark; a click on no row clears the
// selection. The arrows move the focus the same ways. NM_CLICK and NM_RCLICK go out when the
// button comes up, NM_DBLCLK on the double click.
#include <algorithm>

#include "list_view.h"

namespace winsim::detail {

namespace {

bool MultipleSelection(HWND window) { return !(GetWindowLongA(window, GWL_STYLE) & LVS_SINGLESEL); }

void DeselectAll(HWND window, ListViewState& list) {
  for (int i = 0; i < int(list.items.size()); ++i) {
    if (list.items[i].state & LVIS_SELECTED) SetItemState(window, list, i, 0, LVIS_SELECTED);
  }
}

// Selects, extends or toggles as the keys held say, then focuses `item`.
void SelectWithKeys(HWND window, ListViewState& list, int item, bool control, bool shift) {
  const bool multiple = MultipleSelection(window);
  if (shift && multiple && list.mark >= 0) {
    SelectRange(window, list, list.mark, item);
  } else if (control && multiple) {
    const bool selected = (list.items[item].state & LVIS_SELECTED) != 0;
    SetItemState(window, list, item, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    list.mark = item;
  } else {
    SelectRange(window, list, item, item);
    list.mark = item;
  }
  if (ListViewOf(window) != &list || item >= int(list.items.size())) return;
  SetItemState(window, list, item, LVIS_FOCUSED, LVIS_FOCUSED);
  EnsureVisible(window, list, item);
}

}  // namespace

void ListViewButtonDown(HWND window, ListViewState& list, UINT message, WPARAM keys, POINT point) {
  SetFocus(window);
  if (ListViewOf(window) != &list) return;
  const bool control = (keys & MK_CONTROL) != 0;
  const bool shift = (keys & MK_SHIFT) != 0;
  const int item = HitTest(window, list, point, nullptr, nullptr);
  if (message == WM_RBUTTONDOWN) {
    // The right button focuses the row and selects it alone unless it is selected already.
    if (item >= 0) {
      if (!control && !shift && !(list.items[item].state & LVIS_SELECTED)) SelectRange(window, list, item, item);
      if (ListViewOf(window) == &list && item < int(list.items.size()))
        SetItemState(window, list, item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (!control && !shift) {
      DeselectAll(window, list);
    }
    if (ListViewOf(window) == &list) list.rightClickItem = item;
    return;
  }
  if (item >= 0) {
    SelectWithKeys(window, list, item, control, shift);
  } else if (!control && !shift) {
    DeselectAll(window, list);
  }
  if (ListViewOf(window) != &list) return;
  if (message == WM_LBUTTONDBLCLK) {
    list.leftClickItem = -2;  // the release of a double click is no click
    SendItemActivate(window, NM_DBLCLK, item, point);
  } else {
    list.leftClickItem = item;
  }
}

void ListViewButtonUp(HWND window, ListViewState& list, UINT message, POINT point) {
  int& pressed = message == WM_RBUTTONUP ? list.rightClickItem : list.leftClickItem;
  if (pressed == -2) return;
  const int item = pressed;
  pressed = -2;
  SendItemActivate(window, message == WM_RBUTTONUP ? NM_RCLICK : NM_CLICK, item, point);
}

void ListViewKeyDown(HWND window, ListViewState& list, UINT key) {
  NMLVKEYDOWN down{};
  down.wVKey = static_cast<WORD>(key);
  NotifyParent(window, down.hdr, LVN_KEYDOWN);
  if (ListViewOf(window) != &list || list.items.empty()) return;
  const int count = int(list.items.size());
  const int from = list.focused;
  int to = from;
  switch (key) {
    case VK_UP: to = from < 0 ? 0 : std::max(0, from - 1); break;
    case VK_DOWN: to = from < 0 ? 0 : std::min(count - 1, from + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = std::max(0, (from < 0 ? 0 : from) - RowsPerPage(window) + 1); break;
    case VK_NEXT: to = std::min(count - 1, (from < 0 ? 0 : from) + RowsPerPage(window) - 1); break;
    case VK_SPACE:
      // Ctrl+Space toggles the focused row; Space alone selects it.
      if (from >= 0) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool selected = (list.items[from].state & LVIS_SELECTED) != 0;
        SetItemState(window, list, from, control && selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        list.mark = from;
      }
      return;
    default:
      return;
  }
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (control && !shift) {
    // Ctrl moves the focus alone.
    SetItemState(window, list, to, LVIS_FOCUSED, LVIS_FOCUSED);
    EnsureVisible(window, list, to);
    return;
  }
  SelectWithKeys(window, list, to, false, shift);
}

}  // namespace winsim::detail
