// The log window as simhost reads it, and its keyboard routing: keys pressed in it act on the
// dialog and never reach the host's window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <winsim/control.h>

#include "scene/scene_fixture.h"
#include "simhost/log_view.h"

namespace {

using ::testing::ElementsAre;

// Any message in the WM_KEYFIRST..WM_KEYLAST range received by the host's windows counts as a key
// that reached the host.
bool HostReceivedKey(simhost::Simulation& sim) {
  for (const simhost::ReceivedMessage& m : sim.Windows().Received()) {
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) return true;
  }
  return false;
}

// The log window itself or one of its controls.
bool InLogWindow(HWND window) {
  HWND log = simhost::LogView::Window();
  // Window() returns null while the log window is closed, and the short-circuit skips IsChild in
  // that case.
  return log && (window == log || IsChild(log, window));
}

TEST_F(SceneTest, LogWindowShowsEveryLineEndedByCrLf) {
  Start("{}");
  std::string expected;
  // The window's text is the start-up log with each line ended by "\r\n", including the last.
  for (const std::string& line : StartUpLog()) expected += line + "\r\n";
  EXPECT_EQ(simhost::LogView::Text(), expected);
  EXPECT_TRUE(InLogWindow(winsim::FocusWindow()));
  FinishWithoutLeaks();
}

TEST_F(SceneTest, WithoutOpeningTheLogWindowNothingIsPrinted) {
  Start(R"({"window": {"openLogWindow": false}})");
  EXPECT_EQ(simhost::LogView::Window(), nullptr);
  EXPECT_TRUE(Printed("log").empty());
  // Command 40002 opens the log window; after the poll, the lines written before it opened are
  // printed.
  sim->Command(40002);
  sim->Poll();
  EXPECT_EQ(Printed("log"), StartUpLog());
  FinishWithoutLeaks();
}

TEST_F(SceneTest, EscapeClosesTheLogWindowAndNeverReachesTheHost) {
  Start("{}");
  ASSERT_NE(simhost::LogView::Window(), nullptr);
  // Escape is handled by the dialog: it closes the log window, so Window() turns null and the
  // host's windows receive no key message.
  EXPECT_FALSE(sim->Key(VK_ESCAPE)) << "the key reached the focused control";
  EXPECT_EQ(simhost::LogView::Window(), nullptr);
  EXPECT_FALSE(HostReceivedKey(*sim));
  FinishWithoutLeaks();
}

TEST_F(SceneTest, TabMovesBetweenTheLogWindowsControls) {
  Start("{}");
  HWND log = simhost::LogView::Window();
  ASSERT_NE(log, nullptr);
  HWND before = winsim::FocusWindow();
  sim->Key(VK_TAB);
  HWND after = winsim::FocusWindow();
  EXPECT_NE(after, before);
  EXPECT_TRUE(InLogWindow(after));
  EXPECT_NE(simhost::LogView::Window(), nullptr) << "Tab does not close the window";
  EXPECT_FALSE(HostReceivedKey(*sim));
  FinishWithoutLeaks();
}

TEST_F(SceneTest, KeysReachTheHostWhenTheLogWindowIsClosed) {
  Start(R"({"window": {"openLogWindow": false}})");
  // Focus is put on the main window so the key goes to the host rather than to a dialog.
  SetFocus(sim->Windows().Main());
  EXPECT_TRUE(sim->Key(VK_ESCAPE));
  EXPECT_TRUE(HostReceivedKey(*sim));
  FinishWithoutLeaks();
}

TEST_F(SceneTest, LinesWrittenWhileTheWindowIsClosedAppearWhenItOpensAgain) {
  Start("{}");
  sim->Key(VK_ESCAPE);
  ASSERT_EQ(simhost::LogView::Window(), nullptr);
  // The reset writes log lines while the window is closed; they are printed only once command
  // 40002 reopens it.
  EXPECT_EQ(sim->ResetDevice(), S_OK);
  sim->Poll();
  EXPECT_EQ(Printed("log"), StartUpLog()) << "a closed window shows nothing new";

  sim->Command(40002);
  sim->Poll();
  std::vector<std::string> expected = StartUpLog();
  expected.push_back("Resetting Fennivar...");
  expected.push_back("done.");
  EXPECT_EQ(Printed("log"), expected);
  FinishWithoutLeaks();
}

}  // namespace
