// Every intrinsic of the texture-shader interpreter with its value, and the noise function's
// defining properties.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "fx/InterpreterIntrinsics.h"
#include "interpreter_test_support.h"

namespace {

// Runs each intrinsic expression as the return value of a shader built by interptest::Shader and
// compares the four channels of the result, after first requiring that it compiles and runs.
// Expected values for transcendental functions are computed with cmath at float precision and
// compared with EXPECT_FLOAT_EQ, which allows a few units in the last place. The noise test calls
// GradientNoise directly and checks its bounds, the small steps between nearby samples, the spread
// of its values, its repeatability and its result on non-finite input.
struct Case {
  const char* expression;  // returned as a float4
  std::array<float, 4> expected;
};

class Intrinsic : public ::testing::TestWithParam<Case> {};

TEST_P(Intrinsic, GivesItsValue) {
  const Case& c = GetParam();
  const interptest::Outcome outcome = interptest::RunShader(interptest::Shader(std::string("return ") + c.expression + ";"));
  ASSERT_EQ(outcome.errors, "") << c.expression;
  ASSERT_TRUE(outcome.ran) << outcome.runError;
  // A scalar result fills all four channels, as abs(-3) / 2 giving 1 in each shows.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(outcome.rgba[i], c.expected[i]) << c.expression << " component " << i;
}

// Pi rounded to float, which radians(180) must match.
const float kPi = 3.14159265f;

// Worked values: cross((1,2,3),(4,5,6)) is (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3).
// smoothstep(0, 2, 0.5) has t = 0.25 and t*t*(3-2t) = 0.15625. frac(-1.25) is 0.75, so frac is x -
// floor(x), while fmod(-7.5, 2) keeps the sign of -7.5. round(-2.5) is -3, so halves round away
// from zero. Noise at whole-number coordinates is 0. mul of float3(1,2,3) by the rows (1,0),
// (0,1), (1,1) gives (4, 5).
const Case kCases[] = {
    {"abs(float4(-1.5, 2, -0, -3))", {1.5f, 2, 0, 3}},
    {"abs(-3) / 2", {1, 1, 1, 1}},  // abs of an int stays an int
    {"float4(acos(0.5), asin(0.5), atan(1), atan2(1, -1))", {std::acos(0.5f), std::asin(0.5f), std::atan(1.0f), std::atan2(1.0f, -1.0f)}},
    {"float4(ceil(1.2), ceil(-1.2), floor(-1.2), floor(2.7))", {2, -1, -2, 2}},
    {"float4(clamp(5, 0, 3), clamp(float2(-1, 0.5), 0, 1), clamp(2.5, 1, 2))", {3, 0, 0.5f, 2}},
    {"float4(cos(0), cos(1), sin(1), tan(1))", {1, std::cos(1.0f), std::sin(1.0f), std::tan(1.0f)}},
    {"float4(cosh(1), sinh(1), tanh(1), 0)", {std::cosh(1.0f), std::sinh(1.0f), std::tanh(1.0f), 0}},
    {"float4(cross(float3(1, 0, 0), float3(0, 1, 0)), 0)", {0, 0, 1, 0}},
    {"float4(cross(float3(1, 2, 3), float3(4, 5, 6)), 0)", {-3, 6, -3, 0}},
    {"float4(degrees(3.14159265), radians(180), 0, 0)", {180, kPi, 0, 0}},
    {"float4(distance(float2(0, 0), float2(3, 4)), dot(float3(1, 2, 3), float3(4, 5, 6)), length(float2(3, 4)), dot(2, 3))",
     {5, 32, 5, 6}},
    {"float4(exp(1), exp2(3), log(1), log2(8))", {std::exp(1.0f), 8, 0, 3}},
    {"float4(log10(1000), ldexp(1.5, 3), pow(2, 10), pow(9, 0.5))", {3, 12, 1024, 3}},
    {"float4(fmod(7.5, 2), fmod(-7.5, 2), frac(-1.25), frac(2.75))", {1.5f, -1.5f, 0.75f, 0.75f}},
    {"float4(lerp(2, 4, 0.25), lerp(float2(0, 10), float2(10, 20), 0.5), lerp(1, 2, 2))", {2.5f, 5, 15, 3}},
    {"float4(max(1, 2), min(float2(1, 5), float2(3, 2)), max(-1.5, -2))", {2, 1, 2, -1.5f}},
    {"float4(normalize(float2(3, 4)), normalize(float2(0, -2)))", {0.6f, 0.8f, 0, -1}},
    {"float4(reflect(float2(1, -1), float2(0, 1)), rsqrt(4), rsqrt(0.25))", {1, 1, 0.5f, 2}},
    {"float4(round(2.5), round(-1.4), round(-2.5), trunc(-1.7))", {3, -1, -3, -1}},
    {"saturate(float4(-1, 0.5, 2, 1))", {0, 0.5f, 1, 1}},
    {"sign(float4(-2, 0, 3, -0.5))", {-1, 0, 1, -1}},
    {"float4(smoothstep(0, 1, 0.5), smoothstep(0, 2, 0.5), smoothstep(0, 1, -1), smoothstep(0, 1, 3))", {0.5f, 0.15625f, 0, 1}},
    {"float4(sqrt(16), sqrt(2), 0, 0)", {4, std::sqrt(2.0f), 0, 0}},
    {"step(0.5, float4(0.2, 0.5, 0.7, 1))", {0, 1, 1, 1}},
    {"float4(determinant(float2x2(1, 2, 3, 4)), determinant(float3x3(2, 0, 0, 0, 3, 0, 0, 0, 4)), "
     "determinant(float4x4(1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4)), transpose(float2x2(1, 2, 3, 4))._12)",
     {-2, 24, 24, 3}},
    {"transpose(float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16))[1]", {2, 6, 10, 14}},
    {"float4(all(float3(1, 1, 0)), all(float2(1, 2)), any(float3(0, 0, 1)), any(false))", {0, 1, 1, 0}},
    {"float4(isnan(sqrt(-1)), isinf(1 / 0.0), isfinite(1), isfinite(log(0)))", {1, 1, 1, 0}},
    {"float4(noise(2), noise(float2(1, 2)), noise(float3(-3, 4, 5)), noise(float4(1, 2, 3, 4)))", {0, 0, 0, 0}},
    {"mul(2, float4(1, 2, 3, 4))", {2, 4, 6, 8}},
    {"float4(mul(float3(1, 2, 3), float3(4, 5, 6)), mul(float3(1, 2, 3), float3x2(1, 0, 0, 1, 1, 1)), 0)", {32, 4, 5, 0}},
};
INSTANTIATE_TEST_SUITE_P(All, Intrinsic, ::testing::ValuesIn(kCases));

TEST(IntrinsicNoise, IsContinuousBoundedAndVaries) {
  using winsim::fx::interp::GradientNoise;
  // low and high run across all four dimension counts, so the final checks need at least one
  // sample below -0.1 and one above 0.1 anywhere in the sweep.
  float low = 0, high = 0;
  for (int dimensions = 1; dimensions <= 4; ++dimensions) {
    float previous = 0;
    // 401 samples with t from 0 to 4 in steps of 0.01, along a straight path.
    for (int step = 0; step <= 400; ++step) {
      const float t = float(step) / 100.0f;
      const float point[4] = {t, t * 0.7f + 0.1f, 1.3f - t, t * 0.3f};
      const float value = GradientNoise(point, dimensions);
      EXPECT_LE(std::fabs(value), 1.5f);
      if (step > 0) {
        // Neighbouring samples 0.01 apart must differ by less than 0.2, a coarse continuity check.
        EXPECT_LT(std::fabs(value - previous), 0.2f) << dimensions << " at " << t;
      }
      previous = value;
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  EXPECT_LT(low, -0.1f);
  EXPECT_GT(high, 0.1f);
  const float a[3] = {0.5f, 0.5f, 0.5f};
  const float b[3] = {0.5f, 0.5f, 0.5f};
  // Two separate arrays with equal contents must give the identical result, so the value depends
  // on the coordinates alone.
  EXPECT_EQ(GradientNoise(a, 3), GradientNoise(b, 3));
  const float nan[2] = {std::nanf(""), 1e30f};
  // A NaN coordinate paired with a huge one must give exactly 0.
  EXPECT_EQ(GradientNoise(nan, 2), 0.0f);
}

}  // namespace
