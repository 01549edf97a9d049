// The tab control as comctl32 documents it: the first tab inserted is selected, TCM_SETCURSEL
// changes the tab without telling the parent, deleting the selected tab leaves none selected,
// a click or an arrow asks with TCN_SELCHANGING and tells with TCN_SELCHANGE, and clicks off
// the tabs reach the windows the control frames.
#include <gmock/gmock.h>

#include <vector>

#include "desktop_fixture.h"
#include "winsim/commctrl.h"

namespace win32_test {
namespace {

std::vector<UINT> codes;
std::vector<int> selectionSeen;  // TCM_GETCURSEL while each notification is handled
bool refuse = false;

LRESULT CALLBACK TabParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    codes.push_back(header->code);
    selectionSeen.push_back(int(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
    return header->code == TCN_SELCHANGING && refuse;
  }
  if (message == WM_COMMAND) codes.push_back(0xC0000000u | LOWORD(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

class TabControl : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    codes.clear();
    selectionSeen.clear();
    refuse = false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = TabParentProc;
    wc.lpszClassName = "TabParent";
    ASSERT_NE(RegisterClassA(&wc), 0);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    parent = CreateWindowExA(0, "TabParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    tabs = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent,
                           reinterpret_cast<HMENU>(1002), nullptr, nullptr);
    ASSERT_TRUE(tabs);
    // A button inside the display area, created after the tab control as a dialog's page is.
    button = CreateWindowExA(0, "BUTTON", "Inside", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40, 100, 80, 20, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }

  int Insert(int index, const char* text, LPARAM data) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<char*>(text);
    item.lParam = data;
    return int(SendMessageA(tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item)));
  }
  int Selected() { return int(SendMessageA(tabs, TCM_GETCURSEL, 0, 0)); }
  void ClickTab(int index) {
    RECT rect{};
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)));
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(tabs, &point);
    ScreenToClient(parent, &point);
    EXPECT_EQ(winsim::Click(parent, point), tabs);
  }

  HWND parent = nullptr, tabs = nullptr, button = nullptr;
};

TEST_F(TabControl, TheFirstTabInsertedIsSelectedAndLaterOnesKeepTheSelection) {
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(Insert(0, "Main", 0), 0);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(Insert(5, "Shadow", 11), 1);
  EXPECT_EQ(Insert(0, "First", 12), 0);
  EXPECT_EQ(Selected(), 1);  // "Main" moved to 1 and stays selected
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  char text[16] = "";
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "Shadow");
  EXPECT_EQ(item.lParam, 11);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TabControl, SetCurSelReturnsThePreviousTabAndTellsNobody) {
  Insert(0, "Main", 0);
  Insert(1, "A", 0);
  Insert(2, "B", 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 3, 0), -1);  // past the end: nothing changes
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, -1, 0), 2);  // -1 selects no tab
  EXPECT_EQ(Selected(), -1);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TabControl, DeletingTheSelectedTabLeavesNoneSelected) {
  Insert(0, "Main", 0);
  Insert(1, "A", 0);
  Insert(2, "B", 0);
  SendMessageA(tabs, TCM_SETCURSEL, 2, 0);
  EXPECT_TRUE(SendMessageA(tabs, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(Selected(), 1);  // B moved down with its selection
  EXPECT_TRUE(SendMessageA(tabs, TCM_DELETEITEM, 1, 0));
  EXPECT_EQ(Selected(), -1);
  EXPECT_FALSE(SendMessageA(tabs, TCM_DELETEITEM, 5, 0));
  EXPECT_TRUE(SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(TabControl, AClickOnATabAsksThenTellsAndTheParentMayRefuse) {
  Insert(0, "Main", 0);
  Insert(1, "ShadowMap", 0);
  ClickTab(1);
  EXPECT_THAT(codes, ::testing::ElementsAre(TCN_SELCHANGING, TCN_SELCHANGE));
  // While asked, the old tab is still the selected one.
  EXPECT_THAT(selectionSeen, ::testing::ElementsAre(0, 1));
  ClickTab(1);  // the tab already selected: nothing to change
  EXPECT_EQ(codes.size(), 2u);
  refuse = true;
  ClickTab(0);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(codes.back(), TCN_SELCHANGING);
}

TEST_F(TabControl, ArrowKeysChangeTheTabLikeClicks) {
  Insert(0, "Main", 0);
  Insert(1, "A", 0);
  SetFocus(tabs);
  winsim::PressKey(VK_RIGHT);
  EXPECT_EQ(Selected(), 1);
  EXPECT_THAT(codes, ::testing::ElementsAre(TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE));
  codes.clear();
  winsim::PressKey(VK_RIGHT);  // at the last tab
  EXPECT_EQ(Selected(), 1);
  EXPECT_THAT(codes, ::testing::ElementsAre(TCN_KEYDOWN));
  winsim::PressKey(VK_LEFT);
  EXPECT_EQ(Selected(), 0);
}

TEST_F(TabControl, ClicksOffTheTabsReachTheWindowsItFrames) {
  Insert(0, "Main", 0);
  EXPECT_EQ(winsim::Click(parent, POINT{60, 110}), button);
  EXPECT_THAT(codes, ::testing::ElementsAre(0xC0000000u | 7));
  // An empty part of the display area belongs to the parent.
  EXPECT_EQ(winsim::Click(parent, POINT{250, 180}), parent);
}

}  // namespace
}  // namespace win32_test
