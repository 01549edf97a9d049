// Menus built by hand: a host-like menu bar, popups inserted by position, lookups by command
// through submenus, check and grey states, deleting popups.
#include <cstring>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

class Menus : public DesktopTest {
 protected:
  // A menu bar like the host's: File (open 100), Help (language 260, about 261).
  void SetUp() override {
    DesktopTest::SetUp();
    host = MakeTopLevel();
    bar = CreateMenu();
    file = CreatePopupMenu();
    help = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "&Open");
    AppendMenuA(help, MF_STRING, 260, "English");
    AppendMenuA(help, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(help, MF_STRING | MF_GRAYED, 261, "About");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    ASSERT_TRUE(SetMenu(host, bar));
  }

  // Inserts a popup as the plug-in does: by position, right-justified, with its own id.
  bool InsertPopup(UINT position, UINT id, HMENU popup, const char* text) {
    char label[32];
    std::strcpy(label, text);
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    item.fType = MFT_RIGHTJUSTIFY;
    item.wID = id;
    item.hSubMenu = popup;
    item.dwTypeData = label;
    return InsertMenuItemA(bar, position, TRUE, &item);
  }

  HWND host = nullptr;
  HMENU bar = nullptr, file = nullptr, help = nullptr;
};

TEST_F(Menus, GetMenuStringByCommandSearchesTheSubmenusOfAMenuBar) {
  EXPECT_EQ(GetMenu(host), bar);
  char label[32] = "x";
  EXPECT_EQ(GetMenuStringA(GetMenu(host), 260, label, sizeof label, MF_BYCOMMAND), 7);
  EXPECT_STREQ(label, "English");
  EXPECT_EQ(GetMenuStringA(bar, 1, label, sizeof label, MF_BYPOSITION), 5);
  EXPECT_STREQ(label, "&Help");
  // Truncated to the buffer, terminator included.
  EXPECT_EQ(GetMenuStringA(bar, 260, label, 4, MF_BYCOMMAND), 3);
  EXPECT_STREQ(label, "Eng");
  EXPECT_EQ(GetMenuStringA(bar, 999, label, sizeof label, MF_BYCOMMAND), 0);
  EXPECT_STREQ(label, "");
}

TEST_F(Menus, InsertingAtAPositionPastTheEndAppends) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 40001, "Auto Reload");
  ASSERT_TRUE(InsertPopup(100, 107, popup, "Fennivar"));
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(GetSubMenu(bar, 2), popup);
  EXPECT_EQ(GetMenuItemID(bar, 2), UINT(-1));  // a popup item
  MENUITEMINFOA info{};
  char text[32];
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = text;
  info.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfoA(bar, 2, TRUE, &info));
  EXPECT_EQ(info.fType, UINT(MFT_RIGHTJUSTIFY));
  EXPECT_EQ(info.wID, 107u);
  EXPECT_EQ(info.hSubMenu, popup);
  EXPECT_STREQ(text, "Fennivar");
  EXPECT_EQ(info.cch, 8u);
  // By position 0 it goes first.
  HMENU other = CreatePopupMenu();
  ASSERT_TRUE(InsertPopup(0, 500, other, "First"));
  EXPECT_EQ(GetSubMenu(bar, 0), other);
}

TEST_F(Menus, ADeletedPopupItemTakesItsPopupAlong) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 40002, "Log Window");
  ASSERT_TRUE(InsertPopup(100, 101, popup, "Fennivar"));
  EXPECT_TRUE(DeleteMenu(bar, 101, MF_BYCOMMAND));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_FALSE(DeleteMenu(bar, 101, MF_BYCOMMAND));  // already gone
  // RemoveMenu keeps the popup alive.
  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(file));
}

TEST_F(Menus, CheckMenuItemReturnsThePreviousState) {
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(bar, 100, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 4242, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
  EXPECT_EQ(GetMenuState(bar, 4242, MF_BYCOMMAND), UINT(-1));
}

TEST_F(Menus, EnableMenuItemAndMenuStates) {
  EXPECT_EQ(GetMenuState(help, 261, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(bar, 261, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 261, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
  EXPECT_EQ(GetMenuState(help, 1, MF_BYPOSITION), UINT(MF_SEPARATOR));
  // A popup: item count in the high byte, MF_POPUP in the low one.
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), (3u << 8) | MF_POPUP);
}

TEST_F(Menus, DestroyingAMenuDestroysItsPopupsAndDrawMenuBarIsCounted) {
  EXPECT_EQ(winsim::MenuBarRedrawCount(host), 0);
  DrawMenuBar(host);
  DrawMenuBar(host);
  EXPECT_EQ(winsim::MenuBarRedrawCount(host), 2);
  EXPECT_EQ(winsim::LiveMenuCount(), 3u);
  // A window takes its menu bar with it.
  DestroyWindow(host);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(help));
  EXPECT_EQ(winsim::LiveMenuCount(), 0u);
  EXPECT_FALSE(DestroyMenu(bar));
}

}  // namespace
}  // namespace win32_test
