// HostWindowProc: the popup's commands and the mouse over the view.
#include <gtest/gtest.h>

#include <cmath>

#include "HostWindowFixture.h"
#include "diagnostics/WindowOwner.h"

namespace {

// The key-state flags of mouse messages (MK_LBUTTON, MK_RBUTTON, MK_MBUTTON).
constexpr WPARAM kLeftHeld = 0x0001;
constexpr WPARAM kRightHeld = 0x0002;
constexpr WPARAM kMiddleHeld = 0x0010;

// Every command test starts with an English popup (the host offers Japanese), a renderer, and the
// main window subclassed.
class HostCommandTest : public HostWindowTest {
 protected:
  void SetUp() override {
    HostWindowTest::SetUp();
    AddHostMenuBar("日本語(&J)");
    SubclassHostMainWindow(host_);
    Plugin().sceneRenderer = std::make_unique<SceneRenderer>(nullptr);
    // The renderer is created before AddHostMenu.
    ASSERT_TRUE(AddHostMenu(false));
    popup_ = Plugin().popupMenu;
  }

  HMENU popup_ = nullptr;
};

// Subclassing swaps GWL_WNDPROC to HostWindowProc. Restoring puts the fixture's HostProc back and
// clears Owner().hostMainWindow.
TEST_F(HostCommandTest, SubclassingPutsTheProcedureInFrontAndRestoringTakesItOut) {
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host_, GWL_WNDPROC)), HostWindowProc);
  RestoreHostWindows();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host_, GWL_WNDPROC)), HostProc);
  EXPECT_EQ(Owner().hostMainWindow, nullptr);
}

TEST_F(HostCommandTest, AutoReloadTwiceReturnsToTheFirstState) {
  // A zero result and no host record show the popup command is answered by the plug-in alone.
  EXPECT_EQ(Command(kCommandAutoReload), 0);
  EXPECT_FALSE(AutoReload());
  EXPECT_FALSE(IsChecked(popup_, kCommandAutoReload));
  Command(kCommandAutoReload);
  EXPECT_TRUE(AutoReload());
  EXPECT_TRUE(IsChecked(popup_, kCommandAutoReload));
  EXPECT_FALSE(HostReceived(WM_COMMAND, kCommandAutoReload));
}

// The toggle inverts the check mark, not the flag: with the mark cleared by hand and the flag
// still on, a click sets the flag on and checks it.
TEST_F(HostCommandTest, TheCheckMarkIsWhatTheNextClickInverts) {
  CheckMenuItem(popup_, kCommandAutoReload, MF_BYCOMMAND | MF_UNCHECKED);  // flag still on
  Command(kCommandAutoReload);
  EXPECT_TRUE(AutoReload());
  EXPECT_TRUE(IsChecked(popup_, kCommandAutoReload));
}

// Starts checked and enabled; each command flips the renderer flag and the mark together.
TEST_F(HostCommandTest, EnableEffectTogglesTheRenderersFlag) {
  Command(kCommandEnableEffect);
  EXPECT_FALSE(Plugin().sceneRenderer->EffectsEnabled());
  EXPECT_FALSE(IsChecked(popup_, kCommandEnableEffect));
  Command(kCommandEnableEffect);
  EXPECT_TRUE(Plugin().sceneRenderer->EffectsEnabled());
  EXPECT_TRUE(IsChecked(popup_, kCommandEnableEffect));
  EXPECT_FALSE(HostReceived(WM_COMMAND, kCommandEnableEffect));
}

TEST_F(HostCommandTest, LogWindowCommandOpensTheLog) {
  Command(kCommandLogWindow);
  EXPECT_NE(LogWindow(), nullptr);
  EXPECT_FALSE(HostReceived(WM_COMMAND, kCommandLogWindow));
}

// An indirect message box owned by the host, using the module's icon 104 with language 0x400 and
// the version line in its text.
TEST_F(HostCommandTest, AboutShowsTheIconBox) {
  Command(kCommandAbout);
  ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
  const winsim::MessageBoxRecord& box = winsim::MessageBoxes()[0];
  EXPECT_TRUE(box.indirect);
  EXPECT_EQ(box.owner, host_);
  EXPECT_EQ(box.instance, module_);
  EXPECT_EQ(box.caption, "About Fennivar");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_USERICON | MB_OK));
  EXPECT_EQ(box.icon, 104u);
  EXPECT_EQ(box.language, 0x400u);
  EXPECT_NE(box.text.find("Fennivar  ver.0.22"), std::string::npos);
  EXPECT_FALSE(HostReceived(WM_COMMAND, kCommandAbout));
}

// Unlike the other popup commands, reload-all is also forwarded to the host.
TEST_F(HostCommandTest, ReloadAllAlsoReachesTheHost) {
  Command(kCommandReloadAll);
  EXPECT_TRUE(HostReceived(WM_COMMAND, kCommandReloadAll));
}

