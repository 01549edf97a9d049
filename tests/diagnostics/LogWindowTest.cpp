// The log window: contents, appending, layout, colours and keyboard routing.
#include <gtest/gtest.h>

#include "DiagnosticsFixture.h"

namespace {

// Builds what the edit control should hold: every stored line, each one followed by CR LF, the
// last included.
std::string AllLinesText() {
  std::string text;
  for (const std::string& line : LogLines()) text += line + "\r\n";
  return text;
}

std::string EditText(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kLogEditControlId);
  // The size is the length plus one for the terminator GetWindowTextA writes; the resize then
  // trims to the count it returns.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND dialog, int id) {
  RECT child{};
  GetWindowRect(GetDlgItem(dialog, id), &child);
  POINT topLeft{child.left, child.top};
  POINT bottomRight{child.right, child.bottom};
  // Each corner is converted on its own, since ScreenToClient takes one point.
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// 200 lines overflow the view; a first visible line past the count minus 100 means the view was
// scrolled to the end.
TEST_F(DiagnosticsTest, OpenShowsEveryLineScrolledToTheEnd) {
  for (int i = 0; i < 200; ++i) WriteLog("line " + std::to_string(i) + "\n");
  OpenLogWindow();
  HWND dialog = LogWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(EditText(dialog), AllLinesText());
  HWND edit = GetDlgItem(dialog, kLogEditControlId);
  const LRESULT lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
  const LRESULT firstVisible = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(firstVisible, lines - 100);  // the last line is in view, not the first
  char title[64] = {};
  GetWindowTextA(dialog, title, sizeof title);
  EXPECT_STREQ(title, "Fennivar Log");
}

// With the caret at 0, inserting at the selection would put the text at the start; the end must
// still be the new lines. 13 is the length of "after\r\nmore\r\n": 5 + 2 + 4 + 2.
TEST_F(DiagnosticsTest, WritesWhileOpenAppendAtTheEndWhereverTheCaretIs) {
  WriteLog("before\n");
  OpenLogWindow();
  HWND dialog = LogWindow();
  ASSERT_NE(dialog, nullptr);
  HWND edit = GetDlgItem(dialog, kLogEditControlId);
  SendMessageA(edit, EM_SETSEL, 0, 0);  // the user clicked at the start
  WriteLog("after\nmore");
  const std::string text = EditText(dialog);
  EXPECT_EQ(text, AllLinesText());
  EXPECT_EQ(text.substr(text.size() - 13), "after\r\nmore\r\n");
}

// A second open reuses the existing dialog rather than creating another, and takes focus back from
// the host.
TEST_F(DiagnosticsTest, OpeningAgainFocusesTheSameWindow) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  SetFocus(host_);
  OpenLogWindow();
  EXPECT_EQ(LogWindow(), dialog);
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == dialog || IsChild(dialog, focus));  // the dialog passes focus to a control
}

