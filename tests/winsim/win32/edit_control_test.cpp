// The edit control: selection, replacing it within the text limit, WM_SETTEXT outside the
// limit, line counting and scrolling, reading one line, typing into read-only and writable edits.
#include <algorithm>
#include <cstring>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

class EditControl : public DesktopTest {
 protected:
  HWND MakeEdit(DWORD style, int height = 13 * 4) {
    host = MakeTopLevel("Host", WS_POPUP | WS_VISIBLE);
    return CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, height, host,
                           reinterpret_cast<HMENU>(UINT_PTR(1001)), nullptr, nullptr);
  }
  std::string Text(HWND edit) {
    std::string text(GetWindowTextLengthA(edit) + 1, '\0');
    text.resize(GetWindowTextA(edit, text.data(), static_cast<int>(text.size())));
    return text;
  }
  static std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    LRESULT packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                  reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(packed, MAKELONG(start, end));
    return {start, end};
  }
  static void Replace(HWND edit, const char* text) {
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  }

  HWND host = nullptr;
};

TEST_F(EditControl, SetSelFollowsItsRules) {
  HWND edit = MakeEdit(ES_MULTILINE);
  SetWindowTextA(edit, "abcdef");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(0), DWORD(0)));
  struct Case {
    int start, end;
    DWORD wantStart, wantEnd;
  };
  const Case cases[] = {
      {1, 3, 1, 3},     // plain
      {4, 2, 2, 4},     // reversed: reported in order
      {0, -1, 0, 6},    // everything
      {2, 100, 2, 6},   // past the end
      {-1, 0, 6, 6},    // deselect: the caret stays at the end of the last selection
      {6, 6, 6, 6},     // the end, as the log appends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.end);
    SendMessageA(edit, EM_SETSEL, c.start, c.end);
    EXPECT_EQ(Selection(edit), std::make_pair(c.wantStart, c.wantEnd));
  }
}

TEST_F(EditControl, ReplaceSelReplacesTheSelectionAndLeavesTheCaretAfterIt) {
  HWND edit = MakeEdit(ES_MULTILINE);
  SetWindowTextA(edit, "hello world");
  SendMessageA(edit, EM_SETSEL, 6, 11);
  Replace(edit, "there");
  EXPECT_EQ(Text(edit), "hello there");
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD(11), DWORD(11)));
  Replace(edit, "!\r\n");
  EXPECT_EQ(Text(edit), "hello there!\r\n");
}

TEST_F(EditControl, TheLimitBindsReplaceSelButNotSetText) {
  HWND edit = MakeEdit(ES_MULTILINE);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 32767);
  SendMessageA(edit, EM_SETLIMITTEXT, 5, 0);
  SetWindowTextA(edit, "1234567");  // not limited
  EXPECT_EQ(Text(edit), "1234567");
  SendMessageA(edit, EM_SETSEL, 7, 7);
  Replace(edit, "8");  // already over the limit: nothing fits
  EXPECT_EQ(Text(edit), "1234567");
  SendMessageA(edit, EM_SETSEL, 0, 4);
  Replace(edit, "abcd");  // 3 left + 2 that fit
  EXPECT_EQ(Text(edit), "ab567");
  // A double-byte character is never split: 日 (0x93 0xFA) does not fit in one byte.
  SendMessageA(edit, EM_SETSEL, 0, 1);
  Replace(edit, "\x93\xFA");
  EXPECT_EQ(Text(edit), "b567");
  // 0 raises the limit to the most a multi-line edit holds.
  SendMessageA(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)), 0xFFFFFFFFu);
  HWND single = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, host, nullptr, nullptr, nullptr);
  SendMessageA(single, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageA(single, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditControl, LinesCountAndScrollWithinTheText) {
  HWND edit = MakeEdit(ES_MULTILINE, 13 * 4);  // four visible lines
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
  SetWindowTextA(edit, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 10);  // the empty last line counts
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(SendMessageA(edit, EM_LINESCROLL, 0, 3));
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  SendMessageA(edit, EM_LINESCROLL, 0, 100);  // no further than the last page
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 10 - 4);
  SendMessageA(edit, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // Appending at the end brings the caret's line into view.
  SendMessageA(edit, EM_SETSEL, 100, 100);
  Replace(edit, "10\r\n11\r\n");
  EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 12 - 4);
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 3);
}

TEST_F(EditControl, SingleLineEditsDoNotScroll) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetWindowTextA(edit, "a\r\nb");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessageA(edit, EM_LINESCROLL, 0, 1));
}

TEST_F(EditControl, TypingHonoursReadOnlyAndTheLimit) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL);
  SetFocus(edit);
  winsim::PressKey('H');
  winsim::PressKey('I');
  winsim::PressKey(VK_BACK);
  EXPECT_EQ(Text(edit), "h");
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  winsim::PressKey('X');
  EXPECT_EQ(Text(edit), "h");
  // Programs still change a read-only edit.
  Replace(edit, "ey");
  EXPECT_EQ(Text(edit), "hey");
}

