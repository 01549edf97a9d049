// The log window's dialog 105 built from the plug-in's resource script: pixel sizes from dialog
// units, controls with their ids, classes and styles, WM_INITDIALOG, the first focus, the colours
// a read-only edit asks for, and closing.
#include "desktop_fixture.h"

namespace win32_test {
namespace {

// Every message the dialog procedure receives, in order, for the tests to search afterwards.
std::vector<Received> dialogLog;
// Created fresh in each SetUp and handed back for WM_CTLCOLORSTATIC. The colour test compares the
// brush the edit received against it.
HBRUSH whiteBrush = nullptr;

// Returning TRUE to WM_INITDIALOG lets the dialog manager focus the first tab stop. IDCANCEL is
// handled with DestroyWindow because the dialog is modeless. Returning FALSE leaves every other
// message, WM_CTLCOLORBTN included, to the default.
INT_PTR CALLBACK LogLikeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  dialogLog.push_back({dialog, message, wParam, lParam});
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        DestroyWindow(dialog);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, OPAQUE);
      SetTextColor(dc, 0x000000);
      SetBkColor(dc, 0xFFFFFF);
      // The brush goes back as INT_PTR, the way a dialog procedure answers a control colour
      // message.
      return reinterpret_cast<INT_PTR>(whiteBrush);
    }
    default:
      return FALSE;
  }
}

class LogDialog : public DesktopTest {
 protected:
  // The dialog is created hidden, since its template has no WS_VISIBLE. The 1234 passed here
  // arrives as lParam of WM_INITDIALOG.
  void SetUp() override {
    DesktopTest::SetUp();
    dialogLog.clear();
    whiteBrush = CreateSolidBrush(0xFFFFFF);
    host = MakeTopLevel("Korvalis", WS_POPUP | WS_VISIBLE);
    dialog = CreateDialogParamA(FennivarModule(), MAKEINTRESOURCEA(105), host, LogLikeProc, 1234);
    ASSERT_TRUE(dialog);
  }

  // A control's rectangle in the dialog's client coordinates.
  RECT ControlRect(int id) {
    // Both corners are converted, so the result is a rectangle in dialog client coordinates rather
    // than a width and height.
    RECT rect;
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT topLeft{rect.left, rect.top}, bottomRight{rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  }

  HWND host = nullptr;
  HWND dialog = nullptr;
};

// Compares width and height rather than right and bottom, so expectations can be written the way a
// template states them.
void ExpectRect(const RECT& rect, LONG left, LONG top, LONG width, LONG height) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right - rect.left, width);
  EXPECT_EQ(rect.bottom - rect.top, height);
}

TEST_F(LogDialog, SizesComeFromDialogUnitsWithSixByThirteenBaseUnits) {
  RECT client;
  GetClientRect(dialog, &client);
  // X units are a quarter of 6 pixels and Y units an eighth of 13, with integer division
  // truncating: 321 * 6 / 4 = 1926 / 4 = 481.
  EXPECT_EQ(client.right, 321 * 6 / 4);   // 481
  EXPECT_EQ(client.bottom, 204 * 13 / 8);  // 331
  ExpectRect(ControlRect(1001), 7 * 6 / 4, 7 * 13 / 8, 307 * 6 / 4, 175 * 13 / 8);
  ExpectRect(ControlRect(IDCANCEL), 140 * 6 / 4, 186 * 13 / 8, 50 * 6 / 4, 14 * 13 / 8);
  RECT units{0, 0, 4, 8};
  // Mapping 4 by 8 units gives back the base units themselves, 6 by 13.
  MapDialogRect(dialog, &units);
  EXPECT_EQ(units.right, 6);
  EXPECT_EQ(units.bottom, 13);
}

