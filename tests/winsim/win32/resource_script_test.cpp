// The resource-script reader on small scripts: statement forms, default control styles and NOT,
// comments and directives, popups and menu flags, controls named by class, and what it skips.
#include <gtest/gtest.h>

#include "winsim/win32/resource_script.h"

namespace {

using winsim::detail::ParseResourceScript;

// The script opens with a line comment, an include, a define and a block comment, and none of them
// may cause an error. The define matters later: it is what makes the CONTROL named IDC_LIST come
// out with id 1002.
TEST(ResourceScript, ReadsADialogWithItsHeaderAndControls) {
  auto script = ParseResourceScript(R"(
// a comment
#include <windows.h>
#define IDC_LIST 1002
/* a block
   comment */
200 DIALOGEX 10, 20, 300, 150
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Effect ""Mapping"""
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LTEXT           "Files:", IDC_STATIC, 5, 6, 40, 8
    EDITTEXT        1001, 7, 7, 100, 14, ES_AUTOHSCROLL | NOT WS_BORDER
    CONTROL         "", IDC_LIST, "SysListView32", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER |
                    WS_TABSTOP, 7, 30, 286, 90, WS_EX_CLIENTEDGE
    CONTROL         "Tabs", 1003, WC_TABCONTROL, 0x0, 7, 125, 100, 12
    DEFPUSHBUTTON   "OK", IDOK, 190, 130, 50, 14
    GROUPBOX        "Group", -1, 1, 2, 3, 4
END
)");
  EXPECT_TRUE(script.errors.empty()) << script.errors.front();
  // A resource named by a number is keyed as "#" followed by the number, so 200 becomes "#200". A
  // resource named by a word, like MAINMENU below, keeps the word.
  ASSERT_EQ(script.dialogs.count("#200"), 1u);
  const auto& dialog = script.dialogs.at("#200");
  // DIALOGEX sets extended; the plain DIALOG in the last test leaves it false.
  EXPECT_TRUE(dialog.extended);
  EXPECT_EQ(dialog.x, 10);
  EXPECT_EQ(dialog.cy, 150);
  EXPECT_EQ(dialog.style, DWORD(DS_SETFONT | WS_POPUP | WS_CAPTION));
  EXPECT_EQ(dialog.exStyle, DWORD(WS_EX_TOOLWINDOW));
  // Inside a quoted string a doubled quote stands for one quote, so the CAPTION reads as Effect
  // "Mapping".
  EXPECT_EQ(dialog.caption, "Effect \"Mapping\"");
  EXPECT_EQ(dialog.fontSize, 8);
  EXPECT_EQ(dialog.fontName, "MS Shell Dlg");
  ASSERT_EQ(dialog.controls.size(), 6u);

  // LTEXT becomes a STATIC control with SS_LEFT and WS_GROUP added to WS_CHILD | WS_VISIBLE.
  // IDC_STATIC reads as -1.
  const auto& label = dialog.controls[0];
  EXPECT_EQ(label.className, "STATIC");
  EXPECT_EQ(label.id, -1);
  EXPECT_EQ(label.style, DWORD(WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP));

  const auto& edit = dialog.controls[1];
  EXPECT_EQ(edit.className, "EDIT");
  // EDITTEXT's defaults include WS_BORDER. The NOT in the script clears it, which is why the
  // expected style lacks it.
  EXPECT_EQ(edit.style, DWORD(WS_CHILD | WS_VISIBLE | ES_LEFT | WS_TABSTOP | ES_AUTOHSCROLL));

  const auto& list = dialog.controls[2];
  EXPECT_EQ(list.className, "SysListView32");
  EXPECT_EQ(list.id, 1002);
  // The style carries on past the line break after the trailing "|". LVS_REPORT and
  // LVS_SHOWSELALWAYS are 0x1 and 0x8. The last number after the size is read as the extended
  // style.
  EXPECT_EQ(list.style, DWORD(WS_CHILD | WS_VISIBLE | 0x1 | 0x8 | WS_BORDER | WS_TABSTOP));
  EXPECT_EQ(list.exStyle, DWORD(WS_EX_CLIENTEDGE));
  EXPECT_EQ(list.cx, 286);

  // A class given by a macro name rather than a string is resolved to the registered class name.
  EXPECT_EQ(dialog.controls[3].className, "SysTabControl32");
  EXPECT_EQ(dialog.controls[4].style, DWORD(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP));
  // Unlike the push button, GROUPBOX gets no WS_TABSTOP by default.
  EXPECT_EQ(dialog.controls[5].style, DWORD(WS_CHILD | WS_VISIBLE | BS_GROUPBOX));
}

TEST(ResourceScript, ReadsMenusWithPopupsAndFlags) {
  auto script = ParseResourceScript(R"(
MAINMENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 100
        MENUITEM SEPARATOR
        MENUITEM "E&xit", 101, GRAYED CHECKED
    END
    MENUITEM "&Help", 102, HELP
END
)");
  EXPECT_TRUE(script.errors.empty());
  ASSERT_EQ(script.menus.count("MAINMENU"), 1u);
  const auto& items = script.menus.at("MAINMENU").items;
  // The top level holds only the popup and the Help item; the three entries inside the popup are
  // its children.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].popup);
  ASSERT_EQ(items[0].children.size(), 3u);
  EXPECT_TRUE(items[0].children[1].separator);
  EXPECT_EQ(items[0].children[2].id, 101u);
  // Flags after the id are ORed together, so GRAYED CHECKED gives MF_GRAYED | MF_CHECKED.
  EXPECT_EQ(items[0].children[2].flags, UINT(MF_GRAYED | MF_CHECKED));
  EXPECT_EQ(items[1].flags, UINT(MF_HELP));
}

TEST(ResourceScript, Utf8ScriptsGiveCodePage932Texts) {
  auto script = ParseResourceScript(
      "#pragma code_page(65001)\n1 MENU\nBEGIN\n MENUITEM \"\xE8\x87\xAA\xE5\x8B\x95\", 5\nEND\n");
  ASSERT_EQ(script.menus.count("#1"), 1u);
  EXPECT_EQ(script.menus.at("#1").items[0].text, "\x8E\xA9\x93\xAE");  // 自動 in code page 932
}

// The VERSIONINFO and STRINGTABLE blocks, nested BEGIN/END included, are skipped whole. ICON keeps
// only its file name.
TEST(ResourceScript, SkipsWhatItDoesNotNeedAndReportsWhatItCannotRead) {
  auto script = ParseResourceScript(R"(
1 VERSIONINFO
FILEVERSION 1,0,0,1
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        VALUE "CompanyName", "x"
    END
END
STRINGTABLE
BEGIN
    1 "one"
END
104 ICON "app.ico"
5 DIALOG 0, 0, 10, 10
BEGIN
    EDITTEXT 1, 0, 0, 5, 5, NO_SUCH_STYLE
END
)");
  EXPECT_EQ(script.icons.at("#104"), "app.ico");
  ASSERT_EQ(script.dialogs.count("#5"), 1u);
  EXPECT_FALSE(script.dialogs.at("#5").extended);
  // Without STYLE a dialog is a bordered pop-up with a system menu.
  EXPECT_EQ(script.dialogs.at("#5").style, DWORD(WS_POPUP | WS_BORDER | WS_SYSMENU));
  // Exactly one error: the skipped blocks add none, and the unknown style name is reported by
  // name.
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_NE(script.errors[0].find("NO_SUCH_STYLE"), std::string::npos);
}

}  // namespace
