// The thread's message queue and WH_GETMESSAGE hooks: posting and taking messages, keyboard
// translation, and hooks that see, change or null messages on their way to the windows.
#include <thread>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

using MessageQueue = DesktopTest;

// Hook procedures get no context pointer, so what they share with the tests lives in these
// globals; each test sets up the globals it uses.
HHOOK hookHandle = nullptr;
std::vector<std::pair<WPARAM, UINT>> hookSaw;  // (removal flag, message)
// Switches GetMessageHook from watching messages to blanking key messages.
bool nullKeys = false;

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION) {
    hookSaw.emplace_back(wParam, msg->message);
    // Only key messages that are being removed are blanked; a PM_NOREMOVE peek still sees the key,
    // while the window, which gets the removed copy, sees WM_NULL instead.
    if (nullKeys && wParam == PM_REMOVE && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
      msg->message = WM_NULL;
      msg->wParam = 0;
      msg->lParam = 0;
    }
  }
  // Every call goes on down the chain, so hooks installed earlier still run.
  return CallNextHookEx(hookHandle, code, wParam, lParam);
}

std::vector<std::string> chainOrder;
HHOOK olderHook = nullptr;
HHOOK newerHook = nullptr;

LRESULT CALLBACK OlderHook(int code, WPARAM wParam, LPARAM lParam) {
  chainOrder.push_back("older");
  return CallNextHookEx(olderHook, code, wParam, lParam);
}

LRESULT CALLBACK NewerHookThatLeaves(int code, WPARAM wParam, LPARAM lParam) {
  chainOrder.push_back("newer");
  // The handle is copied before being cleared, because CallNextHookEx below still needs it to
  // reach the older hook.
  HHOOK self = newerHook;
  UnhookWindowsHookEx(newerHook);  // as a dialog that closes while it handles a key
  newerHook = nullptr;
  return CallNextHookEx(self, code, wParam, lParam);
}

TEST_F(MessageQueue, PeekWithoutRemovingLeavesTheMessage) {
  HWND host = MakeTopLevel();
  ASSERT_TRUE(PostMessageA(host, WM_USER + 1, 5, 6));
  MSG msg{};
  // A PM_NOREMOVE peek returns the message and leaves it queued; the PM_REMOVE peek takes it, and
  // the third peek finds the queue empty.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, host);
  EXPECT_EQ(msg.message, UINT(WM_USER + 1));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(msg.lParam, 6);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersSelectByWindowAndMessageRange) {
  HWND a = MakeTopLevel("a");
  HWND b = MakeTopLevel("b");
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(b, WM_USER + 3, 0, 0);
  MSG msg{};
  // The window filter skips a's earlier message and takes b's first.
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 2));
  // The range filter picks WM_USER + 3 over the earlier WM_USER + 2 message, which a's WM_USER + 1
  // also falls outside of.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_USER + 3));
  // With no filter, the one message left, a's, comes back.
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.hwnd, a);
}

