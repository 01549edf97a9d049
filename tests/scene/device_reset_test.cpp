// Device loss and reset through the real plug-in: the log lines, the reset-failure box, and one
// box per text while the error scope is open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/scene_fixture.h"

namespace {

using ::testing::ElementsAre;

constexpr HRESULT kOutOfVideoMemory = static_cast<HRESULT>(0x8876017C);

// The plug-in recreates its 16 x 16 target in OnResetDevice; the next one of them fails.
void FailNextRenderTarget() {
  winsim::InjectFault("IDirect3DDevice9::CreateRenderTarget", 1, kOutOfVideoMemory);
}

std::vector<std::string> LastLines(const simhost::Output& output, size_t count) {
  const std::vector<std::string>& lines = output.Lines();
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

TEST_F(SceneTest, ResetLogsTwoLines) {
  Start(R"({"models": [{"id": 1, "file": "a.pmd"}], "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  EXPECT_EQ(sim->ResetDevice(), S_OK);
  sim->Poll();
  EXPECT_THAT(LastLines(output, 2), ElementsAre("log Resetting Fennivar...", "log done."));
  EXPECT_THAT(Calls().Only({"OnLostDevice", "OnResetDevice"}), ElementsAre("OnLostDevice", "OnResetDevice"));
  sim->Frame();
  EXPECT_EQ(Printed("frame").size(), 2u);
  FinishWithoutLeaks();
}

TEST_F(SceneTest, ResetFailureShowsOneBoxAfterItsLogLines) {
  struct Case {
    const char* language;
    const char* box;
  };
  for (const Case& c : {Case{"english", R"(main "Fennivar" 0x10 Failed to reset Fennivar)"},
                        Case{"japanese", R"(main "Fennivar" 0x10 Fennivarのリセットに失敗しました)"}}) {
    SCOPED_TRACE(c.language);
    Start(std::string(R"({"window": {"language": ")") + c.language + "\"}}");
    FailNextRenderTarget();
    EXPECT_EQ(sim->ResetDevice(), kOutOfVideoMemory);
    std::vector<std::string> tail = LastLines(output, 4);
    // The box line's text is UTF-8 like every printed line.
    EXPECT_THAT(tail, ElementsAre("log Resetting Fennivar...", "log failed.",
                                  std::string("box ") + winsim::AnsiToUtf8(c.box),
                                  "event OnResetDevice returned 0x8876017C"));
    FinishWithoutLeaks();
  }
}

// OnCreateModel opens the error scope and only OnEndScene closes it: two equal failures in
// between show one box; after the frame has ended each failure shows its own.
TEST_F(SceneTest, ErrorScopeKeepsOneBoxPerText) {
  Start(R"({"window": {"language": "english"}, "models": [{"id": 1, "file": "a.pmd"}]})");
  for (int i = 0; i < 2; ++i) {
    FailNextRenderTarget();
    sim->ResetDevice();
  }
  EXPECT_EQ(Printed("box").size(), 1u);

  sim->Frame();
  for (int i = 0; i < 2; ++i) {
    FailNextRenderTarget();
    sim->ResetDevice();
  }
  EXPECT_EQ(Printed("box").size(), 3u);
  FinishWithoutLeaks();
}

}  // namespace
