// The tab control (SysTabControl32): a row of tabs with texts and item data and one selected
// tab. A click on a tab or an arrow key asks the parent with TCN_SELCHANGING (TRUE keeps the
// old tab) and tells it with TCN_SELCHANGE; TCM_SETCURSEL changes the tab without either.
// Off its tabs the control is transparent to the mouse, so the windows it frames get clicks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "desktop.h"
#include "winsim/commctrl.h"

namespace winsim::detail {

namespace {

// The tab row's height and the margin are shared by TabRect, TabAt and TCM_ADJUSTRECT, so the
// drawn tabs, hit tests and the display area all agree on one layout.
constexpr int kTabHeight = 20;
constexpr int kTabMinimumWidth = 54;
constexpr int kMargin = 2;

// state holds only the bits set through TCIF_STATE; TCIS_BUTTONPRESSED for the selected tab is
// added when TCM_GETITEMA reads it, never stored.
struct Tab {
  std::string text;
  LPARAM data = 0;
  DWORD state = 0;
};

// selected and focused are indices into tabs, -1 for none; insertions and deletions shift them so
// they keep naming the same tab.
struct TabState : ControlState {
  std::vector<Tab> tabs;
  int selected = -1;
  int focused = -1;
};

// Returns null when the handle has no window or its control state is not a TabState; callers fetch
// it again after sending WM_NOTIFY, since the parent's handler runs in between.
TabState* TabsOf(HWND window) {
  Window* w = FindWindowObject(window);
  return w ? dynamic_cast<TabState*>(w->control.get()) : nullptr;
}

bool InRange(const TabState& tabs, int index) { return index >= 0 && index < int(tabs.tabs.size()); }

// About six pixels a byte of the default font, with padding on both sides.
int TabWidth(const Tab& tab) { return std::max(kTabMinimumWidth, 12 + 6 * int(tab.text.size())); }

// Tabs sit side by side from the left margin with no gap, each as wide as TabWidth. For texts
// "File" (54, the minimum) and "Settings page" (12 + 6 * 13 = 90), tab 1 is {56, 2, 146, 22}.
RECT TabRect(const TabState& tabs, int index) {
  int left = kMargin;
  for (int i = 0; i < index; ++i) left += TabWidth(tabs.tabs[i]);
  return RECT{left, kMargin, left + TabWidth(tabs.tabs[index]), kMargin + kTabHeight};
}

// Rectangles are half-open, so a point on a tab's right edge belongs to the next tab; -1 below the
// row or past the last tab.
int TabAt(const TabState& tabs, POINT point) {
  for (int i = 0; i < int(tabs.tabs.size()); ++i) {
    const RECT r = TabRect(tabs, i);
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return i;
  }
  return -1;
}

// Sends the control's handle, id and code to the parent, with the id also as wParam, and returns
// the parent's answer. A control without WS_CHILD or a parent gets 0, so nothing can refuse its
// change.
LRESULT Notify(HWND window, NMHDR& header, UINT code) {
  Window* w = FindWindowObject(window);
  if (!w || !(w->style & WS_CHILD) || !w->parent) return 0;
  header = NMHDR{window, w->id, code};
  return SendMessageA(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&header));
}

// For codes that carry only the header.
LRESULT Notify(HWND window, UINT code) {
  NMHDR header{};
  return Notify(window, header, code);
}

// What a user's click or arrow does: the parent may keep the old tab.
void ChooseTab(HWND window, int index) {
  // An index of -1 (a click off the tabs) or the selected tab's own index sends no notification at
  // all.
  TabState* tabs = TabsOf(window);
  if (!tabs || !InRange(*tabs, index) || index == tabs->selected) return;
  // Any nonzero answer to TCN_SELCHANGING keeps the old tab and skips TCN_SELCHANGE.
  if (Notify(window, TCN_SELCHANGING)) return;
  // The parent may have changed the tabs while handling TCN_SELCHANGING, so the state and the
  // index are checked again.
  if (!(tabs = TabsOf(window)) || !InRange(*tabs, index)) return;
  tabs->selected = tabs->focused = index;
  if (Window* w = FindWindowObject(window)) w->needsPaint = true;
  Notify(window, TCN_SELCHANGE);
}

// Copies at most size - 1 bytes and always terminates: "Options" into a buffer of 4 gives "Opt".
void CopyText(const std::string& text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  const int n = std::min<int>(int(text.size()), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Only the fields named by mask change; a null pszText leaves the text. State bits change only
// under dwStateMask: state 3, mask 1, dwState 0 gives 2.
void Apply(const TCITEMA& item, Tab& tab) {
  if ((item.mask & TCIF_TEXT) && item.pszText) tab.text = item.pszText;
  if (item.mask & TCIF_PARAM) tab.data = item.lParam;
  if (item.mask & TCIF_STATE) tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
}

}  // namespace

// The TabState is made on WM_NCCREATE; any message before it, or for a window without one, goes to
// DefWindowProcA.
LRESULT CALLBACK TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowObject(window);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<TabState>();
  TabState* tabs = TabsOf(window);
  if (!tabs) return DefWindowProcA(window, message, wParam, lParam);

  switch (message) {
    case TCM_GETITEMCOUNT: return LRESULT(tabs->tabs.size());
    case TCM_INSERTITEMA: {
      auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      // A negative index fails; one past the end appends.
      if (!item || int(wParam) < 0) return -1;
      // With three tabs, wParam 10 inserts at 3 and returns 3.
      const int index = std::min<int>(int(wParam), int(tabs->tabs.size()));
      Tab tab;
      Apply(*item, tab);
      tabs->tabs.insert(tabs->tabs.begin() + index, tab);
      // The first tab of an empty control becomes the selected one.
      if (tabs->tabs.size() == 1) {
        tabs->selected = tabs->focused = 0;
      } else {
        // With tab 1 selected, inserting at 0 moves the selection to 2; inserting at 2 leaves it
        // at 1.
        if (tabs->selected >= index) ++tabs->selected;
        if (tabs->focused >= index) ++tabs->focused;
      }
      w->needsPaint = true;
      return index;
    }
    case TCM_DELETEITEM: {
      const int index = int(wParam);
      if (!InRange(*tabs, index)) return FALSE;
      tabs->tabs.erase(tabs->tabs.begin() + index);
      // Deleting the selected tab leaves none selected.
      for (int* at : {&tabs->selected, &tabs->focused}) {
        if (*at == index) {
          *at = -1;
        } else if (*at > index) {
          // Tabs after the deleted one move down by one, so their indices drop too.
          --*at;
        }
      }
      w->needsPaint = true;
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      tabs->tabs.clear();
      tabs->selected = tabs->focused = -1;
      w->needsPaint = true;
      return TRUE;
    case TCM_GETITEMA: {
      auto* item = reinterpret_cast<TCITEMA*>(lParam);
      if (!item || !InRange(*tabs, int(wParam))) return FALSE;
      const Tab& tab = tabs->tabs[int(wParam)];
      if (item->mask & TCIF_TEXT) CopyText(tab.text, item->pszText, item->cchTextMax);
      if (item->mask & TCIF_PARAM) item->lParam = tab.data;
      if (item->mask & TCIF_STATE) {
        // The selected tab always reports TCIS_BUTTONPRESSED, whatever was set on it, as far as
        // dwStateMask lets it through.
        const DWORD state = tab.state | (int(wParam) == tabs->selected ? TCIS_BUTTONPRESSED : 0);
        item->dwState = state & item->dwStateMask;
      }
      return TRUE;
    }
    case TCM_SETITEMA: {
      auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      if (!item || !InRange(*tabs, int(wParam))) return FALSE;
      Apply(*item, tabs->tabs[int(wParam)]);
      w->needsPaint = true;
      return TRUE;
    }
    case TCM_GETCURSEL: return tabs->selected;
    case TCM_SETCURSEL: {
      // No notification: the caller chose the tab itself. An index past the end changes nothing.
      const int index = int(wParam);
      if (index >= int(tabs->tabs.size())) return -1;
      const int previous = tabs->selected;
      // Any negative index clears both selection and focus. The old selection comes back, -1 when
      // there was none.
      tabs->selected = tabs->focused = index < 0 ? -1 : index;
      w->needsPaint = true;
      return previous;
    }
    case TCM_GETCURFOCUS: return tabs->focused;
    // Moves only the focus: no repaint, no notification, and an index past the end is ignored.
    case TCM_SETCURFOCUS: {
      const int index = int(wParam);
      if (index < 0) {
        tabs->focused = -1;
      } else if (index < int(tabs->tabs.size())) {
        tabs->focused = index;
      }
      return 0;
    }
    // The rectangle is in the control's client coordinates, as TabRect lays the row out.
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect || !InRange(*tabs, int(wParam))) return FALSE;
      *rect = TabRect(*tabs, int(wParam));
      return TRUE;
    }
    // flags is only TCHT_NOWHERE or TCHT_ONITEMLABEL; a null info returns -1 without touching
    // anything.
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      const int index = TabAt(*tabs, info->pt);
      info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return index;
    }
    // With wParam 0 the window rectangle {0, 0, 200, 100} becomes the display area {2, 22, 198,
    // 98}; a nonzero wParam turns that back into {0, 0, 200, 100}.
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      const int tabRow = kMargin + kTabHeight;
      if (wParam) {  // display area -> window area
        rect->top -= tabRow;
        rect->left -= kMargin;
        rect->right += kMargin;
        rect->bottom += kMargin;
      } else {
        rect->top += tabRow;
        rect->left += kMargin;
        rect->right -= kMargin;
        rect->bottom -= kMargin;
      }
      return 0;
    }
    case WM_NCHITTEST: {
      // Screen coordinates are read as signed 16-bit values, so positions left of or above the
      // origin stay negative.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window, &point);
      // HTTRANSPARENT off the tabs lets clicks reach the windows the control frames.
      return TabAt(*tabs, point) >= 0 ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_LBUTTONDOWN: {
      // Button messages carry client coordinates, so no conversion is needed here.
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int index = TabAt(*tabs, point);
      // Focus is taken only on a tab and only with TCS_FOCUSONBUTTONDOWN; a click off the tabs
      // still reaches ChooseTab, which ignores -1.
      if (index >= 0 && (w->style & TCS_FOCUSONBUTTONDOWN)) SetFocus(window);
      ChooseTab(window, index);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN down{};
      down.wVKey = static_cast<WORD>(wParam);
      // The parent hears of every key before the arrows are handled, and may change the control
      // meanwhile, hence the fresh lookup.
      Notify(window, down.hdr, TCN_KEYDOWN);
      if (!(tabs = TabsOf(window))) return 0;
      // Arrows step from the selected tab, not the focused one, and stop at either end.
      if (wParam == VK_LEFT && tabs->selected > 0) ChooseTab(window, tabs->selected - 1);
      if (wParam == VK_RIGHT && tabs->selected + 1 < int(tabs->tabs.size())) ChooseTab(window, tabs->selected + 1);
      return 0;
    }
    // Arrows and characters reach the control instead of serving dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace winsim::detail
