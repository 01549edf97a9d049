// The list view's messages: columns, items with their texts, data and states, the extended
// style, and the notifications a state change sends. Deleting items tells the parent with
// LVN_DELETEITEM and LVN_DELETEALLITEMS only: no LVN_ITEMCHANGED, as on Windows.
#include <algorithm>
#include <cstring>

#include "list_view.h"

namespace winsim::detail {

namespace {

// LPSTR_TEXTCALLBACKA: the parent would give the text on request; winsim stores none.
const LPSTR kTextCallback = reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1));

// Implements the list view's window procedure and the item, column and state operations it
// dispatches to, all working on the ListViewState created at WM_NCCREATE. Rows keep their texts,
// data and states in ListItem entries whose indices shift as rows come and go, and the focus and
// selection mark shift with them. Single-item state changes go through SetItemState, which asks
// the parent with LVN_ITEMCHANGING and reports with LVN_ITEMCHANGED. The parent's WM_NOTIFY
// handler can destroy the window or change the list, so much of the code after a notification
// checks again that the window still holds this state and the index is in range.
bool InRange(const ListViewState& list, int item) { return item >= 0 && item < int(list.items.size()); }

// Grows the row's texts on demand so any subitem can be written; writing subitem 3 of a row with
// one text makes four texts, the new ones empty.
std::string& TextOf(ListItem& item, int subItem) {
  if (int(item.texts.size()) <= subItem) item.texts.resize(subItem + 1);
  return item.texts[subItem];
}