// IDCANCEL destroys the dialog and clears LogWindow(); a line written while closed is only in
// LogLines, so reopening fills the edit from the store.
TEST_F(DiagnosticsTest, CloseButtonDestroysAndReopeningShowsEverything) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  EXPECT_EQ(LogWindow(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  WriteLog("written while closed\n");
  OpenLogWindow();
  ASSERT_NE(LogWindow(), nullptr);
  EXPECT_EQ(EditText(LogWindow()), AllLinesText());
}

// WM_CLOSE ends in a posted message, so the queue must be pumped before the window is gone.
TEST_F(DiagnosticsTest, CaptionCloseBoxClosesTheWindow) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  SendMessageA(dialog, WM_CLOSE, 0, 0);  // the dialog manager posts IDCANCEL for it
  winsim::PumpMessages();
  EXPECT_EQ(LogWindow(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
}

// 500 lines of 99 characters plus CR LF come to 50,500 characters, all of which must be present.
TEST_F(DiagnosticsTest, LongRunningLogKeepsShowingNewLines) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  const std::string line(99, 'x');
  for (int i = 0; i < 500; ++i) WriteLog(line + "\n");  // far beyond an edit control's default limit
  EXPECT_EQ(EditText(dialog), AllLinesText());
}

// The parameter is the client size sent in WM_SIZE.
class LogWindowLayoutTest : public DiagnosticsTest, public ::testing::WithParamInterface<SIZE> {};

// The edit keeps 8 pixels on each side and 34 below (42 = 8 + 34); the 76 by 23 button sits 29
// above the bottom and is centred: a width of 482 gives 241 - 38 = 203.
TEST_P(LogWindowLayoutTest, MarginsAndCentredCloseButton) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  ASSERT_NE(dialog, nullptr);
  const SIZE size = GetParam();
  SendMessageA(dialog, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
  const RECT edit = ChildRect(dialog, kLogEditControlId);
  EXPECT_EQ(edit.left, 8);
  EXPECT_EQ(edit.top, 8);
  EXPECT_EQ(edit.right - edit.left, size.cx - 16);
  EXPECT_EQ(edit.bottom - edit.top, size.cy - 42);
  const RECT button = ChildRect(dialog, IDCANCEL);
  EXPECT_EQ(button.left, size.cx / 2 - 38);
  EXPECT_EQ(button.top, size.cy - 29);
  EXPECT_EQ(button.right - button.left, 76);
  EXPECT_EQ(button.bottom - button.top, 23);
}

// 1001 checks integer halving, 500 - 38 = 462; at 120 by 80 the edit is 104 by 38 and the button
// top is 51.
INSTANTIATE_TEST_SUITE_P(Sizes, LogWindowLayoutTest,
                         ::testing::Values(SIZE{482, 331}, SIZE{300, 200}, SIZE{1001, 757}, SIZE{120, 80}));

// SetWindowPos sets the outer size; the layout follows the smaller client area, hence comparing
// against GetClientRect.
TEST_F(DiagnosticsTest, ResizingTheWindowLaysItOutForTheNewClientArea) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  SetWindowPos(dialog, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT edit = ChildRect(dialog, kLogEditControlId);
  EXPECT_EQ(edit.right, client.right - 8);
  EXPECT_EQ(edit.bottom, client.bottom - 34);
  const RECT button = ChildRect(dialog, IDCANCEL);
  EXPECT_EQ(button.top, client.bottom - 29);
}

// UpdateWindow makes the edit paint, so the colour message it sends is recorded; the white brush
// must also still be alive.
TEST_F(DiagnosticsTest, LogTextIsBlackOnWhite) {
  WriteLog("coloured\n");
  OpenLogWindow();
  HWND dialog = LogWindow();
  HWND edit = GetDlgItem(dialog, kLogEditControlId);
  UpdateWindow(dialog);
  const winsim::CtlColorRecord colour = winsim::LastCtlColor(edit);
  EXPECT_EQ(colour.message, static_cast<UINT>(WM_CTLCOLORSTATIC));
  EXPECT_EQ(colour.backgroundMode, OPAQUE);
  EXPECT_EQ(colour.textColor, 0x000000u);
  EXPECT_EQ(colour.backgroundColor, 0xFFFFFFu);
  const winsim::GdiObjectInfo brush = winsim::DescribeGdiObject(colour.brush);
  EXPECT_TRUE(brush.alive);
  EXPECT_EQ(brush.kind, "brush");
  EXPECT_EQ(brush.color, 0xFFFFFFu);
}

// Called directly with the button as the control; FALSE tells the dialog manager the procedure did
// not handle the message.
TEST_F(DiagnosticsTest, OtherControlsKeepTheDialogColours) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  HDC dc = GetDC(dialog);
  EXPECT_EQ(LogDialogProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL))),
            FALSE);  // left to the dialog manager's default colours
  ReleaseDC(dialog, dc);
}

// The brush outlives CloseLogWindow: reopening hands out the same handle and the live GDI object
// count does not grow.
TEST_F(DiagnosticsTest, TheWhiteBrushIsMadeOnceForThePluginsLife) {
  OpenLogWindow();
  UpdateWindow(LogWindow());
  HBRUSH first = winsim::LastCtlColor(GetDlgItem(LogWindow(), kLogEditControlId)).brush;
  CloseLogWindow();
  const size_t objects = winsim::LiveGdiObjectCount();
  OpenLogWindow();
  UpdateWindow(LogWindow());
  EXPECT_EQ(winsim::LastCtlColor(GetDlgItem(LogWindow(), kLogEditControlId)).brush, first);
  EXPECT_EQ(winsim::LiveGdiObjectCount(), objects);
}

// PressKey returns whether the host got the key; false here, and Escape closes the dialog as Close
// does.
TEST_F(DiagnosticsTest, EscapeClosesTheWindowAndNeverReachesTheHost) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(winsim::PressKey(VK_ESCAPE));
  EXPECT_EQ(LogWindow(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
}

// Tab moves between the two controls in both directions without closing the dialog.
TEST_F(DiagnosticsTest, TabMovesTheFocusInsideTheDialog) {
  OpenLogWindow();
  HWND dialog = LogWindow();
  HWND edit = GetDlgItem(dialog, kLogEditControlId);
  HWND button = GetDlgItem(dialog, IDCANCEL);
  SetFocus(edit);
  EXPECT_FALSE(winsim::PressKey(VK_TAB));
  EXPECT_EQ(GetFocus(), button);
  EXPECT_FALSE(winsim::PressKey(VK_TAB));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(LogWindow(), dialog);
}

// With the dialog gone, Escape goes to the host again.
TEST_F(DiagnosticsTest, KeysReachTheHostWhenTheLogWindowIsClosed) {
  OpenLogWindow();
  CloseLogWindow();
  SetFocus(host_);
  EXPECT_TRUE(winsim::PressKey(VK_ESCAPE));
}

}  // namespace
