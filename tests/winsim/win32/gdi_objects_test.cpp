// GDI objects and device contexts: brushes that can be inspected and deleted, stock objects that
// cannot, and the setters of a device context returning what was there before.
#include "desktop_fixture.h"

namespace win32_test {
namespace {

using GdiObjects = DesktopTest;

TEST_F(GdiObjects, SolidBrushesLiveUntilDeleted) {
  const size_t before = winsim::LiveGdiObjectCount();
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  winsim::GdiObjectInfo info = winsim::DescribeGdiObject(brush);
  EXPECT_TRUE(info.alive);
  EXPECT_FALSE(info.stock);
  EXPECT_EQ(info.kind, "brush");
  EXPECT_EQ(info.color, COLORREF(0xFFFFFF));
  EXPECT_EQ(winsim::LiveGdiObjectCount(), before + 1);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(winsim::DescribeGdiObject(brush).alive);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(winsim::LiveGdiObjectCount(), before);
}

TEST_F(GdiObjects, StockObjectsAreSharedAndNeverDeleted) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
  EXPECT_TRUE(DeleteObject(white));
  winsim::GdiObjectInfo info = winsim::DescribeGdiObject(white);
  EXPECT_TRUE(info.alive);
  EXPECT_TRUE(info.stock);
  EXPECT_EQ(winsim::DescribeGdiObject(GetStockObject(BLACK_PEN)).kind, "pen");
  EXPECT_EQ(GetStockObject(9), nullptr);  // no such stock object
}

TEST_F(GdiObjects, DeviceContextSettersReturnThePreviousValues) {
  HWND host = MakeTopLevel();
  HDC dc = GetDC(host);
  ASSERT_TRUE(dc);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);  // the defaults: opaque, black on white
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), COLORREF(0x000000));
  EXPECT_EQ(SetTextColor(dc, 0), COLORREF(0x030201));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 255)), COLORREF(0xFFFFFF));
  EXPECT_EQ(GetBkColor(dc), COLORREF(0xFF0000));
  ReleaseDC(host, dc);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);  // released
  EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
}

TEST_F(GdiObjects, ResetDesktopDropsCreatedObjects) {
  CreateSolidBrush(0x123456);
  winsim::ResetDesktop();
  EXPECT_EQ(winsim::LiveGdiObjectCount(), 0u);
}

}  // namespace
}  // namespace win32_test
