// Menus' modal loops as user32 documents them: TrackPopupMenu and a menu bar opened by the user
// send WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP and WM_EXITMENULOOP to the owner, choose
// only enabled items, post the choice as WM_COMMAND (or return it with TPM_RETURNCMD), and keep
// the keyboard for themselves while they run.
#include <gmock/gmock.h>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

class MenuLoop : public DesktopTest {
 protected:
  // The bar holds File with one item and Edit with an enabled item, a grayed item, a separator and
  // a checked item. The log is cleared after SetMenu so setup messages are not counted.
  void SetUp() override {
    DesktopTest::SetUp();
    owner = MakeTopLevel();
    bar = CreateMenu();
    file = CreatePopupMenu();
    edit = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 40009, "&Open");
    AppendMenuA(edit, MF_STRING, 40007, "&Set");
    AppendMenuA(edit, MF_STRING | MF_GRAYED, 40013, "&Hide");
    AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(edit, MF_STRING | MF_CHECKED, 40006, "&Subsets");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    SetMenu(owner, bar);
    Log().clear();
  }
  // Clears the handler so a lambda from one test, possibly holding references to that test's
  // locals, cannot run in a later test.
  void TearDown() override {
    winsim::SetMenuHandler(nullptr);
    DesktopTest::TearDown();
  }

  // The menu messages and commands the owner received, in order.
  std::vector<UINT> MenuMessages() {
    std::vector<UINT> seen;
    for (const Received& r : Log()) {
      if (r.window != owner) continue;
      if (r.message == WM_ENTERMENULOOP || r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP ||
          r.message == WM_EXITMENULOOP)
        seen.push_back(r.message);
      // Commands are stored as the id with the top two bits set, a value none of the four menu
      // message numbers has, so both kinds can share one sequence.
      if (r.message == WM_COMMAND) seen.push_back(0xC0000000u | LOWORD(r.wParam));
    }
    return seen;
  }

  HWND owner = nullptr;
  HMENU bar = nullptr, file = nullptr, edit = nullptr;
};

TEST_F(MenuLoop, APopupChoiceIsPostedAsACommandAfterTheLoop) {
  // The handler returns the id the loop then treats as chosen.
  winsim::SetMenuHandler([](const winsim::MenuLoopRecord&) { return UINT(40007); });
  // Without TPM_RETURNCMD the call returns nonzero on success instead of the command.
  EXPECT_TRUE(TrackPopupMenu(edit, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 50, 60, 0, owner, nullptr));
  // Posted: nothing arrives before the queue is pumped.
  EXPECT_THAT(MenuMessages(), ::testing::ElementsAre(WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP));
  winsim::PumpMessages();
  EXPECT_EQ(MenuMessages().back(), 0xC0000000u | 40007);
  // Each loop is recorded with its menu, its position and whether it was a popup.
  ASSERT_EQ(winsim::MenuLoops().size(), 1u);
  EXPECT_EQ(winsim::MenuLoops()[0].menu, edit);
  EXPECT_EQ(winsim::MenuLoops()[0].at.x, 50);
  EXPECT_TRUE(winsim::MenuLoops()[0].popup);
  for (const Received& r : Log()) {
    if (r.message == WM_ENTERMENULOOP) {
      EXPECT_EQ(r.wParam, WPARAM(TRUE));  // TRUE: a popup menu
    }
    if (r.message == WM_INITMENUPOPUP) {
      EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(edit));
    }
  }
}

TEST_F(MenuLoop, GrayedItemsSeparatorsAndDismissalChooseNothing) {
  // 40013 is grayed, 0 is the separator's id and 12345 matches no item. Each loop ends with
  // WM_EXITMENULOOP and posts no command.
  for (UINT choice : {40013u, 0u, 12345u}) {
    Log().clear();
    winsim::SetMenuHandler([choice](const winsim::MenuLoopRecord&) { return choice; });
    TrackPopupMenu(edit, 0, 0, 0, 0, owner, nullptr);
    winsim::PumpMessages();
    EXPECT_EQ(MenuMessages().back(), UINT(WM_EXITMENULOOP)) << choice;
  }
  winsim::SetMenuHandler(nullptr);
  // With no handler the loop still runs and the call still succeeds.
  EXPECT_TRUE(TrackPopupMenu(edit, 0, 0, 0, 0, owner, nullptr));
}

