// WriteLog: how text becomes lines, and what the error box receives.
#include <gtest/gtest.h>

#include "DiagnosticsFixture.h"

namespace {

// One way of breaking text: its test name, the input, the lines stored and the text of the single
// box.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
  std::string boxText;  // every line ended by CR LF
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// Mixes the desktop and log fixture with a SplitCase parameter.
class WriteLogSplitTest : public DiagnosticsTest, public ::testing::WithParamInterface<SplitCase> {};

// The box receives the stored lines rejoined with CR LF after each one, so a final break is not
// doubled and a missing one is added.
TEST_P(WriteLogSplitTest, StoresLinesAndShowsTheCrLfForm) {
  const SplitCase& c = GetParam();
  WriteLog(c.text, true);
  EXPECT_EQ(NewLines(), c.lines);
  ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
  EXPECT_EQ(winsim::MessageBoxes()[0].text, c.boxText);
}

// CR LF counts as one break and a lone CR or LF as one each; LF then CR is two breaks, since only
// CR followed by LF pairs up. A final break closes the last line without opening another, so
// "a\n\n" gives "a" and "". Empty text stores no line, yet one box with empty text is still shown.
INSTANTIATE_TEST_SUITE_P(
    Breaks, WriteLogSplitTest,
    ::testing::Values(SplitCase{"Lf", "x\ny", {"x", "y"}, "x\r\ny\r\n"},
                      SplitCase{"CrLf", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
                      SplitCase{"LoneCr", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
                      SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      SplitCase{"TwoLfs", "a\n\n", {"a", ""}, "a\r\n\r\n"},
                      SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      SplitCase{"NoFinalBreak", "abc", {"abc"}, "abc\r\n"},
                      SplitCase{"FinalCrLf", "abc\r\n", {"abc"}, "abc\r\n"},
                      SplitCase{"OnlyABreak", "\n", {""}, "\r\n"},
                      SplitCase{"Empty", "", {}, ""}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The flag defaults to off, so the line is stored and no box appears.
TEST_F(DiagnosticsTest, WriteLogWithoutTheFlagShowsNoBox) {
  WriteLog("quiet\n");
  EXPECT_EQ(NewLines(), std::vector<std::string>{"quiet"});
  EXPECT_TRUE(winsim::MessageBoxes().empty());
}

// "three" has no break but is already a line of its own; it is not joined with "four" from the
// next call.
TEST_F(DiagnosticsTest, LinesAccumulateInOrder) {
  WriteLog("one\n");
  WriteLog("two\nthree");
  WriteLog("four\n");
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"one", "two", "three", "four"}));
}

// The text is split on CR and LF bytes alone, with no conversion, so each line equals its
// literal's bytes.
TEST_F(DiagnosticsTest, CodePage932TextIsKeptByteForByte) {
  const std::string text = "エフェクト\r\n表示";  // trail bytes are never CR or LF
  WriteLog(text);
  EXPECT_EQ(NewLines(), (std::vector<std::string>{"エフェクト", "表示"}));
}

}  // namespace
