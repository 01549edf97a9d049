// Start-up and shutdown of the real plug-in in the simulated host: the log they write, the order
// of the calls between them, and a failed Initialize followed by Cleanup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/scene_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr char kOneModel[] = R"({"models": [{"id": 7, "file": "a.pmd"}]})";

TEST_F(SceneTest, StartUpLogsBannerAndDeviceReport) {
  Start(kOneModel);
  EXPECT_EQ(sim->InitializeResult(), 0);
  EXPECT_THAT(Printed("log"), ElementsAreArray(StartUpLog()));
  FinishWithoutLeaks();
}

TEST_F(SceneTest, ShutdownLogsTheLastLinesBeforeTheLogWindowCloses) {
  Start(kOneModel);
  FinishWithoutLeaks();
  std::vector<std::string> log = Printed("log");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Terminating Fennivar...");
  EXPECT_EQ(log.back(), std::string(96, '-'));
}

TEST_F(SceneTest, ReferenceDeviceReportsNoDriver) {
  Start(R"({"device": {"type": "REF", "vertexShader": "2.0", "pixelShader": "2.0"}})");
  std::vector<std::string> log = Printed("log");
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[2], "Device: REF");
  EXPECT_EQ(log[3], "ShaderVersion: vs_2_0, ps_2_0");
  FinishWithoutLeaks();
}

TEST_F(SceneTest, StartUpAndShutdownCallOrder) {
  Start(kOneModel);
  FinishWithoutLeaks();
  // Initialize finds the host's window and effect; the objects come after; Cleanup is last
  // before the module is detached.
  EXPECT_THAT(Calls().Only({"DllMain", "Initialize", "GetKVLMainWindow", "GetCurrentEffect",
                            "OnCreateModel", "Cleanup"}),
              ElementsAre("DllMain(1)", "Initialize", "GetKVLMainWindow", "GetCurrentEffect",
                          "OnCreateModel(7)", "Cleanup", "DllMain(0)"));
}

TEST_F(SceneTest, FrameCallbacksComeInTheHostsOrder) {
  Start(R"({"models": [{"id": 1, "file": "a.pmd", "subsets": [{"draws": ["zplot", "object"]}]}],
            "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  EXPECT_THAT(Calls().Only({"OnBeginScene", "OnDrawPrimitive", "OnDrawIndexedPrimitive", "OnEndScene"}),
              ElementsAre("OnBeginScene", "OnDrawPrimitive", "OnDrawIndexedPrimitive",
                          "OnDrawIndexedPrimitive", "OnDrawPrimitive", "OnEndScene"));
  EXPECT_THAT(Printed("frame"), ElementsAre(::testing::StartsWith("1 time=0.000 reps=1 draws=")));
  FinishWithoutLeaks();
}

// A host without command 260 or without an effect: Initialize fails, only Cleanup follows, and
// Cleanup puts the host's window procedure back and leaves only the host's own menu.
class FailedInitializeTest : public SceneTest {
 protected:
  void Check(const std::string& window, const std::string& hostEffect) {
    Start(R"({"models": [{"id": 1, "file": "a.pmd"}], "timeline": [{"frames": 2}],
              "window": )" + window + R"(, "hostEffect": )" + hostEffect + "}");
    EXPECT_EQ(sim->InitializeResult(), 1);
    EXPECT_THAT(Printed("event"), ElementsAre("Initialize returned 1"));
    HWND main = sim->Windows().Main();
    // The plug-in's procedure stays installed until Cleanup.
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongA(main, GWL_WNDPROC)),
              simhost::HostWindows::MainProcedure());
    sim->RunTimeline();
    sim->Cleanup();
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(main, GWL_WNDPROC)),
              simhost::HostWindows::MainProcedure());
    HMENU bar = GetMenu(main);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 1) << "only the host's own menu is left";
    EXPECT_THAT(Calls().Only({"OnCreateModel", "OnBeginScene", "Cleanup"}), ElementsAre("Cleanup"));
    EXPECT_TRUE(Printed("frame").empty());
  }
};

TEST_F(FailedInitializeTest, WithoutLanguageCommand) {
  Check(R"({"languageCommand": false})", "true");
  FinishWithoutLeaks();
}

TEST_F(FailedInitializeTest, WithoutHostEffect) {
  Check("{}", "false");
  FinishWithoutLeaks();
}

TEST_F(SceneTest, WithoutMenuBarThePluginStillStarts) {
  Start(R"({"window": {"menuBar": false}})");
  EXPECT_EQ(sim->InitializeResult(), 0);
  EXPECT_EQ(GetMenu(sim->Windows().Main()), nullptr);
  EXPECT_THAT(Printed("log"), ElementsAreArray(StartUpLog()));
  FinishWithoutLeaks();
}

}  // namespace
