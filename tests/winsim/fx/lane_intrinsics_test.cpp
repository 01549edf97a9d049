// Lane code computes what the texture-shader interpreter computes: the same expressions run both
// ways at the same inputs give the same numbers.
#include <gtest/gtest.h>

#include <string>

#include "interpreter_test_support.h"
#include "lane_test_support.h"

namespace {

// Each parameter is one HLSL expression that must give the same float4 whether it runs through the
// texture-shader interpreter or is compiled as lane code.
class SameAsTheInterpreter : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsTheInterpreter, LaneByLane) {
  const std::string expression = GetParam();
  // The prelude adds a user function and a static const global, so function calls and reads of
  // globals are compared on both paths as well as intrinsics.
  const std::string prelude = "float Square(float x) { return x * x; }\nstatic const float3 Offset = float3(0.5, -1, 2);\n";
  // The interpreter runs at one texel, where p is (0.25, 0.75) and s is (0.5, 0.25): the first two
  // components of the position and size that RunShader passes in.
  const interptest::Outcome tree = interptest::RunShader(interptest::Shader("return " + expression + ";", prelude));
  ASSERT_EQ(tree.errors, "") << expression;
  ASSERT_TRUE(tree.ran) << tree.runError;
  // The lane version takes p and s from TEXCOORD0 and TEXCOORD1 instead of POSITION and PSIZE,
  // because those are the inputs the lane test support lets a test feed.
  lanetest::LaneShader lanes(prelude + "float4 F(float2 p : TEXCOORD0, float2 s : TEXCOORD1) : COLOR {\nreturn " + expression + ";\n}\n",
                             "F");
  ASSERT_EQ(lanes.Errors(), "") << expression;
  // Every lane gets the same p and s as the interpreter's texel, so every lane must match the
  // single interpreter result.
  lanes.Input(lanetest::TexCoord(0), [](int) { return lanetest::Float4{0.25f, 0.75f, 0, 1}; });
  lanes.Input(lanetest::TexCoord(1), [](int) { return lanetest::Float4{0.5f, 0.25f, 0, 1}; });
  ASSERT_TRUE(lanes.Run());
  // Lanes 0, 9 and 15 are sampled, so a mistake in the per-lane indexing at either end or in the
  // middle of the batch shows.
  for (int l : {0, 9, 15})
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(lanes.Color(l)[std::size_t(k)], tree.rgba[std::size_t(k)]) << expression << " [" << k << "]";
}

// Every entry fills exactly four components, as F returns float4; integer division, modulo, casts,
// comparisons and noise are compared along with the math intrinsics.
const char* const kExpressions[] = {
    "abs(float4(-1.5, 2, -p.x, -3))",
    "float4(acos(p.x), asin(p.y), atan(s.x), atan2(p.y, -s.y))",
    "float4(ceil(p * 3), floor(-p * 3))",
    "float4(clamp(p.x * 8, 0, 3), clamp(float2(-1, 0.5), p.x, 1), clamp(2.5, 1, 2))",
    "float4(cos(p.x), cosh(p.y), sin(s.x), tanh(s.y))",
    "float4(cross(float3(p, 1), float3(s, 2)), 0)",
    "float4(degrees(p.x), radians(180 * p.y), distance(p, s), dot(float3(p, 1), Offset))",
    "float4(exp(p.x), exp2(p.y * 3), log(s.x), log2(s.y))",
    "float4(log10(1000 * p.x), ldexp(1.5, 3), pow(p.y, 2.5), fmod(7.5, p.y))",
    "float4(frac(-1.25 * p.y), lerp(p, s, 0.25), length(Offset))",
    "float4(max(p, s), min(p.x, s.y), normalize(p).y)",
    "float4(reflect(p, normalize(s)), rsqrt(p.x), round(p.y * 5))",
    "saturate(float4(p * 3 - 1, -s.x, 2))",
    "float4(sign(p - 0.5), smoothstep(0.2, 0.8, p))",
    "float4(sqrt(s), step(0.5, p))",
    "float4(trunc(-p * 7), Square(p.x), Offset.z)",
    "float4(mul(float2x2(p, s), p), mul(p, float2x2(1, 2, 3, 4)))",
    "mul(float4(p, s), float4x4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16))",
    "float4(determinant(float3x3(p, 1, s, 2, 3, 4, 5)), transpose(float2x2(p, s))[1], 0)",
    "float4(all(p > 0), any(p > 0.5), isnan(p.x), isfinite(s.y))",
    "float4(p.x > 0.2 ? p : s, (int)(p.y * 10) / 3, (int)7 % 3)",
    "float4(noise(p * 5), noise(float3(p, s.x) * 3), 0, 1)",
    "float4((p.x < p.y) && (s.x > s.y), !(p.x > 1), p.x == 0.25, p.y != 0.75)",
};
INSTANTIATE_TEST_SUITE_P(Expressions, SameAsTheInterpreter, ::testing::ValuesIn(kExpressions));

}  // namespace
