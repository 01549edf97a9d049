// The effect mapping dialog's template (108) and menu bars (109, 110) from the plug-in's resource
// script: the dialog needs the common controls' classes, its controls carry the ids, classes,
// rectangles, styles and texts of the template, and the menus their items and initial states.
#include <gmock/gmock.h>

#include <string>

#include "desktop_fixture.h"
#include "winsim/commctrl.h"

namespace win32_test {
namespace {

// The comparison returns 1 for WM_INITDIALOG and 0 for everything else, so every message but
// initialization gets default handling.
INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class MappingDialogResource : public DesktopTest {
 protected:
  // Made with no owner, from template 108.
  HWND Create() {
    return CreateDialogParamA(FennivarModule(), MAKEINTRESOURCEA(108), nullptr, PlainProc, 0);
  }
  std::string Text(HWND window) {
    char text[128] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;  // code page 932, as the narrow literals here
  }
  std::string Class(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
  }
  // A control's place in the dialog's client area, as left, top, width and height.
  RECT Placement(HWND dialog, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT topLeft{rect.left, rect.top};
    ScreenToClient(dialog, &topLeft);
    return RECT{topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top};
  }
};

TEST_F(MappingDialogResource, NeedsTheListViewAndTabControlClasses) {
  // Creation fails before InitCommonControlsEx because the template uses the list view and tab
  // control classes.
  EXPECT_FALSE(Create());
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&icc));
  EXPECT_TRUE(Create());
}

TEST_F(MappingDialogResource, ControlsCarryTheTemplate) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  HWND dialog = Create();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(Text(dialog), "エフェクトファイル割り当て");
  EXPECT_FALSE(GetWindowLongA(dialog, GWL_STYLE) & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU);
  RECT client;
  GetClientRect(dialog, &client);
  // 373 * 6 / 4 truncates to 559, and 215 * 13 / 8 truncates to 349.
  EXPECT_EQ(client.right, 373 * 6 / 4);
  EXPECT_EQ(client.bottom, 215 * 13 / 8);

  struct Expected {
    int id;
    const char* cls;
    int x, y, w, h;
    const char* text;
    bool enabled;
  };
  // Positions and sizes are in dialog units, converted in the loop below. 1007, 1008, 1011 and
  // 1005 are the controls that start disabled.
  const Expected controls[] = {
      {1002, "SysTabControl32", 7, 7, 359, 161, "", true},
      {1004, "STATIC", 20, 28, 334, 17, "", true},
      {1003, "SysListView32", 14, 47, 344, 112, "", true},
      {1006, "BUTTON", 9, 172, 174, 34, "選択項目の一括操作", true},
      {1007, "BUTTON", 17, 184, 50, 14, "ファイル選択", false},
      {1008, "BUTTON", 71, 184, 50, 14, "解除", false},
      {1011, "BUTTON", 125, 184, 50, 14, "非表示", false},
      {IDOK, "BUTTON", 212, 197, 50, 14, "OK", true},
      {IDCANCEL, "BUTTON", 266, 197, 50, 14, "キャンセル", true},
      {1005, "BUTTON", 318, 197, 50, 14, "更新", false},
  };
  for (const Expected& e : controls) {
    HWND control = GetDlgItem(dialog, e.id);
    ASSERT_TRUE(control) << e.id;
    EXPECT_EQ(Class(control), e.cls) << e.id;
    EXPECT_EQ(Text(control), e.text) << e.id;
    // Streaming e.id after each check names the failing control.
    EXPECT_EQ(IsWindowEnabled(control) != FALSE, e.enabled) << e.id;
    // Dialog units of MS Shell Dlg 8 pt: 6 x 13 pixels per 4 x 8 units.
    const RECT placed = Placement(dialog, e.id);
    EXPECT_EQ(placed.left, e.x * 6 / 4) << e.id;
    EXPECT_EQ(placed.top, e.y * 13 / 8) << e.id;
    EXPECT_EQ(placed.right, e.w * 6 / 4) << e.id;
    EXPECT_EQ(placed.bottom, e.h * 13 / 8) << e.id;
  }
  const LONG_PTR listStyle = GetWindowLongA(GetDlgItem(dialog, 1003), GWL_STYLE);
  // LVS_TYPEMASK isolates the view type. LVS_SINGLESEL is absent, so the list allows a multiple
  // selection.
  EXPECT_EQ(listStyle & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(listStyle & LVS_SHOWSELALWAYS);
  EXPECT_TRUE(listStyle & LVS_NOSORTHEADER);
  EXPECT_FALSE(listStyle & LVS_SINGLESEL);
  // BS_TYPEMASK isolates the button type, showing that OK is the default push button.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST_F(MappingDialogResource, MenuBarsHoldFileAndEditWithTheEditItemsGrayed) {
  struct Item {
    UINT id;
    const char* japanese;
    const char* english;
    bool grayed;
  };
  // Menus 109 and 110 share the same command ids, so one table holds both texts. The first three
  // ids start enabled and the remaining five start grayed.
  const Item items[] = {
      {40009, "設定を読込(&O)", "Open(&O)", false},
      {40010, "設定を保存(&S)", "Save(&S)", false},
      {40011, "閉じる(&C)", "Close(&C)", false},
      {40007, "ファイル選択(&F)", "Set Effect File(&F)", true},
      {40012, "解除(&N)", "Remove Effect(&N)", true},
      {40013, "非表示(&H)", "Hide(&H)", true},
      {40008, "default設定でリセット(&R)", "Reset with default(&R)", true},
      {40006, "サブセット展開(&E)", "Subset-Extract(&E)", true},
  };
  HMENU japanese = LoadMenuA(FennivarModule(), MAKEINTRESOURCEA(109));
  HMENU english = LoadMenuA(FennivarModule(), MAKEINTRESOURCEA(110));
  ASSERT_TRUE(japanese && english);
  // Each bar has two popups, with four and six items.
  for (HMENU menu : {japanese, english}) {
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 0)), 4);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 1)), 6);
  }
  char text[64];
  // MF_BYPOSITION takes index 1 as the second top-level popup.
  GetMenuStringA(english, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Edit(&E)");
  GetMenuStringA(japanese, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "ファイル(&F)");
  for (const Item& item : items) {
    for (HMENU menu : {japanese, english}) {
      // MF_BYCOMMAND also finds items inside the popups, so the bar handle is enough.
      GetMenuStringA(menu, item.id, text, sizeof text, MF_BYCOMMAND);
      EXPECT_STREQ(text, menu == japanese ? item.japanese : item.english);
      EXPECT_EQ((GetMenuState(menu, item.id, MF_BYCOMMAND) & MF_GRAYED) != 0, item.grayed) << item.id;
    }
  }
}

}  // namespace
}  // namespace win32_test
