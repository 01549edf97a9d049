// Error boxes and the error scope: one box per distinct text while the scope is open.
#include <gtest/gtest.h>

#include "DiagnosticsFixture.h"
#include "diagnostics/ErrorBox.h"

namespace {

// Counts every box the simulated desktop has recorded since the fixture's SetUp reset it.
size_t BoxCount() { return winsim::MessageBoxes().size(); }

// The text reaches the box unchanged, trailing CR LF included, and the owner is the window the
// fixture put in Owner().hostMainWindow.
TEST_F(DiagnosticsTest, ErrorBoxIsOwnedByTheHostWithCaptionAndErrorIcon) {
  ShowErrorBox("Something failed\r\n");
  ASSERT_EQ(BoxCount(), 1u);
  const winsim::MessageBoxRecord& box = winsim::MessageBoxes()[0];
  EXPECT_EQ(box.owner, host_);
  EXPECT_EQ(box.caption, "Fennivar");
  EXPECT_EQ(box.text, "Something failed\r\n");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_FALSE(box.indirect);
}

// With no scope open nothing is remembered, so an identical text gets a box on every call.
TEST_F(DiagnosticsTest, OutsideTheScopeEveryCallShowsABox) {
  ShowErrorBox("same");
  ShowErrorBox("same");
  EXPECT_EQ(BoxCount(), 2u);
}

// Texts are compared byte for byte: "same" twice gives one box, while "samf" gives a second, and
// both are kept in ShownErrorTexts.
TEST_F(DiagnosticsTest, InsideTheScopeEachTextIsShownOnce) {
  OpenErrorScope();
  ShowErrorBox("same");
  ShowErrorBox("same");
  EXPECT_EQ(BoxCount(), 1u);
  ShowErrorBox("samf");  // one byte differs
  EXPECT_EQ(BoxCount(), 2u);
  EXPECT_EQ(ShownErrorTexts(), (std::set<std::string>{"same", "samf"}));
}

// Closing the scope empties the remembered set, so the next scope shows the same text again.
TEST_F(DiagnosticsTest, ClosingTheScopeLetsTheTextShowAgain) {
  OpenErrorScope();
  ShowErrorBox("again");
  CloseErrorScope();
  EXPECT_TRUE(ShownErrorTexts().empty());
  OpenErrorScope();
  ShowErrorBox("again");
  EXPECT_EQ(BoxCount(), 2u);
}

// A second OpenErrorScope keeps the set, so "kept" is not shown twice.
TEST_F(DiagnosticsTest, ReopeningAnOpenScopeKeepsWhatWasShown) {
  OpenErrorScope();
  ShowErrorBox("kept");
  OpenErrorScope();
  ShowErrorBox("kept");
  EXPECT_EQ(BoxCount(), 1u);
  EXPECT_TRUE(ErrorScopeIsOpen());
}

// The flag only decides whether a box is asked for; the log stores every line, duplicates
// included.
TEST_F(DiagnosticsTest, WriteLogWithTheFlagGoesThroughTheScope) {
  OpenErrorScope();
  WriteLog("Error: x\n", true);
  WriteLog("Error: x\n", true);
  EXPECT_EQ(BoxCount(), 1u);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"Error: x", "Error: x"}));  // both logged
}

}  // namespace