// The second command finds the open dialog and returns that same window rather than making
// another.
TEST_F(HostCommandTest, EffectMappingOpensTheDialogOnceAndStaysWithThePlugin) {
  Command(kCommandEffectMapping);
  HWND dialog = MappingDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetParent(dialog), host_);  // owned by the host's main window
  Command(kCommandEffectMapping);
  EXPECT_EQ(MappingDialog(), dialog);
  EXPECT_FALSE(HostReceived(WM_COMMAND, kCommandEffectMapping));
}

// 250 is the fixture's Reset View item; commands the plug-in does not own pass through unchanged.
TEST_F(HostCommandTest, OtherCommandsGoToTheHost) {
  Command(250);
  EXPECT_TRUE(HostReceived(WM_COMMAND, 250));
}

// Commands arriving at the drawn window are not taken as popup commands: auto-reload stays on, as
// SetUp left it.
TEST_F(HostCommandTest, CommandsToTheDrawnWindowAreNotThePopups) {
  HWND drawn = CreateWindowExA(0, "FrameTestHost", "View", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, host_,
                               nullptr, nullptr, nullptr);
  TrackDrawnWindow(drawn);
  SendMessageA(drawn, WM_COMMAND, MAKEWPARAM(kCommandAutoReload, 0), 0);
  EXPECT_TRUE(AutoReload());
}

