// DXErr9 names and descriptions, as the plug-in writes them into its messages.
#include <gtest/gtest.h>
#include <winsim/d3dx9.h>
#include <winsim/dxerr9.h>

#include <cstdio>
#include <string>

// Each row pairs an HRESULT with the name and description that DXGetErrorString9A and
// DXGetErrorDescription9A must return for it.
struct ErrorCase {
  HRESULT code;
  const char* name;
  const char* description;
};

class ErrorTexts : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTexts, NameAndDescribeTheCode) {
  // The strings are compared as C strings, so only their text matters and not where they are
  // stored.
  EXPECT_STREQ(DXGetErrorString9A(GetParam().code), GetParam().name);
  EXPECT_STREQ(DXGetErrorDescription9A(GetParam().code), GetParam().description);
}

// The last row uses a code that no other row uses, and both lookups give fixed text for it rather
// than null.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTexts,
    ::testing::Values(ErrorCase{D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call."},
                      ErrorCase{D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "The requested feature is not available."},
                      ErrorCase{D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Not enough video memory."},
                      ErrorCase{D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device is lost."},
                      ErrorCase{D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data is not valid."},
                      ErrorCase{E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
                      ErrorCase{E_FAIL, "E_FAIL", "An unspecified failure occurred."},
                      ErrorCase{HRESULT(0x8FFF1234), "Unknown", "n/a"}));

// This pins the numeric value of each constant and the message layout: the description, then the
// code as eight upper-case hex digits in brackets.
TEST(ErrorValues, MatchTheSdk) {
  EXPECT_EQ(uint32_t(D3DERR_INVALIDCALL), 0x8876086Cu);
  EXPECT_EQ(uint32_t(D3DERR_NOTAVAILABLE), 0x8876086Au);
  EXPECT_EQ(uint32_t(D3DERR_DEVICELOST), 0x88760868u);
  EXPECT_EQ(uint32_t(D3DERR_OUTOFVIDEOMEMORY), 0x8876017Cu);
  EXPECT_EQ(uint32_t(D3DXERR_INVALIDDATA), 0x88760B59u);
  // The expected message is 39 characters, so 64 bytes hold it with its NUL.
  char text[64];
  std::snprintf(text, sizeof text, "DirectX Error: %s [%08X]", DXGetErrorDescription9A(D3DERR_INVALIDCALL),
                unsigned(D3DERR_INVALIDCALL));
  EXPECT_STREQ(text, "DirectX Error: Invalid call. [8876086C]");
}
