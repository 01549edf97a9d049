// IsDialogMessageA in a modeless dialog, reached the way the log window reaches it: a
// WH_GETMESSAGE hook that hands keyboard messages to the dialog and nulls the ones it handled.
#include <unistd.h>

#include <fstream>
#include <string>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

// A dialog with a single-line edit, a multi-line edit that wants Return, a default button and a
// disabled button (skipped by Tab).
constexpr const char* kScript = R"(
300 DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
FONT 8, "MS Shell Dlg"
BEGIN
    EDITTEXT        10, 5, 5, 100, 12, ES_AUTOHSCROLL
    EDITTEXT        11, 5, 20, 100, 40, ES_MULTILINE | ES_WANTRETURN
    LTEXT           "Label", IDC_STATIC, 5, 65, 40, 8
    DEFPUSHBUTTON   "Apply", 12, 110, 80, 40, 14
    PUSHBUTTON      "Off", 13, 150, 80, 40, 14, WS_DISABLED
END
)";

HINSTANCE KeyboardModule() {
  static HINSTANCE module = [] {
    // One file per process: ctest runs each test of this suite as its own process, in parallel,
    // and a shared file could be read while another process truncates it.
    std::string path =
        ::testing::TempDir() + "win32_dialog_keyboard_" + std::to_string(getpid()) + ".rc";
    std::ofstream(path) << kScript;
    HINSTANCE handle = reinterpret_cast<HINSTANCE>(uintptr_t(0x7E580000));
    winsim::RegisterModuleResources(handle, path);
    return handle;
  }();
  return module;
}

HWND theDialog = nullptr;
HHOOK theHook = nullptr;
std::vector<WPARAM> commands;

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    commands.push_back(LOWORD(wParam));
    if (LOWORD(wParam) == IDCANCEL) DestroyWindow(dialog);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    UnhookWindowsHookEx(theHook);
    theHook = nullptr;
    theDialog = nullptr;
  }
  return FALSE;
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK self = theHook;
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code >= 0 && wParam == PM_REMOVE && theDialog && msg->message >= WM_KEYFIRST &&
      msg->message <= WM_KEYLAST && IsDialogMessageA(theDialog, msg)) {
    msg->message = WM_NULL;
    msg->wParam = 0;
    msg->lParam = 0;
  }
  return CallNextHookEx(self, code, wParam, lParam);
}

class DialogKeyboard : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    commands.clear();
    host = MakeTopLevel("Korvalis", WS_POPUP | WS_VISIBLE);
    theDialog = CreateDialogParamA(KeyboardModule(), MAKEINTRESOURCEA(300), host,
                                   RecordingDialogProc, 0);
    ASSERT_TRUE(theDialog);
    theHook = SetWindowsHookExA(WH_GETMESSAGE, KeyboardHook, nullptr, GetCurrentThreadId());
    ShowWindow(theDialog, SW_SHOW);
    Log().clear();
  }
  void TearDown() override {
    theDialog = nullptr;
    theHook = nullptr;
    DesktopTest::TearDown();
  }
  HWND Item(int id) { return GetDlgItem(theDialog, id); }

  HWND host = nullptr;
};

TEST_F(DialogKeyboard, TabAndShiftTabMoveAmongEnabledTabStopsAndWrap) {
  ASSERT_EQ(GetFocus(), Item(10));
  EXPECT_FALSE(winsim::PressKey(VK_TAB));  // handled by the dialog, not the edit
  EXPECT_EQ(GetFocus(), Item(11));
  winsim::PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(12));  // the label is no tab stop
  winsim::PressKey(VK_TAB);
  EXPECT_EQ(GetFocus(), Item(10));  // the disabled button is skipped; round again
  winsim::SetKeyDown(VK_SHIFT, true);
  winsim::PressKey(VK_TAB);
  winsim::SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(GetFocus(), Item(12));
  EXPECT_TRUE(MessagesOf(host, WM_KEYFIRST, WM_KEYLAST).empty());
}

TEST_F(DialogKeyboard, TabSelectsTheWholeTextOfTheEditItReaches) {
  SetDlgItemTextA(theDialog, 11, "line one");
  winsim::PressKey(VK_TAB);
  DWORD start = 1, end = 0;
  SendMessageA(Item(11), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 8u);
}

TEST_F(DialogKeyboard, EscapeSendsIdCancelAndTheKeyGoesNoFurther) {
  EXPECT_FALSE(winsim::PressKey(VK_ESCAPE));
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDCANCEL}));
  EXPECT_EQ(theDialog, nullptr);  // the procedure closed it
  EXPECT_TRUE(MessagesOf(host, WM_KEYFIRST, WM_KEYLAST).empty());
}

TEST_F(DialogKeyboard, EnterPressesTheDefaultButtonUnlessAMultiLineEditWantsIt) {
  EXPECT_FALSE(winsim::PressKey(VK_RETURN));  // focus on the single-line edit
  EXPECT_EQ(commands, (std::vector<WPARAM>{12}));
  commands.clear();
  SetFocus(Item(11));
  EXPECT_TRUE(winsim::PressKey(VK_RETURN));
  EXPECT_TRUE(commands.empty());
  char text[16];
  GetDlgItemTextA(theDialog, 11, text, sizeof text);
  EXPECT_STREQ(text, "\r\n");
}

TEST_F(DialogKeyboard, OtherKeysReachTheFocusedControlThroughTheDialog) {
  EXPECT_TRUE(winsim::PressKey('K'));
  winsim::PressKey(VK_OEM_PERIOD);
  char text[16];
  GetDlgItemTextA(theDialog, 10, text, sizeof text);
  EXPECT_STREQ(text, "k.");
  EXPECT_TRUE(MessagesOf(host, WM_KEYFIRST, WM_KEYLAST).empty());
}

TEST_F(DialogKeyboard, MessagesOfOtherWindowsAreNotTheDialogs) {
  SetFocus(host);
  EXPECT_TRUE(winsim::PressKey(VK_ESCAPE));
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(MessagesOf(host, WM_KEYDOWN, WM_KEYDOWN).size(), 1u);
  MSG msg{host, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessageA(theDialog, &msg));
}

}  // namespace
}  // namespace win32_test