// A client point and the normalized position expected for it.
struct MouseCase {
  const char* name;
  int x, y;
  float expectedX, expectedY;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

// Viewport 10, 20, 200 x 100.
class MouseMappingTest : public HostWindowTest, public ::testing::WithParamInterface<MouseCase> {
 protected:
  // The snapshot viewport is what the handler maps against, so it is set after the base SetUp,
  // whose 640 x 480 it overrides.
  void SetUp() override {
    HostWindowTest::SetUp();
    SubclassHostMainWindow(host_);
    CurrentFrameSnapshot().viewport = D3DVIEWPORT9{10, 20, 200, 100, 0.0f, 1.0f};
  }
};

// x maps to (x - 10) / 200 * 2 - 1 and y to 1 - (y - 20) / 100 * 2. For (0, 0) that gives
// -10/200*2-1 = -1.1 and 1+40/100 = 1.4; nothing is clamped to [-1, 1].
TEST_P(MouseMappingTest, MapsClientPointsToTheViewportWithoutClamping) {
  const MouseCase& c = GetParam();
  SendMessageA(host_, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
  EXPECT_FLOAT_EQ(CurrentMouseState().x, c.expectedX);
  EXPECT_FLOAT_EQ(CurrentMouseState().y, c.expectedY);
}

// MAKELPARAM packs each coordinate into 16 bits, so -1 arrives as 0xFFFF. The expected -1.11 and
// 1.44 for (-1, -2) require the handler to sign-extend both words. -32768 gives -32778/100-1 =
// -328.78 and 32767 gives 1-32747/50 = -653.94.
INSTANTIATE_TEST_SUITE_P(Points, MouseMappingTest,
                         ::testing::Values(MouseCase{"TopLeft", 10, 20, -1.0f, 1.0f},
                                           MouseCase{"Centre", 110, 70, 0.0f, 0.0f},
                                           MouseCase{"BottomRight", 210, 120, 1.0f, -1.0f},
                                           MouseCase{"OutsideTopLeft", 0, 0, -1.1f, 1.4f},
                                           MouseCase{"OutsideBottomRight", 310, 220, 2.0f, -3.0f},
                                           // While a drag holds the mouse, points left of and above
                                           // the window come as negative coordinates.
                                           MouseCase{"LeftOfAndAboveTheWindow", -1, -2, -1.11f, 1.44f},
                                           MouseCase{"FarLeftAndBelow", -32768, 32767, -328.78f, -653.94f}),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// Each press stores the mapped point, down = 1 and the clock's Time at that moment, and also moves
// the shared position; the middle press is last, so x is 1.
TEST_F(MouseMappingTest, PressesRecordPositionDownAndTime) {
  CurrentFrameClock().Time = 2.5f;
  SendMessageA(host_, WM_LBUTTONDOWN, kLeftHeld, MAKELPARAM(10, 20));
  SendMessageA(host_, WM_RBUTTONDOWN, kRightHeld, MAKELPARAM(110, 70));
  CurrentFrameClock().Time = 3.0f;
  SendMessageA(host_, WM_MBUTTONDOWN, kMiddleHeld, MAKELPARAM(210, 120));
  const MouseState& mouse = CurrentMouseState();
  EXPECT_EQ(mouse.left.x, -1.0f);
  EXPECT_EQ(mouse.left.y, 1.0f);
  EXPECT_EQ(mouse.left.down, 1.0f);
  EXPECT_EQ(mouse.left.time, 2.5f);
  EXPECT_EQ(mouse.right.x, 0.0f);
  EXPECT_EQ(mouse.right.y, 0.0f);
  EXPECT_EQ(mouse.right.time, 2.5f);
  EXPECT_EQ(mouse.middle.x, 1.0f);
  EXPECT_EQ(mouse.middle.y, -1.0f);
  EXPECT_EQ(mouse.middle.time, 3.0f);
  EXPECT_EQ(mouse.x, 1.0f);  // the last press moved the position too
}

// The release clears down but keeps the press point and time; the move at Time 4 changes neither.
TEST_F(MouseMappingTest, ReleaseKeepsPressPositionAndTime) {
  CurrentFrameClock().Time = 1.0f;
  SendMessageA(host_, WM_LBUTTONDOWN, kLeftHeld, MAKELPARAM(10, 20));
  CurrentFrameClock().Time = 4.0f;
  SendMessageA(host_, WM_MOUSEMOVE, kLeftHeld, MAKELPARAM(110, 70));
  SendMessageA(host_, WM_LBUTTONUP, 0, MAKELPARAM(110, 70));
  const MouseButtonRecord& left = CurrentMouseState().left;
  EXPECT_EQ(left.x, -1.0f);
  EXPECT_EQ(left.y, 1.0f);
  EXPECT_EQ(left.down, 0.0f);
  EXPECT_EQ(left.time, 1.0f);
}

// A double-click leaves both the position and the left button's down at their reset values.
TEST_F(MouseMappingTest, DoubleClicksChangeNothing) {
  SendMessageA(host_, WM_LBUTTONDBLCLK, kLeftHeld, MAKELPARAM(110, 70));
  EXPECT_EQ(CurrentMouseState().x, 0.0f);
  EXPECT_EQ(CurrentMouseState().left.down, 0.0f);
}

// The mouse is read, not consumed: the host's procedure still gets each message.
TEST_F(MouseMappingTest, MouseMessagesStillReachTheHost) {
  SendMessageA(host_, WM_LBUTTONDOWN, kLeftHeld, MAKELPARAM(110, 70));
  SendMessageA(host_, WM_MOUSEMOVE, 0, MAKELPARAM(111, 70));
  EXPECT_TRUE(HostReceived(WM_LBUTTONDOWN, kLeftHeld));
  EXPECT_TRUE(HostReceived(WM_MOUSEMOVE, 0));
}

// With zero width and height the mapping would divide by zero. The position keeps its reset value,
// and y is not NaN.
TEST_F(MouseMappingTest, AnEmptyViewportLeavesThePositionAlone) {
  CurrentFrameSnapshot().viewport = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f};
  SendMessageA(host_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(CurrentMouseState().x, 0.0f);
  EXPECT_FALSE(std::isnan(CurrentMouseState().y));
}

// Once a drawn window is tracked it is subclassed too, and only its mouse updates the state. The
// main window's press still reaches the host but records nothing.
TEST_F(MouseMappingTest, WithADrawnWindowOnlyItsMouseCounts) {
  HWND drawn = CreateWindowExA(0, "FrameTestHost", "View", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, host_,
                               nullptr, nullptr, nullptr);
  TrackDrawnWindow(drawn);
  EXPECT_EQ(Plugin().drawnWindow, drawn);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(drawn, GWL_WNDPROC)), HostWindowProc);

  SendMessageA(host_, WM_LBUTTONDOWN, kLeftHeld, MAKELPARAM(110, 70));
  EXPECT_EQ(CurrentMouseState().left.down, 0.0f);
  EXPECT_TRUE(HostReceived(WM_LBUTTONDOWN, kLeftHeld));

  SendMessageA(drawn, WM_LBUTTONDOWN, kLeftHeld, MAKELPARAM(210, 120));
  EXPECT_EQ(CurrentMouseState().left.down, 1.0f);
  EXPECT_EQ(CurrentMouseState().left.x, 1.0f);
  bool drawnSawIt = false;
  for (const ReceivedMessage& m : Received()) drawnSawIt |= m.window == drawn && m.message == WM_LBUTTONDOWN;
  EXPECT_TRUE(drawnSawIt);  // passed on to its own procedure

  // The main window reported as the drawn one counts as none: the view gets its procedure back.
  TrackDrawnWindow(host_);
  // Reporting the main window itself clears the tracked window and hands the view its original
  // procedure; the main window's mouse counts again.
  EXPECT_EQ(Plugin().drawnWindow, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(drawn, GWL_WNDPROC)), HostProc);
  SendMessageA(host_, WM_RBUTTONDOWN, kRightHeld, MAKELPARAM(110, 70));
  EXPECT_EQ(CurrentMouseState().right.down, 1.0f);
}

// Called directly for a window it never subclassed, HostWindowProc has no procedure to pass to. It
// answers 0 and HostProc sees nothing.
TEST_F(HostWindowTest, MessagesForUnknownWindowsAreAnsweredWithZero) {
  Received().clear();
  EXPECT_EQ(HostWindowProc(host_, WM_MOUSEMOVE, 0, 0), 0);  // not subclassed yet
  EXPECT_TRUE(Received().empty());
}

}  // namespace
