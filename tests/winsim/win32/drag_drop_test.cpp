// Files dropped from the shell as shell32 documents it: only a window that accepts files (or its
// nearest such ancestor) receives WM_DROPFILES; DragQueryFileA gives the count, a length and
// the names; DragFinish gives the handle back, which the live count shows.
#include <gmock/gmock.h>

#include "desktop_fixture.h"
#include "winsim/shellapi.h"

namespace win32_test {
namespace {

class DragDrop : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    parent = MakeTopLevel("Target", WS_POPUP | WS_VISIBLE);
    child = MakeChild(parent, 3);
    MoveWindow(child, 10, 10, 50, 50, FALSE);
    Log().clear();
  }
  HDROP Dropped(HWND window) {
    for (const Received& r : Log())
      if (r.window == window && r.message == WM_DROPFILES) return reinterpret_cast<HDROP>(r.wParam);
    return nullptr;
  }
  HWND parent = nullptr, child = nullptr;
};

TEST_F(DragDrop, OnlyAWindowThatAcceptsFilesReceivesThem) {
  EXPECT_EQ(winsim::DropFiles(parent, {"C:\\a.fx"}), nullptr);
  EXPECT_EQ(winsim::LiveDropHandles(), 0u);
  DragAcceptFiles(parent, TRUE);
  EXPECT_TRUE(GetWindowLongA(parent, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  // Dropped on the child, which does not take files: its parent does.
  EXPECT_EQ(winsim::DropFiles(parent, {"C:\\a.fx"}, POINT{20, 30}), parent);
  HDROP drop = Dropped(parent);
  ASSERT_TRUE(drop);
  POINT point{};
  EXPECT_TRUE(DragQueryPoint(drop, &point));
  EXPECT_EQ(point.x, 20);
  EXPECT_EQ(point.y, 30);
  DragFinish(drop);
  DragAcceptFiles(parent, FALSE);
  EXPECT_EQ(winsim::DropFiles(parent, {"C:\\a.fx"}), nullptr);
}

TEST_F(DragDrop, TheHandleGivesCountLengthsAndNamesUntilItIsFinished) {
  DragAcceptFiles(parent, TRUE);
  winsim::DropFiles(parent, {"C:\\models\\Hero.fvm", "C:\\b.fx"});
  HDROP drop = Dropped(parent);
  ASSERT_TRUE(drop);
  EXPECT_EQ(winsim::LiveDropHandles(), 1u);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 18u);
  char name[8] = "";
  EXPECT_EQ(DragQueryFileA(drop, 0, name, sizeof name), 7u);  // cut to the buffer
  EXPECT_STREQ(name, "C:\\mode");
  char full[64] = "";
  EXPECT_EQ(DragQueryFileA(drop, 1, full, sizeof full), 7u);
  EXPECT_STREQ(full, "C:\\b.fx");
  EXPECT_EQ(DragQueryFileA(drop, 2, full, sizeof full), 0u);
  DragFinish(drop);
  EXPECT_EQ(winsim::LiveDropHandles(), 0u);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);  // a finished handle is gone
}

}  // namespace
}  // namespace win32_test
