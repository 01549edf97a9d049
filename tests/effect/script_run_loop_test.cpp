// Loops of technique scripts: counts read when a loop is entered, indices written into the
// effect, skipped loops (nested ones too), and loops that are never closed or never opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/LogStore.h"
#include "effect/ScriptRunner.h"
#include "script_run_fixture.h"

namespace {

using ::testing::ElementsAre;

class ScriptRunLoop : public ScriptRunTest {
 protected:
  // Technique T with passes P0 and P1 and `script`; the int parameters Count and Inner hold the
  // loop counts, Index (initially -1) receives indices and is shown by every draw.
  std::unique_ptr<EffectData> LoopEffect(const std::string& script, int count, int inner) {
    Callback().echoParameter = "Index";
    return Compile("int Count = " + std::to_string(count) + ";\nint Inner = " + std::to_string(inner) +
                   ";\nint Index = -1;\nbool Flag = true;\nfloat Twice = 2.0;\n" +
                   ScriptedTechnique("T", script, PassText("P0") + PassText("P1")));
  }

  // The passes drawn by one object run, as "P<pass>:<index>".
  std::vector<std::string> Passes(EffectData& e) {
    Record();
    EXPECT_EQ(RunObjectScript(e, PassModeObject, 0, false, false, false, Callback()), 0);
    std::vector<std::string> passes;
    for (const std::string& line : Log()) {
      const size_t at = line.find("T/");
      const size_t index = line.find("Index=");
      if (at == std::string::npos || index == std::string::npos) continue;
      passes.push_back("P" + line.substr(at + 2, 1) + ":" + line.substr(index + 6, line.find(' ', index) - index - 6));
    }
    return passes;
  }
};

TEST_F(ScriptRunLoop, LoopsRunTheirBodyCountTimes) {
  struct Case {
    const char* what;
    const char* script;
    int count, inner;
    std::vector<std::string> passes;
  };
  const Case cases[] = {
      {"three iterations", "LoopByCount=Count; LoopGetIndex=Index; Pass=P0; LoopEnd=; Pass=P1;", 3, 0,
       {"P0:0", "P0:1", "P0:2", "P1:2"}},
      {"a zero count skips the body", "LoopByCount=Count; LoopGetIndex=Index; Pass=P0; LoopEnd=; Pass=P1;", 0, 0,
       {"P1:-1"}},
      {"a negative count skips the body", "LoopByCount=Count; Pass=P0; LoopEnd=; Pass=P1;", -4, 0, {"P1:-1"}},
      {"a skipped loop skips the loops inside it",
       "LoopByCount=Count; LoopByCount=Inner; Pass=P0; LoopEnd=; Pass=P0; LoopEnd=; Pass=P1;", 0, 2, {"P1:-1"}},
      {"nested loops",
       "LoopByCount=Count; LoopByCount=Inner; LoopGetIndex=Index; Pass=P0; LoopEnd=; LoopGetIndex=Index; Pass=P1; "
       "LoopEnd=;",
       2, 2, {"P0:0", "P0:1", "P1:0", "P0:0", "P0:1", "P1:1"}},
      {"an empty inner loop inside a running one",
       "LoopByCount=Count; LoopByCount=Inner; Pass=P0; LoopEnd=; LoopGetIndex=Index; Pass=P1; LoopEnd=;", 2, 0,
       {"P1:0", "P1:1"}},
      {"a loop without LoopEnd runs the rest once", "Pass=P1; LoopByCount=Count; LoopGetIndex=Index; Pass=P0;", 3, 0,
       {"P1:-1", "P0:0"}},
      {"a skipped loop without LoopEnd ends the script", "Pass=P1; LoopByCount=Count; Pass=P0;", 0, 0, {"P1:-1"}},
      {"a LoopEnd without loop is ignored", "LoopEnd=; Pass=P0; LoopEnd=end; Pass=P1;", 0, 0, {"P0:-1", "P1:-1"}},
      {"the index outside any loop is 0", "Pass=P0; LoopGetIndex=Index; Pass=P1;", 0, 0, {"P0:-1", "P1:0"}},
      {"the index after a loop is 0", "LoopByCount=Count; LoopEnd=; LoopGetIndex=Index; Pass=P0;", 3, 0,
       {"P0:0"}},
      {"a bool counts as 1", "LoopByCount=Flag; LoopGetIndex=Index; Pass=P0; LoopEnd=;", 0, 0, {"P0:0"}},
      {"a float count", "LoopByCount=Twice; LoopGetIndex=Index; Pass=P0; LoopEnd=;", 0, 0, {"P0:0", "P0:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = LoopEffect(c.script, c.count, c.inner);
    EXPECT_EQ(Passes(*e), c.passes);
  }
}

TEST_F(ScriptRunLoop, DeepNestingRunsEveryLevel) {
  // Six nested loops of two iterations: more open loops than the state keeps inline.
  std::string script;
  for (int i = 0; i < 6; ++i) script += "LoopByCount=Count; ";
  script += "LoopGetIndex=Index; Pass=P0; ";
  for (int i = 0; i < 6; ++i) script += "LoopEnd=; ";
  auto e = LoopEffect(script, 2, 0);
  const std::vector<std::string> passes = Passes(*e);
  ASSERT_EQ(passes.size(), 64u);
  EXPECT_EQ(passes[0], "P0:0");
  EXPECT_EQ(passes[1], "P0:1");
  EXPECT_EQ(passes[63], "P0:1");
}

TEST_F(ScriptRunLoop, TheCountIsReadAtEveryRunAndAnUnreadableCountSkipsTheLoop) {
  auto e = LoopEffect("LoopByCount=Count; LoopGetIndex=Index; Pass=P0; LoopEnd=;", 1, 0);
  EXPECT_THAT(Passes(*e), ElementsAre("P0:0"));
  ASSERT_EQ(e->effect->SetInt("Count", 2), D3D_OK);
  EXPECT_THAT(Passes(*e), ElementsAre("P0:0", "P0:1"));
  winsim::InjectFault("ID3DXEffect::GetInt", 1, E_FAIL);
  ASSERT_EQ(e->effect->SetInt("Index", -1), D3D_OK);
  EXPECT_THAT(Passes(*e), ElementsAre());
}

TEST_F(ScriptRunLoop, ALoopOpenAtTheEndOfOneDrawIsNotCarriedIntoTheNext) {
  // Every object draw gets a fresh state, so the unclosed loop of the first draw is gone.
  auto e = LoopEffect("LoopGetIndex=Index; Pass=P1; LoopByCount=Count; LoopGetIndex=Index; Pass=P0;", 3, 0);
  EXPECT_THAT(Passes(*e), ElementsAre("P1:0", "P0:0"));
  EXPECT_THAT(Passes(*e), ElementsAre("P1:0", "P0:0"));
}

// A count of a hundred million (or two such loops nested) must not freeze the host: a run
// repeats loop bodies 65,536 times in all, then every loop ends at its LoopEnd. One warning line
// per load of the effect names it and the technique; smaller counts keep their meaning.
TEST_F(ScriptRunLoop, RunawayLoopsStopAtTheIterationLimit) {
  const std::string warning = "Warning: the script's loops stopped after 65536 iterations: ";
  auto e = LoopEffect("LoopByCount=Count; LoopGetIndex=Index; LoopEnd=; Pass=P0;", 100000000, 0);
  const size_t logged = LogLines().size();
  EXPECT_THAT(Passes(*e), ElementsAre("P0:65535"));
  EXPECT_THAT(std::vector<std::string>(LogLines().begin() + logged, LogLines().end()),
              ElementsAre(warning + e->path + "  (technique: T)"));
  EXPECT_THAT(Passes(*e), ElementsAre("P0:65535"));
  EXPECT_EQ(LogLines().size(), logged + 1) << "the line is written once per load";

  auto nested = LoopEffect("LoopByCount=Count; LoopByCount=Inner; LoopGetIndex=Index; LoopEnd=; LoopEnd=; Pass=P1;",
                           100000000, 100000000);
  EXPECT_THAT(Passes(*nested), ElementsAre("P1:65534"));

  // Just under the limit nothing stops.
  auto sane = LoopEffect("LoopByCount=Count; LoopGetIndex=Index; LoopEnd=; Pass=P0;", 65536, 0);
  const size_t before = LogLines().size();
  EXPECT_THAT(Passes(*sane), ElementsAre("P0:65535"));
  EXPECT_EQ(LogLines().size(), before);
}

}  // namespace
