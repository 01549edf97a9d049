// GDI+ start-up and shutdown: version 1 only, tokens counted until they are given back.
#include <gtest/gtest.h>

#include "winsim/control.h"
#include "winsim/gdiplus.h"

namespace {

// Each successful start-up gives a distinct non-zero token and raises the live count by one.
// Shutting down a token already given back leaves the count alone.
TEST(GdiplusStartup, StartupAndShutdownPairUp) {
  const int before = winsim::LiveGdiplusTokens();
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  EXPECT_EQ(input.GdiplusVersion, 1u);
  ULONG_PTR first = 0, second = 0;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&first, &input, nullptr), Gdiplus::Ok);
  ASSERT_EQ(Gdiplus::GdiplusStartup(&second, &input, nullptr), Gdiplus::Ok);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(winsim::LiveGdiplusTokens(), before + 2);
  Gdiplus::GdiplusShutdown(first);
  Gdiplus::GdiplusShutdown(first);  // twice changes nothing
  EXPECT_EQ(winsim::LiveGdiplusTokens(), before + 1);
  Gdiplus::GdiplusShutdown(second);
  EXPECT_EQ(winsim::LiveGdiplusTokens(), before);
}

TEST(GdiplusStartup, RefusesOtherVersionsAndAMissingOutputWithoutTheBackgroundThread) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 2;
  EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::UnsupportedGdiplusVersion);
  // With SuppressBackgroundThread TRUE the caller must run the notification hooks itself. A null
  // output has nowhere to return them, so it is InvalidParameter; with an output, NotificationHook
  // is filled.
  Gdiplus::GdiplusStartupInput suppressed(nullptr, TRUE, FALSE);
  EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &suppressed, nullptr), Gdiplus::InvalidParameter);
  Gdiplus::GdiplusStartupOutput output{};
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &suppressed, &output), Gdiplus::Ok);
  EXPECT_NE(output.NotificationHook, nullptr);
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
