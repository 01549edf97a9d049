// Where the list view's rows lie and how it paints them: the custom draw cycle (NM_CUSTOMDRAW
// with CDDS_PREPAINT, then per shown row CDDS_ITEMPREPAINT and, when asked, per column
// CDDS_ITEMPREPAINT | CDDS_SUBITEM, and the post-paint stages asked for). The colours the parent
// chose are kept per cell for the control surface. The notification structure is reused from
// column to column, so a colour set for one column stays for the next unless changed.
#include <algorithm>

#include "list_view.h"

namespace winsim::detail {

namespace {

// Computes row and cell geometry from the fixed row height, the header height and the column
// widths, and paints by driving the parent's notifications. Row i sits (i - top) row heights below
// the header. PaintListView stores a row's resolved cell colours only after all its columns are
// done. After each notification it checks that the window still holds this list and the row still
// exists, and stops otherwise.
COLORREF Resolve(COLORREF color, int systemColor) {
  return color == COLORREF(CLR_DEFAULT) ? GetSysColor(systemColor) : color;
}

// A list without columns still counts one column, so each row paints one cell.
int ColumnCount(const ListViewState& list) { return std::max<int>(1, int(list.columns.size())); }

// Sums the widths before column: widths [100, 50, 80] put column 2 at 150.
int ColumnLeft(const ListViewState& list, int column) {
  int left = 0;
  for (int i = 0; i < column && i < int(list.columns.size()); ++i) left += list.columns[i].width;
  return left;
}

int ColumnWidth(const ListViewState& list, int column) {
  return column < int(list.columns.size()) ? list.columns[column].width : 0;
}

LRESULT Notify(HWND window, NMLVCUSTOMDRAW& draw, DWORD stage) {
  draw.nmcd.dwDrawStage = stage;
  return NotifyParent(window, draw.nmcd.hdr, NM_CUSTOMDRAW);
}

}  // namespace

int HeaderHeight(HWND window) {
  return (GetWindowLongA(window, GWL_STYLE) & LVS_NOCOLUMNHEADER) ? 0 : kListHeaderHeight;
}

int RowsPerPage(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // With the header shown and a client height of 200, (200 - 24) / 17 = 10 full rows; the result
  // is never below 1.
  return std::max<int>(1, (client.bottom - HeaderHeight(window)) / kListItemHeight);
}

int TotalColumnWidth(const ListViewState& list) { return ColumnLeft(list, int(list.columns.size())); }

RECT ItemRect(HWND window, const ListViewState& list, int item, int subItem, int part) {
  RECT rect{};
  rect.top = HeaderHeight(window) + (item - list.top) * kListItemHeight;
  rect.bottom = rect.top + kListItemHeight;
  const bool fullRow = (list.extendedStyle & LVS_EX_FULLROWSELECT) != 0;
  // A subitem gets its own column's span whatever the part. Item 0 spans all columns for
  // LVIR_BOUNDS, or for LVIR_SELECTBOUNDS with full-row select, and otherwise only column 0.
  if (subItem > 0) {
    rect.left = ColumnLeft(list, subItem);
    rect.right = rect.left + ColumnWidth(list, subItem);
  } else if (part == LVIR_BOUNDS || (part == LVIR_SELECTBOUNDS && fullRow)) {
    rect.left = 0;
    rect.right = TotalColumnWidth(list);
  } else if (part == LVIR_ICON) {
    rect.left = rect.right = 0;  // no image list: the icon takes no room
  } else {
    rect.left = 0;
    rect.right = ColumnWidth(list, 0);
  }
  return rect;
}

int HitTest(HWND window, const ListViewState& list, POINT point, int* subItem, UINT* flags) {
  if (subItem) *subItem = 0;
  if (flags) *flags = LVHT_NOWHERE;
  RECT client{};
  GetClientRect(window, &client);
  if (point.y < HeaderHeight(window) || point.y >= client.bottom || point.x < 0 || point.x >= client.right) return -1;
  // With the header shown, y = 60 and top 5 give 5 + (60 - 24) / 17 = 7.
  const int item = list.top + (point.y - HeaderHeight(window)) / kListItemHeight;
  if (item >= int(list.items.size())) return -1;
  int column = -1;
  for (int c = 0; c < int(list.columns.size()); ++c) {
    if (point.x >= ColumnLeft(list, c) && point.x < ColumnLeft(list, c) + ColumnWidth(list, c)) column = c;
  }
  // Points right of every column, or any point in a list without columns, hit nothing.
  if (column < 0) return -1;
  if (subItem) *subItem = column;
  // Without full-row selection only the first column's label is the item.
  if (column > 0 && !(list.extendedStyle & LVS_EX_FULLROWSELECT)) return -1;
  if (flags) *flags = LVHT_ONITEMLABEL;
  return item;
}

void EnsureVisible(HWND window, ListViewState& list, int item) {
  const int perPage = RowsPerPage(window);
  // Scrolls only as far as needed: with 10 rows per page and top 0, item 12 makes top 3; an item
  // already inside the page changes nothing.
  if (item < list.top) {
    list.top = item;
  } else if (item >= list.top + perPage) {
    list.top = item - perPage + 1;
  } else {
    return;
  }
  if (Window* w = FindWindowObject(window)) w->needsPaint = true;
}

void PaintListView(HWND window, ListViewState& list) {
  HDC dc = GetDC(window);
  RECT client{};
  GetClientRect(window, &client);
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = client;
  draw.clrText = list.textColor;
  draw.clrTextBk = list.textBackground;
  const LRESULT whole = Notify(window, draw, CDDS_PREPAINT);
  // CDRF_SKIPDEFAULT at the prepaint stage ends painting before any row is notified.
  if (whole & CDRF_SKIPDEFAULT) {
    ReleaseDC(window, dc);
    return;
  }
  // Every row with a part in the client area, the last one maybe cut.
  const int shown = (client.bottom - HeaderHeight(window) + kListItemHeight - 1) / kListItemHeight;
  const int last = std::min<int>(int(list.items.size()), list.top + std::max(0, shown));
  for (int i = list.top; i < last && ListViewOf(window) == &list && i < int(list.items.size()); ++i) {
    // Reset for each row so nothing the parent set for one row carries over to the next.
    draw = NMLVCUSTOMDRAW{};
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = ItemRect(window, list, i, 0, LVIR_BOUNDS);
    draw.nmcd.dwItemSpec = DWORD_PTR(i);
    draw.nmcd.uItemState = ((list.items[i].state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                           ((list.items[i].state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
    draw.nmcd.lItemlParam = list.items[i].data;
    draw.clrText = list.textColor;
    draw.clrTextBk = list.textBackground;
    LRESULT item = CDRF_DODEFAULT;
    // Row notifications go out only when the prepaint answer asked for them; otherwise the row
    // keeps the default colours.
    if (whole & CDRF_NOTIFYITEMDRAW) item = Notify(window, draw, CDDS_ITEMPREPAINT);
    if (ListViewOf(window) != &list || i >= int(list.items.size())) break;
    std::vector<CellColors> colors;
    for (int column = 0; column < ColumnCount(list); ++column) {
      LRESULT cell = CDRF_DODEFAULT;
      if (item & CDRF_NOTIFYSUBITEMDRAW) {
        draw.iSubItem = column;
        draw.nmcd.rc = ItemRect(window, list, i, column, LVIR_BOUNDS);
        cell = Notify(window, draw, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        // Breaking here leaves the row's colours unstored, and the check after the loop then ends
        // painting.
        if (ListViewOf(window) != &list || i >= int(list.items.size())) break;
      }
      // CLR_DEFAULT resolves to the system window-text and window colours.
      colors.push_back(CellColors{true, Resolve(draw.clrText, COLOR_WINDOWTEXT), Resolve(draw.clrTextBk, COLOR_WINDOW)});
      if (cell & CDRF_NOTIFYPOSTPAINT) Notify(window, draw, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
    }
    if (ListViewOf(window) != &list || i >= int(list.items.size())) break;
    list.items[i].colors = std::move(colors);
    if (item & CDRF_NOTIFYPOSTPAINT) Notify(window, draw, CDDS_ITEMPOSTPAINT);
  }
  if (ListViewOf(window) == &list && (whole & CDRF_NOTIFYPOSTPAINT)) {
    draw = NMLVCUSTOMDRAW{};
    draw.nmcd.hdc = dc;
    draw.nmcd.rc = client;
    Notify(window, draw, CDDS_POSTPAINT);
  }
  ReleaseDC(window, dc);
}

}  // namespace winsim::detail
