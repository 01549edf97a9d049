// Pixel formats: what a colour written through one format reads back as.
#include <gtest/gtest.h>

#include <cmath>

#include "winsim/d3d9/formats.h"

using winsim::d3d9::DecodePixel;
using winsim::d3d9::EncodePixel;

// One round-trip case: a colour in RGBA order is written through the format and compared per
// component with the expected read-back, within the given tolerance.
struct FormatCase {
  D3DFORMAT format;
  float in[4];
  float out[4];
  float tolerance;
};

class FormatRoundTrip : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatRoundTrip, WritesAndReadsBack) {
  const FormatCase& c = GetParam();
  // 16 bytes fit the widest format tested, A32B32G32R32F, which stores four 4-byte floats.
  uint8_t pixel[16] = {};
  ASSERT_TRUE(EncodePixel(c.format, c.in, pixel));
  float read[4];
  ASSERT_TRUE(DecodePixel(c.format, pixel, read));
  // A tolerance of 0 demands an exact match, which the float and R16F cases use.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(read[i], c.out[i], c.tolerance) << "component " << i;
}

// Channels a format does not store read back as 1, for example X8 alpha or the blue and alpha of
// G16R16. The exception is A8, whose colour reads back as 0. Quantising shows up in the
// tolerances: a 2-bit alpha of 0.34 becomes 1/3, and 0.5 in 6-bit green becomes 32/63 ≈ 0.508.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatRoundTrip,
    ::testing::Values(FormatCase{D3DFMT_A8R8G8B8, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}, 0.002f},
                      FormatCase{D3DFMT_X8R8G8B8, {0.2f, 0.4f, 0.6f, 0.0f}, {0.2f, 0.4f, 0.6f, 1.0f}, 0.002f},
                      FormatCase{D3DFMT_R5G6B5, {1.0f, 0.5f, 0.0f, 0.3f}, {1.0f, 0.5f, 0.0f, 1.0f}, 0.02f},
                      FormatCase{D3DFMT_A1R5G5B5, {0.0f, 1.0f, 0.0f, 0.7f}, {0.0f, 1.0f, 0.0f, 1.0f}, 0.02f},
                      FormatCase{D3DFMT_A2R10G10B10, {0.1f, 0.9f, 0.5f, 0.34f}, {0.1f, 0.9f, 0.5f, 0.3333f}, 0.002f},
                      FormatCase{D3DFMT_A8, {1.0f, 1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.5f}, 0.003f},
                      FormatCase{D3DFMT_L8, {1.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 1.0f}, 0.003f},
                      FormatCase{D3DFMT_G16R16, {0.25f, 0.75f, 0.9f, 0.9f}, {0.25f, 0.75f, 1.0f, 1.0f}, 0.0001f},
                      FormatCase{D3DFMT_R16F, {-2.5f, 0.0f, 0.0f, 0.0f}, {-2.5f, 1.0f, 1.0f, 1.0f}, 0.0f},
                      FormatCase{D3DFMT_G16R16F, {0.1f, 1000.0f, 0.0f, 0.0f}, {0.1f, 1000.0f, 1.0f, 1.0f}, 0.0001f},
                      FormatCase{D3DFMT_A16B16G16R16F, {1.5f, -0.25f, 65504.0f, 1e-5f}, {1.5f, -0.25f, 65504.0f, 1e-5f}, 1e-7f},
                      FormatCase{D3DFMT_R32F, {3.14159f, 0.0f, 0.0f, 0.0f}, {3.14159f, 1.0f, 1.0f, 1.0f}, 0.0f},
                      FormatCase{D3DFMT_A32B32G32R32F, {-1.0f, 2.0f, 1e20f, 0.5f}, {-1.0f, 2.0f, 1e20f, 0.5f}, 0.0f},
                      FormatCase{D3DFMT_V8U8, {-1.0f, 0.5f, 0.0f, 0.0f}, {-1.0f, 0.5f, 1.0f, 1.0f}, 0.005f}));

// 1.0 and -2.0 are exact in half precision. 65504 is the largest finite half, 0x7BFF. 1e6 is
// beyond that range, so it saturates to +infinity, 0x7C00. 2^-24 is the smallest subnormal,
// 0x0001.
TEST(HalfFloat, ConvertsExactValuesAndSaturatesToInfinity) {
  EXPECT_EQ(winsim::d3d9::FloatToHalf(1.0f), 0x3C00);
  EXPECT_EQ(winsim::d3d9::FloatToHalf(-2.0f), 0xC000);
  EXPECT_EQ(winsim::d3d9::FloatToHalf(65504.0f), 0x7BFF);
  EXPECT_EQ(winsim::d3d9::FloatToHalf(1e6f), 0x7C00);
  EXPECT_EQ(winsim::d3d9::FloatToHalf(std::ldexp(1.0f, -24)), 0x0001);
  // 0x3555 is the half nearest to 1/3, and it widens exactly to 0.333251953125.
  EXPECT_EQ(winsim::d3d9::HalfToFloat(0x3555), 0.333251953125f);
  EXPECT_TRUE(std::isinf(winsim::d3d9::HalfToFloat(0xFC00)));
}

TEST(FormatTable, NamesFormatsWithoutPrefix) {
  EXPECT_STREQ(winsim::d3d9::FormatName(D3DFMT_D32F_LOCKABLE), "D32F_LOCKABLE");
  EXPECT_STREQ(winsim::d3d9::FormatName(D3DFMT_A16B16G16R16F), "A16B16G16R16F");
  // A format missing from the table is named by its decimal value.
  EXPECT_STREQ(winsim::d3d9::FormatName(D3DFORMAT(12345)), "12345");
}
