// Mouse messages in the host's windows with the real plug-in in front of them: every message
// passes the plug-in's procedure and still reaches the host, the plug-in subclasses the drawn
// window, and effects read the mouse through the mouse semantics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "scene/offscreen_scene_fixture.h"

namespace {

std::vector<simhost::ReceivedMessage> MouseMessages(simhost::Simulation& sim) {
  std::vector<simhost::ReceivedMessage> found;
  for (const simhost::ReceivedMessage& m : sim.Windows().Received()) {
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) found.push_back(m);
  }
  return found;
}

WNDPROC ProcedureOf(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)); }

TEST_F(SceneTest, MouseMessagesReachTheHostThroughThePlugin) {
  Start(R"({"timeline": [{"mouse": "click", "x": 0, "y": 0}, {"mouse": "move", "x": 640, "y": 480},
                         {"mouse": "rclick", "x": 320, "y": 240}, {"mouse": "mdown", "x": 5, "y": 6}]})");
  HWND main = sim->Windows().Main();
  EXPECT_NE(ProcedureOf(main), simhost::HostWindows::MainProcedure()) << "the plug-in is in front";
  sim->RunTimeline();
  std::vector<simhost::ReceivedMessage> received = MouseMessages(*sim);
  struct Expected {
    UINT message;
    int x, y;
  };
  const Expected expected[] = {{WM_LBUTTONDOWN, 0, 0},   {WM_LBUTTONUP, 0, 0},
                               {WM_MOUSEMOVE, 640, 480}, {WM_RBUTTONDOWN, 320, 240},
                               {WM_RBUTTONUP, 320, 240}, {WM_MBUTTONDOWN, 5, 6}};
  ASSERT_EQ(received.size(), std::size(expected));
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].window, main);
    EXPECT_EQ(received[i].message, expected[i].message);
    EXPECT_EQ(LOWORD(received[i].lParam), expected[i].x);
    EXPECT_EQ(HIWORD(received[i].lParam), expected[i].y);
  }
  EXPECT_EQ(received[0].wParam, WPARAM{0x0001}) << "MK_LBUTTON";
  FinishWithoutLeaks();
}

// The drawn window is taken over at the first frame and given back at Cleanup; its mouse
// messages still reach the host's procedure for it.
TEST_F(SceneTest, DrawnWindowIsSubclassedFromTheFirstFrameUntilCleanup) {
  Start(R"({"window": {"drawnWindow": true},
            "timeline": [{"frames": 1}, {"mouse": "click", "x": 10, "y": 20, "window": "drawn"}]})");
  HWND drawn = sim->Windows().Drawn();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(ProcedureOf(drawn), simhost::HostWindows::DrawnProcedure());
  sim->RunTimeline();
  EXPECT_NE(ProcedureOf(drawn), simhost::HostWindows::DrawnProcedure());
  std::vector<simhost::ReceivedMessage> received = MouseMessages(*sim);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].window, drawn);
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(received[0].lParam, MAKELPARAM(10, 20));
  sim->Cleanup();
  EXPECT_EQ(ProcedureOf(drawn), simhost::HostWindows::DrawnProcedure());
  EXPECT_EQ(ProcedureOf(sim->Windows().Main()), simhost::HostWindows::MainProcedure());
  FinishWithoutLeaks();
}

// Effects read the position and the buttons; a point left of and above the window (as a drag
// that captured the mouse reports it) is negative, not a large positive number.
TEST_F(TargetSceneTest, EffectsReadTheMouseIncludingPointsOutsideTheWindow) {
  Write("pointer.fx",
        "float2 Mouse : MOUSEPOSITION;\n"
        "float4 Left : LEFTMOUSEDOWN;\n"
        "technique T < string KvlPass = \"object\"; > { pass P { } }\n");
  winsim::SetTracedParameters({"Mouse", "Left"});
  Start(R"({"models": [{"id": 1, "file": ")" + Json(Path("pointer.pmd")) + R"("}],
            "timeline": [{"frames": 1}, {"mouse": "ldown", "x": 320, "y": 120}, {"frames": 1},
                         {"mouse": "move", "x": -1, "y": -2}, {"frames": 1}]})");
  const auto last = [this](const std::string& name) {
    std::string value;
    for (const std::string& line : Printed("trace")) {
      const size_t at = line.find(" " + name + "=");
      if (StartsWith(line, "Parameter ") && at != std::string::npos) value = line.substr(at + name.size() + 2);
    }
    return value;
  };
  for (size_t i = 0; i < 3; ++i) sim->Run(sim->SceneData().timeline[i].action);
  EXPECT_EQ(last("Mouse"), "0,0.5");
  EXPECT_EQ(last("Left"), "0,0.5,1,0");
  for (size_t i = 3; i < 5; ++i) sim->Run(sim->SceneData().timeline[i].action);
  EXPECT_EQ(last("Mouse"), "-1.00312,1.00833");
  winsim::SetTracedParameters({});
  FinishWithoutLeaks();
}

}  // namespace
