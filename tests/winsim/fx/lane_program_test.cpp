// Vertex and pixel shaders as lane code: what the entry point reads and writes by semantic,
// structs, arrays and matrices, constants in the D3D9 packing, lanes that branch, loop, return
// and discard apart, derivatives within quads, and the limits a run stops at.
#include <gtest/gtest.h>

#include <cmath>

#include "lane_test_support.h"

namespace {

using lanetest::Float4;
using lanetest::LaneShader;
using lanetest::TexCoord;
using winsim::fx::interp::Semantic;
using winsim::fx::interp::ShaderKind;
using winsim::fx::interp::Usage;

// Per-lane input (l, l/2, 1, 2): its x equals the lane number, so tests that read uv.x can predict
// each lane's branch, loop count or subscript from l alone.
Float4 Lane(int l) { return {float(l), float(l) * 0.5f, 1.0f, 2.0f}; }

TEST(LaneProgram, VertexShaderReadsAndWritesStructsBySemantic) {
  LaneShader shader(
      "struct VS_IN { float4 pos : POSITION; float2 uv : TEXCOORD0; };\n"
      "struct VS_OUT { float4 pos : POSITION; float3 tint : COLOR1; float2 uv : TEXCOORD3; };\n"
      "VS_OUT VS(VS_IN i) { VS_OUT o = (VS_OUT)0; o.pos = i.pos * 2; o.uv = i.uv.yx; o.tint = 0.25; return o; }\n",
      "VS", ShaderKind::Vertex);
  ASSERT_EQ(shader.Errors(), "");
  // Position gets Lane, so i.pos * 2 gives (2l, l, 2, 4) in lane l.
  shader.Input({Usage::Position, 0}, Lane);
  shader.Input(TexCoord(0), [](int l) { return Float4{float(l), 10.0f + l, 0, 0}; });
  ASSERT_TRUE(shader.Run());
  for (int l : {0, 7, 15}) {
    EXPECT_EQ(shader.Output({Usage::Position, 0}, l), (Float4{2.0f * l, float(l), 2, 4}));
    // uv.yx swaps TEXCOORD0's (l, 10 + l) into (10 + l, l); it lands in TEXCOORD3 because the
    // output struct names that semantic.
    EXPECT_EQ(shader.Output(TexCoord(3), l), (Float4{10.0f + l, float(l), 0, 0}));
    // The scalar 0.25 fills all of tint; the fourth component reads 0 because Output starts from
    // zeros and COLOR1 is a float3.
    EXPECT_EQ(shader.Output({Usage::Color, 1}, l), (Float4{0.25f, 0.25f, 0.25f, 0}));
  }
}

// Both out parameters are matched by semantic. c = uv.x repeats lane 5's 5 in all four components,
// and d = float4(uv, 1, 1) is (5, 2.5, 1, 1).
TEST(LaneProgram, OutParametersAndInoutAreOutputs) {
  LaneShader shader("void PS(float2 uv : TEXCOORD0, out float4 c : COLOR0, out float4 d : COLOR1) { c = uv.x; d = float4(uv, 1, 1); }\n",
                    "PS");
  ASSERT_EQ(shader.Errors(), "");
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  EXPECT_EQ(shader.Color(5), (Float4{5, 5, 5, 5}));
  EXPECT_EQ(shader.Output({Usage::Color, 1}, 5), (Float4{5, 2.5f, 1, 1}));
}

TEST(LaneProgram, ConstantsArePackedAsD3D9ShadersReadThem) {
  // A column-major matrix takes a register per column, a row-major one a register per row; an
  // array of float2 a register per element.
  LaneShader shader(
      "float4x4 M;\nrow_major float4x3 R;\nfloat2 A[2];\nfloat S;\n"
      "float4 PS(float4 p : TEXCOORD0) : COLOR { return float4(mul(p, M).x, mul(p, R).z, A[1].y, S); }\n",
      "PS");
  ASSERT_EQ(shader.Errors(), "");
  // By the packing rule above, M takes c0..c3, R (four rows) takes c4..c7, A takes c8..c9 and S
  // takes c10.
  const auto& constants = shader.Program().constants;
  ASSERT_EQ(constants.size(), 4u);
  EXPECT_EQ(constants[0].name, "M");
  EXPECT_EQ(constants[0].first, 0);
  EXPECT_EQ(constants[0].count, 4);
  EXPECT_EQ(constants[1].name, "R");
  EXPECT_EQ(constants[1].first, 4);
  EXPECT_EQ(constants[1].count, 4);
  EXPECT_EQ(constants[2].first, 8);
  EXPECT_EQ(constants[2].count, 2);
  EXPECT_EQ(constants[3].first, 10);
  // M's first column (c0) is (1, 2, 3, 4): mul(p, M).x = dot(p, column 0).
  shader.Constant(0, {1, 2, 3, 4});
  // R's rows c4..c7; its third column is (5, 6, 7, 8).
  shader.Constant(4, {0, 0, 5, 0});
  shader.Constant(5, {0, 0, 6, 0});
  shader.Constant(6, {0, 0, 7, 0});
  shader.Constant(7, {0, 0, 8, 0});
  // A[1] is register c9, so A[1].y reads 42.
  shader.Constant(9, {0, 42, 0, 0});
  shader.Constant(10, {3, 0, 0, 0});
  shader.Input(TexCoord(0), [](int) { return Float4{1, 1, 1, 1}; });
  ASSERT_TRUE(shader.Run());
  // With p = (1, 1, 1, 1): mul(p, M).x = 1 + 2 + 3 + 4 = 10, and mul(p, R).z sums R's third
  // column, 5 + 6 + 7 + 8 = 26.
  EXPECT_EQ(shader.Color(0), (Float4{10, 26, 42, 3}));
}

// Lanes 0..3 take the first branch, 4..7 the else-if and 8..15 the final else, so the batch splits
// three ways within one if chain.
TEST(LaneProgram, LanesTakeTheirOwnBranches) {
  LaneShader shader(
      "float4 PS(float2 uv : TEXCOORD0) : COLOR {\n"
      "  float r = 0;\n"
      "  if (uv.x < 4) r = 1; else if (uv.x < 8) r = 2; else r = 3;\n"
      "  return r;\n}\n",
      "PS");
  ASSERT_EQ(shader.Errors(), "");
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  for (int l = 0; l < 16; ++l) EXPECT_EQ(shader.Color(l)[0], l < 4 ? 1 : l < 8 ? 2 : 3) << "lane " << l;
}

TEST(LaneProgram, LoopsRunAsLongAsEachLaneNeeds) {
  // Each lane sums 0..n-1 for its own n, skipping 2 and stopping past 6.
  LaneShader shader(
      "float4 PS(float2 uv : TEXCOORD0) : COLOR {\n"
      "  float sum = 0;\n"
      "  for (int i = 0; i < uv.x; i++) { if (i == 2) continue; if (i > 6) break; sum += i; }\n"
      "  int j = 0; while (j < uv.x) j += 3;\n"
      "  return float4(sum, j, 0, 0);\n}\n",
      "PS");
  ASSERT_EQ(shader.Errors(), "");
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  // The C++ loop repeats the shader's logic for each lane. For lane 9: i runs to 8, 2 is skipped
  // and 7 breaks, so sum = 0+1+3+4+5+6 = 19; j steps 0, 3, 6, 9 and ends at 9.
  for (int l = 0; l < 16; ++l) {
    float sum = 0;
    for (int i = 0; i < l; ++i) {
      if (i == 2) continue;
      if (i > 6) break;
      sum += float(i);
    }
    int j = 0;
    while (j < l) j += 3;
    EXPECT_EQ(shader.Color(l)[0], sum) << "lane " << l;
    EXPECT_EQ(shader.Color(l)[1], float(j)) << "lane " << l;
  }
}

TEST(LaneProgram, EarlyReturnsLeaveTheRestToOtherLanes) {
  // Pick has two early returns. Lane 3 returns 7 before calling it; lane 4 gets y = 8, which is
  // not above 8, so 0; lane 5 gets 10; lanes 11..15 return -1.
  LaneShader shader(
      "float Pick(float x) { if (x > 10) return -1; float y = x * 2; if (y > 8) return y; return 0; }\n"
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { if (uv.x == 3) return 7; return Pick(uv.x); }\n",
      "PS");
  ASSERT_EQ(shader.Errors(), "");
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  for (int l = 0; l < 16; ++l) {
    const float expected = l == 3 ? 7.0f : l > 10 ? -1.0f : 2.0f * l > 8 ? 2.0f * l : 0.0f;
    EXPECT_EQ(shader.Color(l)[0], expected) << "lane " << l;
  }
}

// Both a constant array read with a per-lane subscript and a local array written at a per-lane
// subscript are tested.
TEST(LaneProgram, ArraysAreIndexedAndWrittenPerLane) {
  LaneShader shader(
      "float4 Weights[4];\n"
      "float4 PS(float2 uv : TEXCOORD0) : COLOR {\n"
      "  float local[4] = {10, 20, 30, 40};\n"
      "  int i = uv.x;\n"
      "  local[i % 4] = -1;\n"
      "  return float4(Weights[i].y, local[0], local[1], local[i % 4]);\n}\n",
      "PS");
  ASSERT_EQ(shader.Errors(), "");
  // Weights fills c0..c3, and each register's y is 100 + r.
  for (int r = 0; r < 4; ++r) shader.Constant(r, {0, float(100 + r), 0, 0});
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  for (int l = 0; l < 16; ++l) {
    // Out-of-range subscripts read the nearest element.
    EXPECT_EQ(shader.Color(l)[0], float(100 + std::min(l, 3))) << "lane " << l;
    // Only lanes with i % 4 == 0 overwrite local[0], so the other lanes must still see the
    // initializer's 10.
    EXPECT_EQ(shader.Color(l)[1], l % 4 == 0 ? -1.0f : 10.0f);
    EXPECT_EQ(shader.Color(l)[2], l % 4 == 1 ? -1.0f : 20.0f);
    // local[i % 4] is read right after this lane wrote -1 there, so it is -1 in every lane.
    EXPECT_EQ(shader.Color(l)[3], -1.0f);
  }
}

TEST(LaneProgram, UniformArgumentsOfTheCompileStatement) {
  // A constant argument has its value folded in at compile time. flag only names the global
  // Enabled, so Enabled becomes the program's single constant, in c0.
  winsim::fx::CompileArgument scale;
  scale.text = "3";
  scale.constant = true;
  scale.value = {{winsim::fx::BaseType::Float, 3}};
  winsim::fx::CompileArgument flag;
  flag.text = "Enabled";  // a global: its value when the shader runs
  LaneShader shader(
      "bool Enabled = true;\n"
      "float4 PS(uniform float k, uniform bool on, float2 uv : TEXCOORD0) : COLOR { return on ? uv.x * k : -1; }\n",
      "PS", ShaderKind::Pixel, {scale, flag});
  ASSERT_EQ(shader.Errors(), "");
  ASSERT_EQ(shader.Program().constants.size(), 1u);
  EXPECT_EQ(shader.Program().constants[0].name, "Enabled");
  // c0.x = 1 makes on true, so lane 5 returns 5 * 3 = 15.
  shader.Constant(0, {1, 0, 0, 0});
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  EXPECT_EQ(shader.Color(5)[0], 15.0f);
  // Each Run reloads the constants, so zeroing c0 flips on to false without recompiling, and lane
  // 5 returns -1.
  shader.Constant(0, {0, 0, 0, 0});
  ASSERT_TRUE(shader.Run());
  EXPECT_EQ(shader.Color(5)[0], -1.0f);
}

// clip kills lanes where uv.x - 4 < 0, lanes 0..3 (0x000F). discard kills lanes above 12, lanes
// 13..15 (0xE000). Lane 12 survives because 12 > 12 is false.
TEST(LaneProgram, DiscardAndClipKillLanes) {
  LaneShader shader(
      "float4 PS(float2 uv : TEXCOORD0) : COLOR { clip(uv.x - 4); if (uv.x > 12) discard; return 1; }\n", "PS");
  ASSERT_EQ(shader.Errors(), "");
  EXPECT_TRUE(shader.Program().discards);
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  EXPECT_EQ(shader.Killed(), 0x000Fu | 0xE000u);
}

TEST(LaneProgram, DerivativesAreDifferencesWithinQuads) {
  // Lane 4q + 2y + x is pixel (x, y) of quad q; the quads of a 4x4 block are 2 wide.
  LaneShader shader("float4 PS(float2 uv : TEXCOORD0) : COLOR { return float4(ddx(uv), ddy(uv)); }\n", "PS");
  ASSERT_EQ(shader.Errors(), "");
  shader.Input(TexCoord(0), [](int l) {
    // Bit 0 and bit 2 of the lane give x; bit 1 and bit 3 give y. Lane 6 (binary 0110), for
    // example, is pixel (2, 1).
    const int x = (l & 1) + ((l >> 2) & 1) * 2, y = ((l >> 1) & 1) + ((l >> 3) & 1) * 2;
    // The first component 3x + 0.5y has ddx 3 and ddy 0.5 everywhere; the second, x squared, has a
    // ddx that depends on which quad the lane is in.
    return Float4{3.0f * x + 0.5f * y, float(x * x), 0, 0};  // linear in x, and a square
  });
  ASSERT_TRUE(shader.Run());
  for (int l = 0; l < 16; ++l) {
    // ddx of x squared is the quad's right column minus its left: (0+1)² - 0² = 1 for quads at x
    // 0, and 3² - 2² = 5 for quads at x 2.
    const int quadX = ((l >> 2) & 1) * 2;
    EXPECT_EQ(shader.Color(l)[0], 3.0f) << "lane " << l;
    EXPECT_EQ(shader.Color(l)[1], float((quadX + 1) * (quadX + 1) - quadX * quadX)) << "lane " << l;
    EXPECT_EQ(shader.Color(l)[2], 0.5f) << "lane " << l;
  }
}

TEST(LaneProgram, SinCosWritesBothOutParameters) {
  LaneShader shader("float4 PS(float2 uv : TEXCOORD0) : COLOR { float s, c; sincos(uv.x, s, c); return float4(s, c, 0, 0); }\n",
                    "PS");
  ASSERT_EQ(shader.Errors(), "");
  shader.Input(TexCoord(0), Lane);
  ASSERT_TRUE(shader.Run());
  EXPECT_FLOAT_EQ(shader.Color(3)[0], std::sin(3.0f));
  EXPECT_FLOAT_EQ(shader.Color(3)[1], std::cos(3.0f));
}

TEST(LaneProgram, ALoopPastTheLimitStopsTheRunNamingTheFunctionAndLoop) {
  LaneShader shader("float4 PS(float2 uv : TEXCOORD0) : COLOR {\n  float x = 0;\n  while (uv.y >= 0) x += 1;\n  return x;\n}\n",
                    "PS");
  ASSERT_EQ(shader.Errors(), "");
  EXPECT_FALSE(shader.Run());
  EXPECT_EQ(shader.RunError(), "'PS' (test.fx(3,3)): loops ran more than 65536 times for one batch");
}

// One construct that must fail to compile for the given stage, with the first error line it must
// produce.
struct Rejected {
  const char* text;
  ShaderKind kind;
  const char* expected;  // the first line
};

class RejectsStageShader : public ::testing::TestWithParam<Rejected> {};

TEST_P(RejectsStageShader, NamingTheConstruct) {
  const Rejected& c = GetParam();
  LaneShader shader(c.text, "F", c.kind);
  EXPECT_FALSE(shader.Compiled());
  // Only the text up to the first newline is compared, so any later errors do not affect the
  // result.
  EXPECT_EQ(shader.Errors().substr(0, shader.Errors().find('\n')), c.expected);
}

// The cases are: switch in a pixel shader, discard in a vertex shader, a function that calls
// itself, a bitwise &, tex2D in a vertex shader, an input without a semantic, an unknown output
// semantic, and a vertex shader without POSITION.
const Rejected kRejected[] = {
    {"float4 F(float2 uv : TEXCOORD0) : COLOR { switch (1) { default: break; } return 1; }", ShaderKind::Pixel,
     "test.fx(1,43): error X3000: 'switch' is not supported in pixel shaders"},
    {"float4 F(float4 p : POSITION) : POSITION { discard; return p; }", ShaderKind::Vertex,
     "test.fx(1,44): error X3000: 'discard' is not supported in vertex shaders"},
    {"float R(float x) { return R(x); }\nfloat4 F(float2 uv : TEXCOORD0) : COLOR { return R(uv.x); }", ShaderKind::Pixel,
     "test.fx(1,7): error X3000: 'R': recursive functions are not allowed"},
    {"float4 F(int2 uv : TEXCOORD0) : COLOR { return uv.x & 1; }", ShaderKind::Pixel,
     "test.fx(1,53): error X3535: Bitwise operations not supported on legacy targets"},
    {"sampler S;\nfloat4 F(float2 uv : TEXCOORD0) : POSITION { return tex2D(S, uv); }", ShaderKind::Vertex,
     "test.fx(2,53): error X3000: 'tex2D': not supported in vertex shaders (use tex2Dlod)"},
    {"float4 F(float2 uv) : COLOR { return 1; }", ShaderKind::Pixel,
     "test.fx(1,17): error X4502: 'uv': missing input semantic"},
    {"float4 F(float2 uv : TEXCOORD0) : BOGUS { return 1; }", ShaderKind::Pixel,
     "test.fx(1,8): error X4502: invalid output semantic 'BOGUS'"},
    {"float4 F(float2 uv : TEXCOORD0) : TEXCOORD0 { return 1; }", ShaderKind::Vertex,
     "test.fx(1,8): error X4502: 'F': a vertex shader must output POSITION"},
};
INSTANTIATE_TEST_SUITE_P(Constructs, RejectsStageShader, ::testing::ValuesIn(kRejected));

}  // namespace
