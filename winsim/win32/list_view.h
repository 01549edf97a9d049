// The list view control (SysListView32) inside winsim: its state and the pieces its files share.
// Report view only: rows of a fixed height under a header, columns of given widths.
#pragma once

#include <string>
#include <vector>

#include "desktop.h"
#include "winsim/commctrl.h"

namespace winsim::detail {

// Row and header heights of the default font at 96 dpi.
constexpr int kListItemHeight = 17;
constexpr int kListHeaderHeight = 24;

struct ListItem {
  std::vector<std::string> texts;  // one per column; missing ones are empty
  UINT state = 0;
  LPARAM data = 0;
  std::vector<CellColors> colors;  // what custom draw chose at the last paint, per column
};

struct ListColumn {
  std::string text;
  int width = 0;
  int format = LVCFMT_LEFT;
};

struct ListViewState : ControlState {
  std::vector<ListItem> items;
  std::vector<ListColumn> columns;
  DWORD extendedStyle = 0;
  int focused = -1;    // the item with LVIS_FOCUSED, kept in step with the states
  int mark = -1;       // the selection mark: where Shift ranges start
  int top = 0;         // first row shown
  COLORREF textColor = CLR_DEFAULT;
  COLORREF textBackground = CLR_DEFAULT;
  int leftClickItem = -2;   // the item pressed, until the button comes up (-2: no press)
  int rightClickItem = -2;
};

ListViewState* ListViewOf(HWND window);

// ---- notifications (list_view.cpp) ----
LRESULT NotifyParent(HWND control, NMHDR& header, UINT code);
// Changes the state bits `mask` of one item with LVN_ITEMCHANGING (which may refuse) and
// LVN_ITEMCHANGED; false when refused or out of range. Keeps one focused item.
bool SetItemState(HWND window, ListViewState& list, int item, UINT state, UINT mask);
// Selects exactly the items [first, last] (either order), notifying every item that changes.
void SelectRange(HWND window, ListViewState& list, int first, int last);
void SendItemActivate(HWND window, UINT code, int item, POINT at);

// ---- geometry and painting (list_view_paint.cpp) ----
int HeaderHeight(HWND window);
int RowsPerPage(HWND window);
int TotalColumnWidth(const ListViewState& list);
// The item's rectangle of the given LVIR_* part, in client coordinates (rows above the first
// shown lie above the list).
RECT ItemRect(HWND window, const ListViewState& list, int item, int subItem, int part);
// The item and column under a client point: -1 when on no item.
int HitTest(HWND window, const ListViewState& list, POINT point, int* subItem, UINT* flags);
void EnsureVisible(HWND window, ListViewState& list, int item);
void PaintListView(HWND window, ListViewState& list);

// ---- mouse and keyboard (list_view_input.cpp) ----
void ListViewButtonDown(HWND window, ListViewState& list, UINT message, WPARAM keys, POINT point);
void ListViewButtonUp(HWND window, ListViewState& list, UINT message, POINT point);
void ListViewKeyDown(HWND window, ListViewState& list, UINT key);

}  // namespace winsim::detail