TEST_F(MenuLoop, ReturnCmdGivesTheChoiceBackInsteadOfPostingIt) {
  winsim::SetMenuHandler([](const winsim::MenuLoopRecord&) { return UINT(40006); });
  // TPM_RETURNCMD hands back the id instead of posting WM_COMMAND.
  EXPECT_EQ(TrackPopupMenu(edit, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner, nullptr), 40006);
  winsim::PumpMessages();
  EXPECT_TRUE(MenuMessages().empty());  // TPM_NONOTIFY: no loop messages either
  // A handle that is not a menu makes the call fail.
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(uintptr_t(0x1234)), 0, 0, 0, 0, owner, nullptr));
}

TEST_F(MenuLoop, TheUserOpensTheMenuBarAndChoosesAnEnabledItem) {
  EXPECT_TRUE(winsim::ChooseMenuCommand(owner, 40009));
  EXPECT_THAT(MenuMessages(), ::testing::ElementsAre(WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP,
                                                     0xC0000000u | 40009));
  for (const Received& r : Log()) {
    if (r.message == WM_ENTERMENULOOP) {
      // FALSE here marks a menu bar loop rather than a popup.
      EXPECT_EQ(r.wParam, WPARAM(FALSE));
    }
    if (r.message == WM_INITMENU) {
      EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(bar));
    }
    if (r.message == WM_INITMENUPOPUP) {
      EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(file));
      // The low word is the popup's position in the bar, and File is at 0.
      EXPECT_EQ(LOWORD(r.lParam), 0);
    }
  }
  Log().clear();
  // A grayed item is not chosen, yet the loop still runs to WM_EXITMENULOOP. An unknown id also
  // returns FALSE.
  EXPECT_FALSE(winsim::ChooseMenuCommand(owner, 40013));  // grayed
  EXPECT_EQ(MenuMessages().back(), UINT(WM_EXITMENULOOP));
  EXPECT_FALSE(winsim::ChooseMenuCommand(owner, 99));
  EXPECT_FALSE(winsim::MenuLoops().empty());
  EXPECT_FALSE(winsim::MenuLoops().back().popup);
}

// The owner that enables an item when its popup opens (WM_INITMENUPOPUP) lets it be chosen.
LRESULT CALLBACK EnablingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Enables 40013 in whichever popup is opening. WM_COMMAND is logged here so MenuMessages still
  // sees commands after this procedure replaces the owner's.
  if (message == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(wParam), 40013, MF_BYCOMMAND | MF_ENABLED);
  if (message == WM_COMMAND) Log().push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(MenuLoop, ItemsAreReadAfterTheOwnerPreparedThePopup) {
  SetWindowLongA(owner, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EnablingProc));
  // 40013 starts grayed, so it can be chosen only if the loop reads item states after
  // WM_INITMENUPOPUP.
  EXPECT_TRUE(winsim::ChooseMenuCommand(owner, 40013));
  EXPECT_EQ(MenuMessages().back(), 0xC0000000u | 40013);
}

HHOOK keyHook = nullptr;
std::vector<WPARAM> hookedKeys;
// A WH_GETMESSAGE hook records each WM_KEYDOWN taken off the queue, then passes the call on with
// CallNextHookEx.
LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && wParam == PM_REMOVE && msg->message == WM_KEYDOWN) hookedKeys.push_back(msg->wParam);
  return CallNextHookEx(keyHook, code, wParam, lParam);
}

TEST_F(MenuLoop, KeysPressedWhileAMenuIsOpenPassTheHooksButReachNoWindow) {
  HWND child = MakeChild(owner, 5);
  SetFocus(child);
  hookedKeys.clear();
  keyHook = SetWindowsHookExA(WH_GETMESSAGE, KeyHook, nullptr, GetCurrentThreadId());
  bool reached = true;
  bool inLoop = false;
  // Runs inside the loop and captures the locals by reference, which is why TearDown clears the
  // handler. PressKey reports whether the key reached a window.
  winsim::SetMenuHandler([&](const winsim::MenuLoopRecord&) {
    inLoop = winsim::InMenuLoop();
    reached = winsim::PressKey(VK_RETURN);
    return UINT(0);
  });
  TrackPopupMenu(edit, 0, 0, 0, 0, owner, nullptr);
  EXPECT_TRUE(inLoop);
  EXPECT_FALSE(winsim::InMenuLoop());
  EXPECT_FALSE(reached);
  EXPECT_THAT(hookedKeys, ::testing::ElementsAre(WPARAM(VK_RETURN)));
  // Once the loop has ended, the focused child receives the key, showing the block lasted only
  // while the menu was open.
  EXPECT_TRUE(winsim::PressKey(VK_RETURN));  // the menu is closed: the child gets keys again
  UnhookWindowsHookEx(keyHook);
}

}  // namespace
}  // namespace win32_test