TEST_F(MessageQueue, GetMessageReturnsFalseForQuit) {
  PostQuitMessage(3);
  MSG msg{};
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  // PostQuitMessage's exit code arrives in wParam, and GetMessage returns FALSE for WM_QUIT.
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueue, GetMessageWaitsForAMessageThatPassesItsFilter) {
  HWND waited = MakeTopLevel("waited");
  HWND other = MakeTopLevel("other");
  PostMessageA(other, WM_USER, 0, 0);  // queued, but not for the filter
  // Another thread posts to the window; the message lands in the window's thread's queue.
  std::thread poster([waited] { PostMessageA(waited, WM_USER + 7, 1, 2); });
  MSG msg{};
  // The queued message is for other, so GetMessage has to wait until the poster thread's message
  // for waited arrives.
  EXPECT_TRUE(GetMessageA(&msg, waited, 0, 0));
  poster.join();
  EXPECT_EQ(msg.hwnd, waited);
  EXPECT_EQ(msg.message, UINT(WM_USER + 7));
  // The message that failed the filter was left in the queue.
  EXPECT_TRUE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, TranslateMessageTurnsPrintableKeysIntoCharacters) {
  HWND host = MakeTopLevel();
  SetFocus(host);
  Log().clear();
  EXPECT_TRUE(winsim::PressKey('A'));
  // WM_CHAR is logged after the key's down and up messages.
  EXPECT_EQ(MessagesOf(host, WM_KEYFIRST, WM_KEYLAST),
            (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
  const Received& character = Log().back();
  // Without Shift the character for the 'A' key is lowercase.
  EXPECT_EQ(character.wParam, WPARAM('a'));

  winsim::SetKeyDown(VK_SHIFT, true);
  // A held key has the high bit of GetKeyState set, which makes the value negative.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  Log().clear();
  winsim::PressKey('A');
  EXPECT_EQ(Log().back().wParam, WPARAM('A'));
  // Shift is released again so the F5 press below is unshifted.
  winsim::SetKeyDown(VK_SHIFT, false);

  Log().clear();
  winsim::PressKey(VK_F5);  // no character
  EXPECT_EQ(MessagesOf(host, WM_CHAR, WM_CHAR).size(), 0u);
}

TEST_F(MessageQueue, HooksSeeEveryMessageTakenWithItsRemovalFlag) {
  HWND host = MakeTopLevel();
  hookSaw.clear();
  nullKeys = false;
  hookHandle = SetWindowsHookExA(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hookHandle);
  PostMessageA(host, WM_USER, 0, 0);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  // The hook sees the PM_NOREMOVE peek too, and its wParam tells the two peeks apart.
  EXPECT_EQ(hookSaw, (std::vector<std::pair<WPARAM, UINT>>{{PM_NOREMOVE, WM_USER}, {PM_REMOVE, WM_USER}}));
  EXPECT_TRUE(UnhookWindowsHookEx(hookHandle));
  // A handle that is already unhooked is refused.
  EXPECT_FALSE(UnhookWindowsHookEx(hookHandle));
}

TEST_F(MessageQueue, AHookThatNullsAKeyKeepsItFromTheWindow) {
  HWND host = MakeTopLevel();
  SetFocus(host);
  nullKeys = true;
  hookHandle = SetWindowsHookExA(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
  Log().clear();
  // With the key blanked, PressKey returns false and the window logs no key messages; without the
  // hook it returns true.
  EXPECT_FALSE(winsim::PressKey(VK_ESCAPE));
  EXPECT_TRUE(MessagesOf(host, WM_KEYFIRST, WM_KEYLAST).empty());
  UnhookWindowsHookEx(hookHandle);
  nullKeys = false;
  EXPECT_TRUE(winsim::PressKey(VK_ESCAPE));
}

TEST_F(MessageQueue, TheChainRunsNewestFirstEvenWhenAHookRemovesItself) {
  HWND host = MakeTopLevel();
  olderHook = SetWindowsHookExA(WH_GETMESSAGE, OlderHook, nullptr, GetCurrentThreadId());
  // Installed last, so it runs first.
  newerHook = SetWindowsHookExA(WH_GETMESSAGE, NewerHookThatLeaves, nullptr, GetCurrentThreadId());
  chainOrder.clear();
  PostMessageA(host, WM_USER, 0, 0);
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(chainOrder, (std::vector<std::string>{"newer", "older"}));
  chainOrder.clear();
  PostMessageA(host, WM_USER, 0, 0);
  PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
  // The newer hook removed itself during the first message, so the second message only reaches the
  // older hook.
  EXPECT_EQ(chainOrder, (std::vector<std::string>{"older"}));
}

TEST_F(MessageQueue, WindowsThatNeedPaintingGetWmPaintWhenTheQueueIsEmpty) {
  HWND host = MakeTopLevel();
  ShowWindow(host, SW_SHOW);
  Log().clear();
  // Pumping an empty queue sends WM_PAINT to the shown window, whose client area still needs
  // painting.
  winsim::PumpMessages();
  EXPECT_EQ(MessagesOf(host, WM_PAINT, WM_PAINT).size(), 1u);
  Log().clear();
  // Painting validated the window, so a second pump sends no WM_PAINT.
  winsim::PumpMessages();  // painted: nothing more to do
  EXPECT_TRUE(MessagesOf(host, WM_PAINT, WM_PAINT).empty());
  InvalidateRect(host, nullptr, TRUE);
  // UpdateWindow sends WM_PAINT straight away, without a pump.
  UpdateWindow(host);
  EXPECT_EQ(MessagesOf(host, WM_PAINT, WM_PAINT).size(), 1u);
}

TEST_F(MessageQueue, PostingToADestroyedWindowFails) {
  HWND host = MakeTopLevel();
  DestroyWindow(host);
  EXPECT_FALSE(PostMessageA(host, WM_USER, 0, 0));
  // The failed post reports the handle as invalid.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
}  // namespace win32_test
