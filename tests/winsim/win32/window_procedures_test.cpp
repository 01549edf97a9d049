// Windows and their procedures: creation and destruction messages, subclassing chains through
// GetWindowLongA/SetWindowLongA and CallWindowProcA, text, sizes and window longs.
#include "desktop_fixture.h"

namespace win32_test {
namespace {

using WindowProcedures = DesktopTest;

// calls records, in order, which subclass saw each WM_USER.
std::vector<std::string> calls;
// These hold the procedure each subclass forwards to. They are filled from SetWindowLongA's return
// value before any message is sent, so they are never null when a subclass runs.
WNDPROC previousOfFirst = nullptr;
WNDPROC previousOfSecond = nullptr;

LRESULT CALLBACK FirstSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) calls.push_back("first");
  // Every message, not only WM_USER, is passed on to the procedure that FirstSubclass replaced.
  return CallWindowProcA(previousOfFirst, window, message, wParam, lParam);
}

LRESULT CALLBACK SecondSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    calls.push_back("second");
    if (wParam == 1) return 42;  // swallowed: the older procedures never see it
  }
  // Any other message, or WM_USER with a different wParam, goes on to FirstSubclass.
  return CallWindowProcA(previousOfSecond, window, message, wParam, lParam);
}

TEST_F(WindowProcedures, SubclassingChainsRunNewestFirstAndRestoreInReverse) {
  HWND host = MakeTopLevel();
  ASSERT_TRUE(host);
  // The class procedure comes back through GWL_WNDPROC as a LONG and is cast back to a WNDPROC.
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongA(host, GWL_WNDPROC));
  EXPECT_EQ(original, &RecordingProc);

  // SetWindowLongA returns the procedure it replaces. Each subclass therefore forwards to the one
  // installed before it: FirstSubclass to RecordingProc, and SecondSubclass to FirstSubclass.
  previousOfFirst = reinterpret_cast<WNDPROC>(
      SetWindowLongA(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(FirstSubclass)));
  previousOfSecond = reinterpret_cast<WNDPROC>(
      SetWindowLongA(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SecondSubclass)));
  EXPECT_EQ(previousOfFirst, &RecordingProc);
  EXPECT_EQ(previousOfSecond, &FirstSubclass);

  calls.clear();
  Log().clear();
  // The newest procedure runs first, so the order is SecondSubclass, then FirstSubclass, then
  // RecordingProc, which logs the message once.
  SendMessageA(host, WM_USER, 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(MessagesOf(host, WM_USER, WM_USER).size(), 1u);

  calls.clear();
  Log().clear();
  // SecondSubclass answers 42 directly. FirstSubclass and RecordingProc never run, so nothing is
  // recorded or logged after "second".
  EXPECT_EQ(SendMessageA(host, WM_USER, 1, 0), 42);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  EXPECT_TRUE(MessagesOf(host, WM_USER, WM_USER).empty());

  // Restoring in reverse order leaves the original procedure.
  SetWindowLongA(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previousOfSecond));
  // First putting back FirstSubclass and then RecordingProc undoes the two installs in reverse
  // order.
  SetWindowLongA(host, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previousOfFirst));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host, GWL_WNDPROC)), &RecordingProc);
}

TEST_F(WindowProcedures, CreationSendsCreateThenSizeWithTheClientArea) {
  HWND host = MakeTopLevel("Korvalis", WS_POPUP);
  ASSERT_TRUE(host);
  // Every message logged for the window during creation, in order: WM_NCCREATE, WM_CREATE,
  // WM_SIZE, WM_MOVE.
  EXPECT_EQ(MessagesOf(host, 0, 0xFFFF),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  char title[32];
  // The count excludes the terminator: "Korvalis" has 8 characters.
  EXPECT_EQ(GetWindowTextA(host, title, sizeof title), 8);
  EXPECT_STREQ(title, "Korvalis");
  EXPECT_EQ(GetWindowTextLengthA(host), 8);
}

TEST_F(WindowProcedures, DestroyWindowSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND host = MakeTopLevel();
  HWND child = MakeChild(host, 7);
  HWND grandChild = MakeChild(child, 8);
  Log().clear();
  ASSERT_TRUE(DestroyWindow(host));
  std::vector<std::pair<HWND, UINT>> order;
  // Only the destroy messages are kept, since the log may hold others.
  for (const Received& r : Log())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.window, r.message);
  // WM_DESTROY goes from the top of the tree down; WM_NCDESTROY comes back up from the deepest
  // child.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{host, WM_DESTROY},
                                                        {child, WM_DESTROY},
                                                        {grandChild, WM_DESTROY},
                                                        {grandChild, WM_NCDESTROY},
                                                        {child, WM_NCDESTROY},
                                                        {host, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(host));
  EXPECT_FALSE(IsWindow(grandChild));
  // The handle is already gone, so a second DestroyWindow fails. The live count shows the children
  // went with the host.
  EXPECT_FALSE(DestroyWindow(host));
  EXPECT_EQ(winsim::LiveWindowCount(), 0u);
}