TEST_F(EditControl, ColoursDependOnReadOnlyAndEnabled) {
  struct Case {
    DWORD style;
    UINT message;
  };
  const Case cases[] = {{ES_READONLY, WM_CTLCOLORSTATIC},
                        {WS_DISABLED, WM_CTLCOLORSTATIC},
                        {0, WM_CTLCOLOREDIT}};
  for (const Case& c : cases) {
    HWND edit = MakeEdit(c.style);
    UpdateWindow(host);
    winsim::CtlColorRecord colors = winsim::LastCtlColor(edit);
    EXPECT_EQ(colors.message, c.message);
    // The default answer: window colours for a writable edit, the face colour else.
    COLORREF background = c.message == WM_CTLCOLOREDIT ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(colors.backgroundColor, background);
    EXPECT_TRUE(winsim::DescribeGdiObject(colors.brush).alive);
  }
}

// Line starts found by scanning the whole text, to check the control's kept ones against.
std::vector<LRESULT> ScannedLineStarts(const std::string& text) {
  std::vector<LRESULT> starts{0};
  for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos + 2))
    starts.push_back(static_cast<LRESULT>(pos + 2));
  return starts;
}

TEST_F(EditControl, LinesFollowEditsAnywhereInTheText) {
  HWND edit = MakeEdit(ES_MULTILINE);
  struct Step {
    int start, end;        // the selection replaced
    const char* insertion; // or null: SetWindowText of `text`
    const char* text;      // the text afterwards
  };
  const Step steps[] = {
      {0, 0, nullptr, "ab\r\ncd\r"},
      {7, 7, "\nef", "ab\r\ncd\r\nef"},         // a line break completed across the old end
      {3, 4, "", "ab\rcd\r\nef"},                 // a break undone in the middle
      {3, 3, "\n", "ab\r\ncd\r\nef"},           // and made again
      {1, 7, "X\r\n\r\nY", "aX\r\n\r\nY\nef"},  // lines replaced by others
      {10, 10, "\r\ng\r\n", "aX\r\n\r\nY\nef\r\ng\r\n"},
      {0, 0, nullptr, "one\r\ntwo"},             // the whole text replaced
      {8, 8, "\r\nthree\r\n", "one\r\ntwo\r\nthree\r\n"},
      {0, -1, "", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "after \"" << step.text << "\"");
    if (step.insertion) {
      SendMessageA(edit, EM_SETSEL, step.start, step.end);
      Replace(edit, step.insertion);
    } else {
      SetWindowTextA(edit, step.text);
    }
    ASSERT_EQ(Text(edit), step.text);
    const std::string text = step.text;
    const std::vector<LRESULT> starts = ScannedLineStarts(text);
    ASSERT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(starts.size()));
    for (size_t line = 0; line < starts.size(); ++line)
      EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, line, 0), starts[line]) << "line " << line;
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, starts.size(), 0), -1);
    for (size_t position = 0; position <= text.size(); ++position) {
      // A position counts as on the line after every CR LF whose CR comes before it.
      const LRESULT line = std::upper_bound(starts.begin(), starts.end(), static_cast<LRESULT>(position) + 1) -
                           starts.begin() - 1;
      EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, position, 0), line) << "position " << position;
    }
  }
}

TEST_F(EditControl, GetLineAndLineLengthReadOneLineWithoutItsBreak) {
  HWND edit = MakeEdit(ES_MULTILINE);
  SetWindowTextA(edit, "first\r\n\r\nthird line");
  auto getLine = [&](int line, WORD room) {
    std::vector<char> buffer(std::max<size_t>(room, sizeof(WORD)) + 1, '#');
    std::memcpy(buffer.data(), &room, sizeof room);
    const LRESULT copied = SendMessageA(edit, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(copied));
  };
  EXPECT_EQ(getLine(0, 64), "first");
  EXPECT_EQ(getLine(1, 64), "");
  EXPECT_EQ(getLine(2, 64), "third line");
  EXPECT_EQ(getLine(2, 5), "third");  // no more than the buffer holds, and no terminator
  EXPECT_EQ(getLine(3, 64), "");       // past the last line
  struct Case {
    int position;
    LRESULT length;
  };
  const Case cases[] = {{0, 5}, {5, 5}, {7, 0}, {8, 10}, {18, 10}, {100, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, c.position, 0), c.length) << "position " << c.position;
  // -1: what the selection's lines hold outside the selection ("fi" and " line").
  SendMessageA(edit, EM_SETSEL, 2, 14);
  EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, WPARAM(-1), 0), 2 + 5);
  HWND single = MakeEdit(ES_AUTOHSCROLL);
  SetWindowTextA(single, "abc");
  EXPECT_EQ(SendMessageA(single, EM_LINELENGTH, 1, 0), 3);
}

}  // namespace
}  // namespace win32_test