int CopyText(const std::string& text, LPSTR buffer, int size) {
  // A null or callback buffer, or a size of 0 or less, receives nothing and the count is 0.
  if (!buffer || buffer == kTextCallback || size <= 0) return 0;
  // One place is kept for the terminator: "hello" into size 4 gives "hel" and returns 3.
  const int n = std::min<int>(int(text.size()), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// Keeps focus and mark pointing at the same items when rows come or go at `at`.
void ShiftIndices(ListViewState& list, int at, int by) {
  // Inserting (by 1) moves an index at or after at down one row. Deleting (by -1) clears an index
  // equal to at and moves later ones up: focus 5 with a delete at 2 becomes 4, and with a delete
  // at 5 becomes -1.
  for (int* index : {&list.focused, &list.mark}) {
    if (*index < 0) continue;
    if (by < 0 && *index == at) {
      *index = -1;
    } else if (*index >= at) {
      *index += by;
    }
  }
}

void Invalidate(HWND window) {
  if (Window* w = FindWindowObject(window)) w->needsPaint = true;
}

NMLISTVIEW ListNotification(const ListViewState& list, int item) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  if (InRange(list, item)) nm.lParam = list.items[item].data;
  return nm;
}

LRESULT InsertItem(HWND window, ListViewState& list, const LVITEMA* item) {
  // Only main items are inserted; a subitem or a negative position fails with -1.
  if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
  // A position past the end appends: with 3 rows, iItem 10 gives index 3, which is also the return
  // value.
  const int index = std::min<int>(item->iItem, int(list.items.size()));
  ListItem row;
  // Each new row has one text per column, and at least one, so texts[0] exists even when there are
  // no columns.
  row.texts.resize(std::max<size_t>(1, list.columns.size()));
  if ((item->mask & LVIF_TEXT) && item->pszText && item->pszText != kTextCallback) row.texts[0] = item->pszText;
  if (item->mask & LVIF_PARAM) row.data = item->lParam;
  list.items.insert(list.items.begin() + index, std::move(row));
  ShiftIndices(list, index, 1);
  NMLISTVIEW nm = ListNotification(list, index);
  NotifyParent(window, nm.hdr, LVN_INSERTITEM);
  // The state is applied only after LVN_INSERTITEM, through SetItemState, so its own change
  // notifications follow the insertion.
  if ((item->mask & LVIF_STATE) && item->stateMask) SetItemState(window, list, index, item->state, item->stateMask);
  Invalidate(window);
  return index;
}

BOOL DeleteItem(HWND window, ListViewState& list, int item) {
  if (!InRange(list, item)) return FALSE;
  NMLISTVIEW nm = ListNotification(list, item);
  NotifyParent(window, nm.hdr, LVN_DELETEITEM);
  // The parent's LVN_DELETEITEM handler may destroy the window or remove rows, so checking again
  // keeps the erase from using a stale index.
  if (!ListViewOf(window) || !InRange(list, item)) return FALSE;
  list.items.erase(list.items.begin() + item);
  ShiftIndices(list, item, -1);
  // Keeps the first shown row inside the list; an emptied list gives max(0, -1) = 0.
  list.top = std::max(0, std::min(list.top, int(list.items.size()) - 1));
  Invalidate(window);
  return TRUE;
}

BOOL DeleteAllItems(HWND window, ListViewState& list) {
  NMLISTVIEW all = ListNotification(list, -1);
  // A parent answering TRUE does not want LVN_DELETEITEM for every row.
  const bool quiet = NotifyParent(window, all.hdr, LVN_DELETEALLITEMS) != 0;
  // Stops if the parent destroyed the window while handling LVN_DELETEALLITEMS.
  if (!ListViewOf(window)) return FALSE;
  if (!quiet) {
    // The size is read on each pass, so rows the parent removes during LVN_DELETEITEM just end the
    // loop sooner.
    for (int i = 0; i < int(list.items.size()); ++i) {
      NMLISTVIEW nm = ListNotification(list, i);
      NotifyParent(window, nm.hdr, LVN_DELETEITEM);
    }
  }
  list.items.clear();
  list.focused = list.mark = -1;
  list.top = 0;
  Invalidate(window);
  return TRUE;
}

// LVM_SETITEMA: the main item's text, data or state, or a subitem's text.
BOOL SetItem(HWND window, ListViewState& list, const LVITEMA* item) {
  if (!item || !InRange(list, item->iItem) || item->iSubItem < 0) return FALSE;
  // Subitems take text only: a subitem with LVIF_PARAM or LVIF_STATE in its mask fails before
  // anything changes.
  if (item->iSubItem > 0 && (item->mask & ~LVIF_TEXT & (LVIF_PARAM | LVIF_STATE))) return FALSE;
  ListItem& row = list.items[item->iItem];
  if (item->mask & LVIF_TEXT) {
    const std::string text = item->pszText && item->pszText != kTextCallback ? item->pszText : "";
    std::string& current = TextOf(row, item->iSubItem);
    // Setting the same text again repaints nothing and notifies no one.
    if (current != text) {
      current = text;
      Invalidate(window);
      if (item->iSubItem == 0) {
        // A new main text is a change of the item, which the parent hears of.
        NMLISTVIEW changing = ListNotification(list, item->iItem);
        changing.uChanged = LVIF_TEXT;
        NMLISTVIEW changed = changing;
        NotifyParent(window, changing.hdr, LVN_ITEMCHANGING);
        NotifyParent(window, changed.hdr, LVN_ITEMCHANGED);
      }
    }
  }
  if (item->iSubItem == 0 && (item->mask & LVIF_PARAM)) list.items[item->iItem].data = item->lParam;
  // Text and data are stored before the state, so a refused state change returns FALSE with them
  // already changed.
  if (item->iSubItem == 0 && (item->mask & LVIF_STATE)) return SetItemState(window, list, item->iItem, item->state, item->stateMask);
  return TRUE;
}

BOOL GetItem(const ListViewState& list, LVITEMA* item) {
  if (!item || !InRange(list, item->iItem) || item->iSubItem < 0) return FALSE;
  const ListItem& row = list.items[item->iItem];
  if (item->mask & LVIF_TEXT) {
    const std::string text = item->iSubItem < int(row.texts.size()) ? row.texts[item->iSubItem] : "";
    CopyText(text, item->pszText, item->cchTextMax);
  }
  if (item->mask & LVIF_PARAM) item->lParam = row.data;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  return TRUE;
}

// The state change of every item at once: each item quietly, then one notification for item -1.
BOOL SetAllStates(HWND window, ListViewState& list, UINT state, UINT mask) {
  mask &= ~LVIS_FOCUSED;  // one item has the focus; "all" cannot
  for (ListItem& item : list.items) item.state = (item.state & ~mask) | (state & mask);
  NMLISTVIEW nm = ListNotification(list, -1);
  // Only the new bits within the mask are reported; uOldState stays 0 because the items may have
  // differed.
  nm.uNewState = state & mask;
  nm.uChanged = LVIF_STATE;
  NotifyParent(window, nm.hdr, LVN_ITEMCHANGED);
  Invalidate(window);
  return TRUE;
}

LRESULT NextItem(const ListViewState& list, int start, UINT flags) {
  const int count = int(list.items.size());
  // Without LVNI_SELECTED or LVNI_FOCUSED, stateWanted is 0 and every item matches, so the next
  // item in that direction is returned.
  const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  const UINT stateWanted = ((wanted & LVNI_SELECTED) ? LVIS_SELECTED : 0) | ((wanted & LVNI_FOCUSED) ? LVIS_FOCUSED : 0);
  const int step = (flags & LVNI_ABOVE) ? -1 : 1;
  // A negative start searches from the first item, or from the last with LVNI_ABOVE; otherwise the
  // search begins one past start. With states [selected, none, selected], start 0 and
  // LVNI_SELECTED give 2, and start 2 gives -1.
  for (int i = start < 0 ? (step > 0 ? 0 : count - 1) : start + step; i >= 0 && i < count; i += step) {
    if ((list.items[i].state & stateWanted) == stateWanted) return i;
  }
  return -1;
}

LRESULT InsertColumn(HWND window, ListViewState& list, int index, const LVCOLUMNA* column) {
  if (!column || index < 0) return -1;
  // An index past the end appends the column, and the index actually used is returned.
  index = std::min<int>(index, int(list.columns.size()));
  ListColumn added;
  if ((column->mask & LVCF_TEXT) && column->pszText) added.text = column->pszText;
  if (column->mask & LVCF_WIDTH) added.width = column->cx;
  if (column->mask & LVCF_FMT) added.format = column->fmt;
  list.columns.insert(list.columns.begin() + index, added);
  for (ListItem& item : list.items) {
    // Rows whose texts end before the index stay short, since missing texts read as empty;
    // inserting at 0 moves each row's main text to subitem 1.
    if (index < int(item.texts.size())) item.texts.insert(item.texts.begin() + index, std::string());
  }
  Invalidate(window);
  return index;
}

BOOL GetColumn(const ListViewState& list, int index, LVCOLUMNA* column) {
  if (!column || index < 0 || index >= int(list.columns.size())) return FALSE;
  const ListColumn& c = list.columns[index];
  if (column->mask & LVCF_TEXT) CopyText(c.text, column->pszText, column->cchTextMax);
  if (column->mask & LVCF_WIDTH) column->cx = c.width;
  if (column->mask & LVCF_FMT) column->fmt = c.format;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = index;
  return TRUE;
}

BOOL SetColumn(HWND window, ListViewState& list, int index, const LVCOLUMNA* column) {
  if (!column || index < 0 || index >= int(list.columns.size())) return FALSE;
  ListColumn& c = list.columns[index];
  if ((column->mask & LVCF_TEXT) && column->pszText) c.text = column->pszText;
  if (column->mask & LVCF_WIDTH) c.width = column->cx;
  if (column->mask & LVCF_FMT) c.format = column->fmt;
  Invalidate(window);
  return TRUE;
}

}  // namespace