TEST_F(WindowProcedures, DestroyingAnOwnerDestroysItsOwnedWindowsFirst) {
  HWND host = MakeTopLevel();
  // For a WS_POPUP window the parent argument makes host its owner, and GetParent reports that
  // owner.
  HWND owned = CreateWindowExA(0, "Recording", "Tool", WS_POPUP, 0, 0, 10, 10, host, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(GetParent(owned), host);
  Log().clear();
  DestroyWindow(host);
  ASSERT_GE(Log().size(), 1u);
  // The owned window's messages come before any of the owner's.
  EXPECT_EQ(Log().front().window, owned);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowProcedures, MoveWindowSendsTheNewClientSize) {
  HWND host = MakeTopLevel("Host", WS_POPUP);
  HWND child = MakeChild(host, 5);
  Log().clear();
  ASSERT_TRUE(MoveWindow(child, 8, 8, 120, 60, TRUE));
  auto sizes = MessagesOf(child, WM_SIZE, WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  // WM_SIZE packs the client width in the low word and the height in the high word.
  EXPECT_EQ(Log().back().lParam, MAKELPARAM(120, 60));
  RECT client;
  GetClientRect(child, &client);
  EXPECT_EQ(client.right, 120);
  EXPECT_EQ(client.bottom, 60);
  RECT screen;
  GetWindowRect(child, &screen);
  // A child's position is relative to the host's client origin. On a frameless popup that origin
  // is the window's corner, so the child's 8, 8 adds onto the host's 10, 20.
  EXPECT_EQ(screen.left, 10 + 8);  // the host's position, no frame on a WS_POPUP window
  EXPECT_EQ(screen.top, 20 + 8);
}

TEST_F(WindowProcedures, FramesTakeTheirSpaceFromTheClientArea) {
  HWND framed = MakeTopLevel("Framed", WS_OVERLAPPEDWINDOW);
  RECT client, window;
  GetClientRect(framed, &client);
  GetWindowRect(framed, &window);
  RECT adjusted = client;
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // AdjustWindowRectEx grows the client rectangle by the frame sizes, so the result must match the
  // window rectangle in both dimensions.
  EXPECT_EQ(adjusted.right - adjusted.left, window.right - window.left);
  EXPECT_EQ(adjusted.bottom - adjusted.top, window.bottom - window.top);
  EXPECT_LT(client.right, 300);
}

TEST_F(WindowProcedures, WindowLongsHoldIdsStylesAndUserData) {
  HWND host = MakeTopLevel();
  HWND child = MakeChild(host, 1234);
  EXPECT_EQ(GetWindowLongA(child, GWL_ID), 1234);
  EXPECT_EQ(GetDlgCtrlID(child), 1234);
  EXPECT_EQ(GetDlgItem(host, 1234), child);
  EXPECT_EQ(GetParent(child), host);
  EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD);
  // SetWindowLongA returns the old value: 0 at first, then the 77 just stored.
  EXPECT_EQ(SetWindowLongA(child, GWL_USERDATA, 77), 0);
  EXPECT_EQ(SetWindowLongA(child, GWL_USERDATA, 78), 77);
  EXPECT_EQ(GetWindowLongA(child, GWL_USERDATA), 78);
  // No extra bytes in this class: the index is refused.
  EXPECT_EQ(GetWindowLongA(child, 0), 0);
  // The refused index returns 0 and sets a nonzero last error, which tells it apart from a stored
  // 0.
  EXPECT_NE(GetLastError(), 0u);
}

TEST_F(WindowProcedures, FindWindowMatchesClassAndTitleIgnoringCase) {
  HWND host = MakeTopLevel("Korvalis Main");
  // Class names match regardless of case, and a null argument matches any value.
  EXPECT_EQ(FindWindowA("recording", nullptr), host);
  EXPECT_EQ(FindWindowA(nullptr, "KORVALIS MAIN"), host);
  EXPECT_EQ(FindWindowA("Recording", "other"), nullptr);
}

TEST_F(WindowProcedures, FocusMovesWithKillAndSetFocusMessages) {
  HWND host = MakeTopLevel();
  HWND a = MakeChild(host, 1);
  HWND b = MakeChild(host, 2);
  // SetFocus returns the window that had the focus before, and none did.
  EXPECT_EQ(SetFocus(a), nullptr);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  // Exactly two messages: WM_KILLFOCUS to the old window first, then WM_SETFOCUS to the new one.
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].window, a);
  EXPECT_EQ(Log()[0].message, UINT(WM_KILLFOCUS));
  EXPECT_EQ(Log()[1].window, b);
  EXPECT_EQ(Log()[1].message, UINT(WM_SETFOCUS));
  // A destroyed child gives the focus to its parent.
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), host);
}

TEST_F(WindowProcedures, ShowWindowChangesVisibilityOfTheTree) {
  HWND host = MakeTopLevel();
  HWND child = MakeChild(host, 1);
  // A window counts as visible only if its ancestors are visible too, and the host starts hidden.
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // ShowWindow returns whether the window was visible before the call: false the first time, true
  // the second.
  EXPECT_FALSE(ShowWindow(host, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(host, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(host));
}

TEST_F(WindowProcedures, RegisteringAClassTwiceFails) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "RECORDING";
  // Class names compare without regard to case, so "RECORDING" collides with the fixture's class.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  // A class that was never registered makes creation return null.
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace
}  // namespace win32_test
