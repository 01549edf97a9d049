// Message boxes: what each box showed is recorded, and the control surface's handler answers
// (the box's default button without one).
#include "desktop_fixture.h"

namespace win32_test {
namespace {

using MessageBoxes = DesktopTest;

// No handler is set, so each box is answered by its default button.
TEST_F(MessageBoxes, MessageBoxIsRecordedAndAnsweredByItsDefaultButton) {
  HWND host = MakeTopLevel();
  // MB_OK has one button, so the answer is IDOK.
  EXPECT_EQ(MessageBoxA(host, "Failed\r\n", "Fennivar", MB_OK | MB_ICONERROR), IDOK);
  ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
  const winsim::MessageBoxRecord& box = winsim::MessageBoxes()[0];
  EXPECT_EQ(box.owner, host);
  EXPECT_EQ(box.text, "Failed\r\n");
  EXPECT_EQ(box.caption, "Fennivar");
  EXPECT_EQ(box.style, UINT(MB_OK | MB_ICONERROR));
  // indirect is false because the box came from MessageBoxA, not MessageBoxIndirectA.
  EXPECT_FALSE(box.indirect);

  struct Case {
    UINT style;
    int answer;
  };
  // The default is the first button unless MB_DEFBUTTONn says otherwise: MB_YESNO gives IDYES, and
  // with MB_DEFBUTTON2 its second button gives IDNO; MB_DEFBUTTON3 on MB_YESNOCANCEL picks Cancel.
  const Case cases[] = {{MB_YESNO, IDYES},
                        {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                        {MB_RETRYCANCEL, IDRETRY}};
  // Each box here has no owner and a null caption.
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "?", nullptr, c.style), c.answer);
  EXPECT_EQ(winsim::MessageBoxes().back().caption, "Error");  // Windows' caption for none
}

TEST_F(MessageBoxes, TheHandlerPlaysTheUser) {
  std::vector<std::string> seen;
  winsim::SetMessageBoxHandler([&](const winsim::MessageBoxRecord& box) {
    seen.push_back(box.text);
    // The handler's answer is returned even where it differs from the default; MB_YESNO alone
    // would have given IDYES.
    return IDNO;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Overwrite?", "Fennivar", MB_YESNO), IDNO);
  EXPECT_EQ(seen, (std::vector<std::string>{"Overwrite?"}));
  // Clearing empties the record of shown boxes.
  winsim::ClearMessageBoxes();
  EXPECT_TRUE(winsim::MessageBoxes().empty());
}

TEST_F(MessageBoxes, MessageBoxIndirectRecordsInstanceIconAndLanguage) {
  HWND host = MakeTopLevel();
  MSGBOXPARAMSA params{};
  params.cbSize = sizeof params;
  params.hwndOwner = host;
  params.hInstance = FennivarModule();
  params.lpszText = "Fennivar  ver.0.22";
  params.lpszCaption = "About Fennivar";
  params.dwStyle = MB_USERICON | MB_OK;
  // The icon is an integer resource id, recorded as the number 104.
  params.lpszIcon = MAKEINTRESOURCEA(104);
  params.dwLanguageId = LANG_USER_DEFAULT;
  EXPECT_EQ(MessageBoxIndirectA(&params), IDOK);
  ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
  const winsim::MessageBoxRecord& box = winsim::MessageBoxes()[0];
  EXPECT_TRUE(box.indirect);
  EXPECT_EQ(box.owner, host);
  EXPECT_EQ(box.instance, FennivarModule());
  EXPECT_EQ(box.icon, 104u);
  // LANG_USER_DEFAULT is recorded as its value.
  EXPECT_EQ(box.language, DWORD(0x400));
  // MB_OK is zero, so the style is only the MB_USERICON bit.
  EXPECT_EQ(box.style, UINT(0x80));
  EXPECT_EQ(box.caption, "About Fennivar");

  params.cbSize = 0;  // a wrong size is refused
  // The refused call returns 0 and records no box, so the count stays at one.
  EXPECT_EQ(MessageBoxIndirectA(&params), 0);
  EXPECT_EQ(winsim::MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace win32_test
