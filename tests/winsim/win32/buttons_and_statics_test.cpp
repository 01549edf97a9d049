// Buttons and statics: clicks reach the parent as WM_COMMAND(BN_CLICKED), check boxes keep
// their state, statics never want keys and paint as statics.
#include "desktop_fixture.h"

namespace win32_test {
namespace {

using ButtonsAndStatics = DesktopTest;

// The menu argument gives the button ID 12. The parent must receive exactly one WM_COMMAND, with
// that ID and BN_CLICKED in wParam and the button's handle in lParam.
TEST_F(ButtonsAndStatics, AClickTellsTheParent) {
  HWND host = MakeTopLevel();
  HWND button = CreateWindowExA(0, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                50, 20, host, reinterpret_cast<HMENU>(UINT_PTR(12)), nullptr, nullptr);
  // Clearing the log leaves only what the click causes.
  Log().clear();
  SendMessageA(button, BM_CLICK, 0, 0);
  ASSERT_EQ(MessagesOf(host, WM_COMMAND, WM_COMMAND).size(), 1u);
  EXPECT_EQ(Log().back().wParam, MAKEWPARAM(12, BN_CLICKED));
  EXPECT_EQ(reinterpret_cast<HWND>(Log().back().lParam), button);
  // A disabled button does not click.
  EnableWindow(button, FALSE);
  Log().clear();
  // The disabled button must send no WM_COMMAND at all.
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(MessagesOf(host, WM_COMMAND, WM_COMMAND).empty());
}

TEST_F(ButtonsAndStatics, AutoCheckBoxesToggleOnClick) {
  HWND host = MakeTopLevel();
  // The box is not visible, yet BM_CLICK still toggles it.
  HWND box = CreateWindowExA(0, "BUTTON", "Loop", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, host,
                             nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  // BM_SETCHECK sets the state directly, without a click.
  SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ButtonsAndStatics, DialogCodesTellTheKindOfButton) {
  HWND host = MakeTopLevel();
  // Each style gets a fresh hidden 1x1 child, whose WM_GETDLGCODE answer is returned.
  auto code = [&](DWORD style) {
    HWND b = CreateWindowExA(0, "BUTTON", "", WS_CHILD | style, 0, 0, 1, 1, host, nullptr, nullptr, nullptr);
    return SendMessageA(b, WM_GETDLGCODE, 0, 0);
  };
  EXPECT_EQ(code(BS_DEFPUSHBUTTON), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(code(BS_PUSHBUTTON), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // A group box belongs to the BUTTON class, yet it answers as a static.
  EXPECT_EQ(code(BS_GROUPBOX), DLGC_STATIC);
}

TEST_F(ButtonsAndStatics, StaticsPaintAsStatics) {
  HWND host = MakeTopLevel("Host", WS_POPUP | WS_VISIBLE);
  HWND label = CreateWindowExA(0, "STATIC", "Files:", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, host,
                               nullptr, nullptr, nullptr);
  HWND group = CreateWindowExA(0, "BUTTON", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 50,
                               10, host, nullptr, nullptr, nullptr);
  // UpdateWindow paints the visible children. LastCtlColor reports which WM_CTLCOLOR message each
  // child sent while painting.
  UpdateWindow(host);
  EXPECT_EQ(winsim::LastCtlColor(label).message, UINT(WM_CTLCOLORSTATIC));
  EXPECT_EQ(winsim::LastCtlColor(group).message, UINT(WM_CTLCOLORSTATIC));
  EXPECT_EQ(SendMessageA(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  char text[16];
  GetWindowTextA(label, text, sizeof text);
  EXPECT_STREQ(text, "Files:");
}

}  // namespace
}  // namespace win32_test
