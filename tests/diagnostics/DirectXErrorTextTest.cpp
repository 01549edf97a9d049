// The fragment that describes a failed Direct3D or D3DX call.
#include <gtest/gtest.h>

#include "diagnostics/DirectXErrorText.h"

namespace {

struct ErrorCase {
  HRESULT hr;
  const char* code;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.code; }

class DirectXErrorTextTest : public ::testing::TestWithParam<ErrorCase> {};

// The expected text is built from DXGetErrorDescription9A itself, so this checks how the text is
// framed, not how each code is worded.
TEST_P(DirectXErrorTextTest, DescriptionThenEightUpperCaseHexDigits) {
  const ErrorCase& c = GetParam();
  const char* description = DXGetErrorDescription9A(c.hr);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(DirectXErrorText(c.hr), std::string("DirectX Error: ") + description + " [" + c.code + "]");
}

// The last two cases show zero padding to eight digits: S_OK gives "00000000", and 0x0000ABCD
// gives "0000ABCD" rather than "ABCD".
INSTANTIATE_TEST_SUITE_P(Codes, DirectXErrorTextTest,
                         ::testing::Values(ErrorCase{D3DERR_INVALIDCALL, "8876086C"},
                                           ErrorCase{E_OUTOFMEMORY, "8007000E"},
                                           ErrorCase{E_FAIL, "80004005"},
                                           ErrorCase{S_OK, "00000000"},
                                           ErrorCase{0x0000ABCD, "0000ABCD"}));

// Any description of one character or more makes the text longer than the frame with nothing
// between "Error: " and " [", so this shows the known code got a description.
TEST(DirectXErrorTextFormat, KnownCodeHasADescription) {
  const std::string text = DirectXErrorText(D3DERR_INVALIDCALL);
  EXPECT_GT(text.size(), std::string("DirectX Error:  [8876086C]").size());
}

}  // namespace