ListViewState* ListViewOf(HWND window) {
  Window* w = FindWindowObject(window);
  // Null when FindWindowObject finds no window or the window's control is not a ListViewState.
  return w ? dynamic_cast<ListViewState*>(w->control.get()) : nullptr;
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
  Window* w = FindWindowObject(control);
  // Only a child window with a parent is notified; otherwise the answer is 0, which SetItemState
  // takes as consent.
  if (!w || !(w->style & WS_CHILD) || !w->parent) return 0;
  header.hwndFrom = control;
  header.idFrom = w->id;
  header.code = code;
  // The control ID goes in wParam and the filled header, by address, in lParam; the parent's
  // answer is returned.
  return SendMessageA(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&header));
}

bool SetItemState(HWND window, ListViewState& list, int item, UINT state, UINT mask) {
  if (!InRange(list, item)) return false;
  const UINT old = list.items[item].state;
  const UINT updated = (old & ~mask) | (state & mask);
  // A change that alters no bit sends nothing and counts as done.
  if (updated == old) return true;
  NMLISTVIEW changing = ListNotification(list, item);
  changing.uNewState = updated;
  changing.uOldState = old;
  changing.uChanged = LVIF_STATE;
  // A nonzero answer to LVN_ITEMCHANGING refuses the change and leaves the state as it was.
  if (NotifyParent(window, changing.hdr, LVN_ITEMCHANGING)) return false;
  if (!ListViewOf(window) || !InRange(list, item)) return false;
  // One item has the focus: it leaves the item that had it first.
  if ((updated & LVIS_FOCUSED) && list.focused >= 0 && list.focused != item) {
    // This recursive call sends the previously focused item its own changing and changed
    // notifications.
    SetItemState(window, list, list.focused, 0, LVIS_FOCUSED);
  }
  Window* w = FindWindowObject(window);
  // With LVS_SINGLESEL, newly selecting this item first deselects every other selected item, each
  // through the same notifications.
  if (w && (w->style & LVS_SINGLESEL) && (updated & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
    for (int i = 0; i < int(list.items.size()); ++i) {
      if (i != item && (list.items[i].state & LVIS_SELECTED)) SetItemState(window, list, i, 0, LVIS_SELECTED);
    }
  }
  if (!InRange(list, item)) return false;
  // Reapplies the mask to the state as it is now rather than writing updated, so bits outside the
  // mask that changed during the notifications are kept.
  list.items[item].state = (list.items[item].state & ~mask) | (state & mask);
  // Keeps focused in step: it follows the item that gains LVIS_FOCUSED and drops to -1 when its
  // item loses it.
  if (list.items[item].state & LVIS_FOCUSED) {
    list.focused = item;
  } else if (list.focused == item) {
    list.focused = -1;
  }
  Invalidate(window);
  NMLISTVIEW changed = ListNotification(list, item);
  changed.uNewState = list.items[item].state;
  changed.uOldState = old;
  changed.uChanged = LVIF_STATE;
  NotifyParent(window, changed.hdr, LVN_ITEMCHANGED);
  return true;
}

void SelectRange(HWND window, ListViewState& list, int first, int last) {
  // Either order works: (5, 2) selects rows 2 through 5.
  if (first > last) std::swap(first, last);
  for (int i = 0; i < int(list.items.size()); ++i) {
    const bool inside = i >= first && i <= last;
    // Only rows whose selection differs are touched, so rows that are already right send no
    // notifications.
    if (bool(list.items[i].state & LVIS_SELECTED) != inside) {
      SetItemState(window, list, i, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  }
}

void SendItemActivate(HWND window, UINT code, int item, POINT at) {
  ListViewState* list = ListViewOf(window);
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.ptAction = at;
  if (list && InRange(*list, item)) nm.lParam = list->items[item].data;
  // uKeyFlags records whether Ctrl and Shift are held when the notification is built.
  nm.uKeyFlags = (GetKeyState(VK_CONTROL) < 0 ? 0x0001 : 0) | (GetKeyState(VK_SHIFT) < 0 ? 0x0002 : 0);
  NotifyParent(window, nm.hdr, code);
}

LRESULT CALLBACK ListViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowObject(window);
  if (!w) return 0;
  // The state is created at WM_NCCREATE; messages before it, or on a window without it, go to
  // DefWindowProcA.
  if (message == WM_NCCREATE) w->control = std::make_unique<ListViewState>();
  ListViewState* list = ListViewOf(window);
  if (!list) return DefWindowProcA(window, message, wParam, lParam);
  // Coordinates are the signed 16-bit halves of lParam, so points left of or above the client area
  // come out negative.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};

  switch (message) {
    case LVM_GETITEMCOUNT: return LRESULT(list->items.size());
    case LVM_INSERTITEMA: return InsertItem(window, *list, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(window, *list, int(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems(window, *list);
    case LVM_SETITEMA: return SetItem(window, *list, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA: return GetItem(*list, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item) return FALSE;
      // A copy, so the caller's structure keeps its own mask and item; the item index comes from
      // wParam.
      LVITEMA text = *item;
      text.iItem = int(wParam);
      text.mask = LVIF_TEXT;
      return SetItem(window, *list, &text);
    }
    case LVM_GETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item || !InRange(*list, int(wParam)) || item->iSubItem < 0) return 0;
      const ListItem& row = list->items[int(wParam)];
      return CopyText(item->iSubItem < int(row.texts.size()) ? row.texts[item->iSubItem] : "", item->pszText,
                      item->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEMA*>(lParam);
      if (!item) return FALSE;
      // A wParam of -1 applies the state to every item at once.
      if (int(wParam) == -1) return SetAllStates(window, *list, item->state, item->stateMask);
      return SetItemState(window, *list, int(wParam), item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      return InRange(*list, int(wParam)) ? LRESULT(list->items[int(wParam)].state & UINT(lParam)) : 0;
    case LVM_GETNEXTITEM: return NextItem(*list, int(wParam), UINT(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(list->items.begin(), list->items.end(),
                           [](const ListItem& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return list->mark;
    case LVM_SETSELECTIONMARK: {
      const int previous = list->mark;
      // Accepts -1 through count - 1 and ignores anything else; the previous mark is returned
      // either way.
      list->mark = int(lParam) >= -1 && int(lParam) < int(list->items.size()) ? int(lParam) : list->mark;
      return previous;
    }
    case LVM_INSERTCOLUMNA: return InsertColumn(window, *list, int(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_GETCOLUMNA: return GetColumn(*list, int(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA: return SetColumn(window, *list, int(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: {
      const int index = int(wParam);
      if (index < 0 || index >= int(list->columns.size())) return FALSE;
      list->columns.erase(list->columns.begin() + index);
      for (ListItem& item : list->items) {
        if (index < int(item.texts.size())) item.texts.erase(item.texts.begin() + index);
      }
      Invalidate(window);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      const int index = int(wParam);
      return index >= 0 && index < int(list->columns.size()) ? list->columns[index].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      const int index = int(wParam);
      if (index < 0 || index >= int(list->columns.size())) return FALSE;
      // The width is the signed low word of lParam.
      list->columns[index].width = int(static_cast<short>(LOWORD(lParam)));
      Invalidate(window);
      return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD previous = list->extendedStyle;
      // A zero wParam means all bits: previous 0x5 with wParam 0x4 and lParam 0 gives 0x1, and
      // wParam 0 with lParam 0x2 gives 0x2.
      const DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
      list->extendedStyle = (previous & ~mask) | (DWORD(lParam) & mask);
      Invalidate(window);
      return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return list->extendedStyle;
    case LVM_SETTEXTCOLOR: list->textColor = COLORREF(lParam); return TRUE;
    case LVM_GETTEXTCOLOR: return list->textColor;
    case LVM_SETTEXTBKCOLOR: list->textBackground = COLORREF(lParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return list->textBackground;
    case LVM_GETTOPINDEX: return list->top;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(window);
    case LVM_ENSUREVISIBLE:
      if (!InRange(*list, int(wParam))) return FALSE;
      EnsureVisible(window, *list, int(wParam));
      return TRUE;
    case LVM_REDRAWITEMS: Invalidate(window); return TRUE;
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !InRange(*list, int(wParam))) return FALSE;
      *rect = ItemRect(window, *list, int(wParam), 0, rect->left);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // On input, rect->top names the subitem, which must be below the column count, counting at
      // least one column.
      if (!rect || !InRange(*list, int(wParam)) || rect->top < 0 || rect->top >= int(std::max<size_t>(1, list->columns.size())))
        return FALSE;
      *rect = ItemRect(window, *list, int(wParam), rect->top, rect->left);
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      info->iItem = HitTest(window, *list, info->pt, &info->iSubItem, &info->flags);
      if (message == LVM_HITTEST) info->iSubItem = 0;
      return info->iItem;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR header{};
      NotifyParent(window, header, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      Invalidate(window);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      ListViewButtonDown(window, *list, message, wParam, point);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      ListViewButtonUp(window, *list, message, point);
      return 0;
    case WM_KEYDOWN:
      ListViewKeyDown(window, *list, UINT(wParam));
      return 0;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      PaintListView(window, *list);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace winsim::detail

namespace winsim {

CellColors ListViewCellColors(HWND listView, int item, int subItem) {
  detail::ListViewState* list = detail::ListViewOf(listView);
  // Returns empty colours for an unknown window, a bad index, or a cell not yet painted.
  if (!list || item < 0 || item >= int(list->items.size()) || subItem < 0) return {};
  const auto& colors = list->items[item].colors;
  return subItem < int(colors.size()) ? colors[subItem] : CellColors{};
}

}  // namespace winsim