TEST_F(LogDialog, TheDialogAndItsControlsCarryTheTemplate) {
  char text[64];
  GetWindowTextA(dialog, text, sizeof text);
  EXPECT_STREQ(text, "Fennivar Log");
  GetClassNameA(dialog, text, sizeof text);
  EXPECT_STREQ(text, "#32770");
  EXPECT_EQ(GetParent(dialog), host);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
  EXPECT_EQ(style, DWORD(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
  EXPECT_FALSE(IsWindowVisible(dialog));  // not visible until shown

  HWND edit = GetDlgItem(dialog, 1001);
  GetClassNameA(edit, text, sizeof text);
  EXPECT_STREQ(text, "EDIT");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)),
            DWORD(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_WANTRETURN | WS_VSCROLL |
                  WS_BORDER | WS_TABSTOP));

  HWND close = GetDlgItem(dialog, IDCANCEL);
  GetClassNameA(close, text, sizeof text);
  EXPECT_STREQ(text, "BUTTON");
  GetDlgItemTextA(dialog, IDCANCEL, text, sizeof text);
  EXPECT_STREQ(text, "Close");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(close, GWL_STYLE)),
            DWORD(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP));
}

TEST_F(LogDialog, InitDialogGetsTheParamAndTrueGivesTheFirstTabStopTheFocus) {
  auto init = std::find_if(dialogLog.begin(), dialogLog.end(),
                           [](const Received& r) { return r.message == WM_INITDIALOG; });
  ASSERT_NE(init, dialogLog.end());
  // The dialog's first tab stop is the edit, and WM_INITDIALOG names it in wParam as the control
  // to receive the focus.
  EXPECT_EQ(init->lParam, 1234);
  HWND edit = GetDlgItem(dialog, 1001);
  EXPECT_EQ(reinterpret_cast<HWND>(init->wParam), edit);
  EXPECT_EQ(GetFocus(), edit);
  // Focus given back to the dialog goes to the control that had it last.
  SetFocus(host);
  SetFocus(dialog);
  EXPECT_EQ(GetFocus(), edit);
}

TEST_F(LogDialog, AReadOnlyEditPaintsWithTheColoursItsDialogAnswers) {
  HWND edit = GetDlgItem(dialog, 1001);
  // A record with message 0 means the edit has not asked for colours yet.
  EXPECT_EQ(winsim::LastCtlColor(edit).message, 0u);  // not painted while hidden
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  winsim::CtlColorRecord colors = winsim::LastCtlColor(edit);
  EXPECT_EQ(colors.message, UINT(WM_CTLCOLORSTATIC));
  EXPECT_EQ(colors.backgroundMode, OPAQUE);
  EXPECT_EQ(colors.textColor, COLORREF(0x000000));
  EXPECT_EQ(colors.backgroundColor, COLORREF(0xFFFFFF));
  EXPECT_EQ(colors.brush, whiteBrush);
  // A push button asks for button colours, which this dialog leaves to the default.
  winsim::CtlColorRecord button = winsim::LastCtlColor(GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(button.message, UINT(WM_CTLCOLORBTN));
  EXPECT_EQ(button.backgroundColor, COLORREF(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(LogDialog, TheCloseBoxBecomesIdCancelAndTheProcedureDestroysTheDialog) {
  // SC_CLOSE becomes WM_CLOSE, and the default answer to WM_CLOSE posts IDCANCEL. The dialog
  // survives until the queue is pumped.
  SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(IsWindow(dialog));  // WM_CLOSE posts the command
  winsim::PumpMessages();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(GetDlgItem(dialog, 1001)));
  auto destroy = std::find_if(dialogLog.begin(), dialogLog.end(),
                              [](const Received& r) { return r.message == WM_DESTROY; });
  EXPECT_NE(destroy, dialogLog.end());
}

TEST_F(LogDialog, TheCloseButtonClicks) {
  // Unlike the close box, the click removes the dialog without any pumping of the queue.
  SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(LogDialog, AMissingTemplateGivesNoDialog) {
  // Template 999 is not in the module, so no dialog is made and the last error names the missing
  // resource.
  EXPECT_EQ(CreateDialogParamA(FennivarModule(), MAKEINTRESOURCEA(999), host, LogLikeProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace
}  // namespace win32_test
