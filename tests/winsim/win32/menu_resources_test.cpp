// Menus loaded from the plug-in's own resource script: both languages, their ids, texts and
// initial check marks, as the host menu inserts them.
#include "desktop_fixture.h"

namespace win32_test {
namespace {

using MenuResources = DesktopTest;

// One row of an expected menu, in position order; a row with id 0 stands for a separator and its
// text and check mark are not compared.
struct Expected {
  UINT id;  // 0: separator
  const char* text;  // narrow literals are code page 932 text, as the menus are
  bool checked;
};

// Checks a menu item by item, by position, against the expected rows.
void ExpectMenu(HMENU menu, const std::vector<Expected>& items) {
  // ASSERT rather than EXPECT: a wrong count stops the check here, so the loop never asks for a
  // position the menu does not have.
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // For a separator only the MF_SEPARATOR bit is tested, so the empty texts in the tables are
    // never compared.
    if (items[i].id == 0) {
      EXPECT_EQ(state & MF_SEPARATOR, UINT(MF_SEPARATOR));
      continue;
    }
    EXPECT_EQ(GetMenuItemID(menu, static_cast<int>(i)), items[i].id);
    char text[64];
    // The 64-byte buffer holds the longest expected text, so texts are compared whole rather than
    // cut short.
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, items[i].text);
    EXPECT_EQ((state & MF_CHECKED) != 0, items[i].checked);
  }
}

TEST_F(MenuResources, TheJapaneseMenuComesAsCodePage932Text) {
  // Menu resource 101 is the Japanese menu; its ids follow the menu's layout, not numeric order,
  // and 40006 and 40001 start checked.
  HMENU menu = LoadMenuA(FennivarModule(), MAKEINTRESOURCEA(101));
  ASSERT_TRUE(menu);
  ExpectMenu(menu, {{40005, "エフェクト割当(&M)", false},
                    {0, "", false},
                    {40006, "エフェクト使用(&E)", true},
                    {40001, "自動更新(&O)", true},
                    {0, "", false},
                    {40004, "全て更新(&R)", false},
                    {40002, "ログウインドウ(&L)", false},
                    {0, "", false},
                    {40003, "Fennivarのバージョン情報(&A)", false}});
  // Looks the About item up by command rather than by position, and turns its bytes into UTF-8;
  // the compare then holds no matter how this file's narrow literals are encoded.
  char text[64];
  GetMenuStringA(menu, 40003, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(winsim::AnsiToUtf8(text), reinterpret_cast<const char*>(u8"Fennivarのバージョン情報(&A)"));
}

TEST_F(MenuResources, TheEnglishMenu) {
  // Resource 107 has the same ids, separators and check marks as 101; only the texts are English.
  HMENU menu = LoadMenuA(FennivarModule(), MAKEINTRESOURCEA(107));
  ASSERT_TRUE(menu);
  ExpectMenu(menu, {{40005, "Effect Mapping(&M)", false},
                    {0, "", false},
                    {40006, "Enable Effect(&E)", true},
                    {40001, "Auto Reload(&O)", true},
                    {0, "", false},
                    {40004, "Reload All(&R)", false},
                    {40002, "Log Window(&L)", false},
                    {0, "", false},
                    {40003, "About Fennivar(&A)", false}});
}

TEST_F(MenuResources, ALoadedMenuGoesIntoAMenuBarAndOutAgain) {
  HWND host = MakeTopLevel();
  HMENU bar = CreateMenu();
  HMENU help = CreatePopupMenu();
  AppendMenuA(help, MF_STRING, 260, "English");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "Help");
  SetMenu(host, bar);
  HMENU popup = LoadMenuA(FennivarModule(), MAKEINTRESOURCEA(107));
  // A writable array, because dwTypeData is a non-const char pointer.
  char title[] = "Fennivar";
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  item.fType = MFT_RIGHTJUSTIFY;
  // The popup item's id is the resource number it was loaded from, which is what the deletes below
  // go by.
  item.wID = 107;
  item.hSubMenu = popup;
  item.dwTypeData = title;
  // Position 100 is past the end of a one-item bar, so the popup is appended after Help.
  ASSERT_TRUE(InsertMenuItemA(bar, 100, TRUE, &item));
  // Commands inside the popup are found through the bar.
  EXPECT_EQ(CheckMenuItem(bar, 40001, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
  // The popup itself shows the change, so the lookup through the bar reached this very item.
  EXPECT_EQ(GetMenuState(popup, 40001, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // 101 is not an id of any item here, so nothing is deleted and DeleteMenu returns FALSE.
  EXPECT_TRUE(DeleteMenu(bar, 101, MF_BYCOMMAND) == FALSE);
  // Deleting the popup item also destroys the loaded popup, which leaves the bar with only Help.
  EXPECT_TRUE(DeleteMenu(bar, 107, MF_BYCOMMAND));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_EQ(GetMenuItemCount(bar), 1);
}

TEST_F(MenuResources, UnknownMenusAndModulesFail) {
  EXPECT_EQ(LoadMenuA(FennivarModule(), MAKEINTRESOURCEA(999)), nullptr);
  // Resource 999 is not in the module, and the last error tells why the load failed.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A handle that belongs to no module fails too; its last error is not checked.
  EXPECT_EQ(LoadMenuA(reinterpret_cast<HINSTANCE>(uintptr_t(0x1234)), MAKEINTRESOURCEA(101)), nullptr);
}

}  // namespace
}  // namespace win32_test
