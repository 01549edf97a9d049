// Mouse input to a window's children as user32 delivers it: the window under the point gets the
// button messages in its own client coordinates, group boxes and plain statics let clicks
// through (HTTRANSPARENT), disabled windows are passed over, double clicks need CS_DBLCLKS,
// and the cursor position follows.
#include <gmock/gmock.h>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

class MouseInput : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    parent = CreateWindowExA(0, "Recording", "Parent", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    // Created first, so lying on top of the buttons it frames.
    group = Make("BUTTON", BS_GROUPBOX, 10, 10, 200, 80, 1);
    button = Make("BUTTON", BS_PUSHBUTTON, 20, 30, 60, 20, 2);
    disabled = Make("BUTTON", BS_PUSHBUTTON | WS_DISABLED, 100, 30, 60, 20, 3);
    label = Make("STATIC", SS_LEFT, 10, 120, 100, 20, 4);
    recording = MakeChild(parent, 5);
    MoveWindow(recording, 150, 120, 100, 40, FALSE);
    Log().clear();
  }
  HWND Make(const char* cls, DWORD style, int x, int y, int w, int h, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  std::vector<WPARAM> Commands() {
    std::vector<WPARAM> ids;
    for (const Received& r : Log())
      if (r.window == parent && r.message == WM_COMMAND) ids.push_back(LOWORD(r.wParam));
    return ids;
  }

  HWND parent = nullptr, group = nullptr, button = nullptr, disabled = nullptr, label = nullptr, recording = nullptr;
};

TEST_F(MouseInput, AClickInsideAGroupBoxReachesTheButtonThere) {
  EXPECT_EQ(winsim::Click(parent, POINT{30, 35}), button);
  EXPECT_THAT(Commands(), ::testing::ElementsAre(WPARAM(2)));
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, 130);
  EXPECT_EQ(cursor.y, 85);
}

TEST_F(MouseInput, DisabledWindowsAndPlainStaticsAreClickedThrough) {
  EXPECT_EQ(winsim::Click(parent, POINT{110, 35}), parent);
  EXPECT_EQ(winsim::Click(parent, POINT{20, 125}), parent);
  EXPECT_TRUE(Commands().empty());
  SetWindowLongA(label, GWL_STYLE, GetWindowLongA(label, GWL_STYLE) | SS_NOTIFY);
  EXPECT_EQ(winsim::Click(parent, POINT{20, 125}), label);
  EXPECT_EQ(winsim::Click(parent, POINT{400, 10}), nullptr);  // outside the parent
}

TEST_F(MouseInput, ButtonMessagesComeInTheTargetsCoordinatesWithTheKeysHeld) {
  winsim::Click(parent, POINT{160, 125}, {winsim::MouseButton::Right, true, true});
  EXPECT_THAT(MessagesOf(recording, WM_MOUSEFIRST, WM_MOUSELAST), ::testing::ElementsAre(WM_RBUTTONDOWN, WM_RBUTTONUP));
  for (const Received& r : Log()) {
    if (r.window != recording || r.message != WM_RBUTTONDOWN) continue;
    EXPECT_EQ(LOWORD(r.lParam), 10);
    EXPECT_EQ(HIWORD(r.lParam), 5);
    EXPECT_EQ(r.wParam, WPARAM(MK_RBUTTON | MK_CONTROL | MK_SHIFT));
  }
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // released again
  // The recording class has no CS_DBLCLKS: a double click is two presses.
  Log().clear();
  winsim::Click(parent, POINT{160, 125}, {winsim::MouseButton::Left, false, false, true});
  EXPECT_THAT(MessagesOf(recording, WM_MOUSEFIRST, WM_MOUSELAST),
              ::testing::ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP));
}

}  // namespace
}  // namespace win32_test
