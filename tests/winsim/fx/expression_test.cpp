// Constant expressions in initial values: operators and precedence, earlier constants, casts,
// constructors, swizzles and intrinsics, each checked through the value it gives.
#include <gtest/gtest.h>

#include "fx/EffectDescription.h"
#include "fx/FrontEnd.h"

namespace {

// Parses one declaration of x after a fixed prelude of constants, then compares the text
// DescribeValue gives for x's initial value with the expected string, so each case checks both how
// the front end evaluates a constant expression and how the value is printed. When the parse
// fails, ValueOf returns the formatted diagnostics instead, so a rejected expression shows up as a
// mismatch that carries its error text. The four instantiations share the one test body and differ
// only in their cases.
struct Case {
  const char* declaration;  // declares "x" after the constants below
  const char* value;
};

// The value of the last parameter of the declarations.
std::string ValueOf(const std::string& declaration) {
  // The prelude gives A = 2, N = 3, W with rows (1, 2) and (3, 4), and Yes = true; the declaration
  // comes last so that parameters.back() is x.
  const std::string text =
      "static const float A = 2; static const int N = 3;\n"
      "float2x2 W = {1, 2, 3, 4}; bool Yes = true;\n" + declaration;
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectText("test.fx", text, {});
  // No initial value is read from a failed parse; the error text is returned for the comparison to
  // print.
  if (!result.succeeded) return winsim::fx::FormatDiagnostics(result.errors);
  return winsim::fx::DescribeValue(result.effect.parameters.back().initial);
}

class ConstantExpression : public testing::TestWithParam<Case> {};

TEST_P(ConstantExpression, Evaluates) {
  EXPECT_EQ(ValueOf(GetParam().declaration), GetParam().value) << GetParam().declaration;
}

// Precedence example: 0x0F & 0xFC is 12, 12 ^ 1 is 13, and 1 << 4 | 13 is 29, so & binds tighter
// than ^ and ^ tighter than |. 7 / 2 gives 3f because both operands are integers.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ConstantExpression,
    testing::Values(Case{"float x = A * 3 + 1;", "7f"},
                    Case{"float x = (A + 1) * (A - 1) / 4;", "0.75f"},
                    Case{"float x = 1 - - 1;", "2f"},
                    Case{"float x = 7 / 2;", "3f"},
                    Case{"float x = 7.0 / 2;", "3.5f"},
                    Case{"int x = -7 / 2;", "-3"},
                    Case{"int x = 7 % 3;", "1"},
                    Case{"float x = 7.5 % 2;", "1.5f"},
                    Case{"float x = 1.0 / 0;", "inff"},
                    Case{"int x = 1 << 4 | 0x0F & 0xFC ^ 1;", "29"},
                    Case{"int x = ~0 + (256 >> 2);", "63"},
                    Case{"int x = 0x7FFFFFFF + 1;", "2147483648"},
                    Case{"int x = N * N - N;", "6"}));

// Conditionals nest to the right: 0 ? 1 : (Yes ? 2 : 3) gives 2. Comparing vectors gives one bool
// per component, here 1 >= 2 and 2 >= 2.
INSTANTIATE_TEST_SUITE_P(
    LogicAndComparison, ConstantExpression,
    testing::Values(Case{"bool x = A > 1 && A < 3 || false;", "true"},
                    Case{"bool x = !Yes;", "false"},
                    Case{"bool x = A != 2;", "false"},
                    Case{"float x = A == 2 ? 10 : 20;", "10f"},
                    Case{"float x = 0 ? 1 : Yes ? 2 : 3;", "2f"},
                    Case{"bool2 x = float2(1, 2) >= float2(2, 2);", "false, true"}));

// W._m01 is zero-based row 0 column 1 (2), W._22 is one-based row 2 column 2 (4) and W[1].x is 3,
// totalling 9.
INSTANTIATE_TEST_SUITE_P(
    VectorsAndMatrices, ConstantExpression,
    testing::Values(Case{"float2 x = float2(1, 2) * 2 + 1;", "3f, 5f"},
                    Case{"float3 x = float4(1, 2, 3, 4).zyx;", "3f, 2f, 1f"},
                    Case{"float4 x = float2(1, 2).xyxy;", "1f, 2f, 1f, 2f"},
                    Case{"float4 x = float4(0.5, 0.25, 0, 1).rgba;", "0.5f, 0.25f, 0f, 1f"},
                    Case{"float x = (float2(1, 2) + float3(10, 20, 30)).y;", "22f"},
                    Case{"float4 x = float4(float2(1, 2), 3, A);", "1f, 2f, 3f, 2f"},
                    Case{"float x = W._m01 + W._22 + W[1].x;", "9f"},
                    Case{"float2x2 x = W * 2;", "2f, 4f, 6f, 8f"},
                    Case{"float2 x = W[0];", "1f, 2f"}));

// In the intrinsic sum, sqrt(16) 4 + max 2 + abs 3 + lerp(0, 10, 0.5) 5 is 14. A (float2) cast on
// a float4 keeps the first two components.
INSTANTIATE_TEST_SUITE_P(
    CastsAndIntrinsics, ConstantExpression,
    testing::Values(Case{"float x = (float)3 / 2;", "1.5f"},
                    Case{"int x = (int)3.9;", "3"},
                    Case{"float2 x = (float2)5;", "5f, 5f"},
                    Case{"float2 x = (float2)float4(1, 2, 3, 4);", "1f, 2f"},
                    Case{"float x = sqrt(16) + max(1, 2) + abs(-3) + lerp(0, 10, 0.5);", "14f"},
                    Case{"float x = dot(float3(1, 2, 3), float3(4, 5, 6));", "32f"},
                    Case{"float x = length(float2(3, 4));", "5f"},
                    Case{"float3 x = cross(float3(1, 0, 0), float3(0, 1, 0));", "0f, 0f, 1f"},
                    Case{"float2 x = normalize(float2(0, 2));", "0f, 1f"},
                    Case{"float x = radians(180);", "3.14159274f"},
                    Case{"float2 x = saturate(float2(-1, 2));", "0f, 1f"},
                    Case{"float x = pow(2, 10) + floor(1.5) + ceil(1.5) + frac(1.25);", "1027.25f"},
                    Case{"int x = min(N, 7);", "3"},
                    Case{"float x = clamp(5, 0, A);", "2f"}));

}  // namespace
