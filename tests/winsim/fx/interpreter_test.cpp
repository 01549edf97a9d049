// The interpreter of texture-shader functions: expressions and statements with their values,
// globals and calls, the compiler's errors, and the limits that keep hostile code harmless.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "interpreter_test_support.h"

namespace {

using interptest::RunShader;
using interptest::Shader;

struct Case {
  const char* body;
  std::array<float, 4> expected;
  const char* prelude = "";
};

class Evaluates : public ::testing::TestWithParam<Case> {};

TEST_P(Evaluates, ToTheExpectedColour) {
  const Case& c = GetParam();
  // The prelude goes before F, so its globals and functions are visible in the body.
  const interptest::Outcome outcome = RunShader(Shader(c.body, c.prelude));
  ASSERT_EQ(outcome.errors, "") << c.body;
  ASSERT_TRUE(outcome.ran) << outcome.runError;
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(outcome.rgba[i], c.expected[i]) << c.body << " component " << i;
}

// Worked cases: in i++ + ++i, i++ yields 1 and ++i yields 3, so j is 4 and i is 3; the float4
// arguments then run left to right, with i-- yielding 3 and --i yielding 1. v[-5] and v[9] read
// components 0 and 3, so out-of-range indices clamp. 0x10 + 017 is 16 + 15 = 31, since 017 is
// octal. A vector condition selects per component, giving (5, 6, 10, 10).
const Case kExpressions[] = {
    {"return float4(1, 2, 3, 4);", {1, 2, 3, 4}},
    {"return float4(p, s);", {0.25f, 0.75f, 0.5f, 0.25f}},
    {"return 7 / 2;", {3, 3, 3, 3}},
    {"return -7 / 2;", {-3, -3, -3, -3}},
    {"return 7.0 / 2;", {3.5f, 3.5f, 3.5f, 3.5f}},
    {"return float4(7 % 3, -7.5 % 2, 1.5e1, .5);", {1, -1.5f, 15, 0.5f}},
    {"return float4(1, 2, 3, 4).wzyx;", {4, 3, 2, 1}},
    {"return float4(1, 2, 3, 4).rrgg;", {1, 1, 2, 2}},
    {"return p.yxyx;", {0.75f, 0.25f, 0.75f, 0.25f}},
    {"float4 v = 0; v.yw = float2(5, 6); return v;", {0, 5, 0, 6}},
    {"float4 v = 1; v.x += 2; v.y *= 3; v.z -= 4; v.w /= 4; return v;", {3, 3, -3, 0.25f}},
    {"float3 a = float3(1, 2, 3); return float4(a * 2 + 1, a.x > a.y);", {3, 5, 7, 0}},
    {"return float4(float2(1, 2) * float2(3, 4), float2(1, 2) < 1.5);", {3, 8, 1, 0}},
    {"float2 v = float3(1, 2, 3); return float4(v, 0, 0);", {1, 2, 0, 0}},
    {"return (float4)true;", {1, 1, 1, 1}},
    {"int i = 3.9; return float4(i, int(-3.9), (int)2.5, 1);", {3, -3, 2, 1}},
    {"return float4(1 < 2 ? 5 : 6, false ? 1 : 2, 0, 0);", {5, 2, 0, 0}},
    {"return float4(1, 2, 3, 4) > 2 ? 10 : float4(5, 6, 7, 8);", {5, 6, 10, 10}},
    {"bool2 b = bool2(true, false); return float4(b, !b);", {1, 0, 0, 1}},
    {"return float4(true && false, true || false, 3 == 3, 3 != 3);", {0, 1, 1, 0}},
    {"int i = 1; int j = i++ + ++i; return float4(i, j, i--, --i);", {3, 4, 3, 1}},
    {"float a, b = 2, c; a = c = b + 1; return float4(a, b, c, 0);", {3, 2, 3, 0}},
    {"return float4(1 << 3, 13 & 6, 5 | 2, 6 ^ 3);", {8, 4, 7, 5}},
    {"int i = 12; i >>= 2; i |= 8; return float4(i, ~0, -i, 0);", {11, -1, -11, 0}},
    {"uint u = 0x10; return u + 017;", {31, 31, 31, 31}},
    {"half h = 0.5h; double d = 2.0; return h * d;", {1, 1, 1, 1}},
    {"float4 r; r = 2; return r;", {2, 2, 2, 2}},
    {"vector<float, 2> v = {1, 2}; matrix<float, 1, 2> m = {3, 4}; return float4(v, m._11_12);", {1, 2, 3, 4}},
    {"float2x2 m = float2x2(1, 2, 3, 4); return float4(m[1], m._m00, m._12);", {3, 4, 1, 2}},
    {"float2x2 m = {1, 2, 3, 4}; m[0] = float2(5, 6); m._22 = 9; return m._11_12_21_22;", {5, 6, 3, 9}},
    {"float2x2 m = {{1, 2}, {3, 4}}; return float4(m * 2);", {2, 4, 6, 8}},
    {"return mul(float2(1, 1), float2x2(1, 2, 3, 4)).xyxy;", {4, 6, 4, 6}},
    {"return float4(mul(float2x2(1, 2, 3, 4), float2(1, 1)), 0, 0);", {3, 7, 0, 0}},
    {"float2x2 m = mul(float2x2(1, 2, 3, 4), float2x2(0, 1, 1, 0)); return m._11_12_21_22;", {2, 1, 4, 3}},
    {"float4 v = float4(1, 2, 3, 4); int i = 2; v[i] = 7; return float4(v[i], v[1 + 1], v[-5], v[9]);", {7, 7, 1, 4}},
    {"float x = 0; int i; for (i = 0, x = 5; i < 2; i++, x++) {} return x;", {7, 7, 7, 7}},
};
INSTANTIATE_TEST_SUITE_P(Expressions, Evaluates, ::testing::ValuesIn(kExpressions));

// Worked cases: skipping 3 and stopping at 6 sums 0+1+2+4+5 = 12. The do loop runs 10, 7, 4, 1,
// -2. A for variable stays in scope after its loop and a second loop may redeclare it, so i reads
// 6. The nested break counts j up to i for i = 0..3, giving 1+2+3+4 = 10.
const Case kStatements[] = {
    {"float x = 0; for (int i = 0; i < 5; i++) x += i; return x;", {10, 10, 10, 10}},
    {"float x = 0; for (int i = 0; i < 10; i++) { if (i == 3) continue; if (i == 6) break; x += i; } return x;",
     {12, 12, 12, 12}},
    {"int n = 0; while (n < 7) n += 2; return n;", {8, 8, 8, 8}},
    {"int n = 10; do { n -= 3; } while (n > 0); return n;", {-2, -2, -2, -2}},
    {"int n = 0; do { n++; if (n == 2) continue; if (n > 3) break; } while (true); return n;", {4, 4, 4, 4}},
    {"float x = 1; if (p.x < 0.5) x = 2; else x = 3; return x;", {2, 2, 2, 2}},
    {"if (p.y < 0.5) return 1; else if (p.y < 0.8) return 2; return 3;", {2, 2, 2, 2}},
    {"float x = 1; { float x = 2; } return x;", {1, 1, 1, 1}},
    {"for (int i = 0; i < 3; i++) {} return i;", {3, 3, 3, 3}},
    {"for (int i = 0; i < 2; i++) {} for (int i = 5; i < 6; i++) {} return i;", {6, 6, 6, 6}},
    {"float x = 0; [unroll] for (int i = 0; i < 4; i++) { [branch] if (i % 2) x += i; } return x;", {4, 4, 4, 4}},
    {"float x = 0; for (int i = 0; i < 4; i++) for (int j = 0; j < 4; j++) { if (j > i) break; x++; } return x;",
     {10, 10, 10, 10}},
    {"const float k = 2; static float t = 3; return k * t;", {6, 6, 6, 6}},
    {";;; return 1;", {1, 1, 1, 1}},
};
INSTANTIATE_TEST_SUITE_P(Statements, Evaluates, ::testing::ValuesIn(kStatements));

const Case kGlobalsAndCalls[] = {
    {"return float4(G, K, 1);", {2.5f, 5, 2.5f, 1}, "static const float K = 2.5;\nstatic float2 G = float2(K, K * 2);\n"},
    {"return T;", {6, 6, 6, 6}, "float Twice(float x) { return x * 2; }\nstatic const float T = Twice(3);\n"},
    {"return Tint * Scale;", {1.5f, 0.75f, 3, 3}, "float Scale = 3;\nfloat4 Tint : DIFFUSE < string UIName = \"x\"; > = {0.5, 0.25, 1, 1};\n"},
    {"return Unset + 1;", {1, 1, 1, 1}, "float4 Unset;\n"},
    {"Counter += 1; return Counter;", {2, 2, 2, 2}, "static float Counter = 1;\n"},
    {"float2 a; float b = 1; Split(float4(1, 2, 3, 4), a, b); return float4(a, b, 0);", {1, 2, 4, 0},
     "void Split(float4 v, out float2 a, inout float b) { a = v.xy; b += v.z; }\n"},
    {"return float4(Pick(1.0), Pick(float2(1, 2)), Pick(1, 2), 0);", {1, 2, 3, 0},
     "float Pick(float x) { return 1; }\nfloat Pick(float2 x) { return 2; }\nfloat Pick(float x, float y) { return 3; }\n"},
    {"return Outer(p.x);", {1.25f, 1.25f, 1.25f, 1.25f},
     "float Inner(float x) { return x + 1; }\nfloat Outer(float x) { if (x > 100) return 0; return Inner(x); }\n"},
    {"float3 c = 0; Paint(c); return float4(c, 1);", {0.5f, 0, 0, 1},
     "void Paint(inout float3 c) { c.r = 0.5; return; c.g = 1; }\n"},
    {"return float4(Half(3), 0, 0, 0);", {1, 0, 0, 0}, "int Half(int x) { return x / 2; }\n"},
    {"return Sum;", {10, 10, 10, 10}, "#define N 4\nstatic const int Sum = N * (N + 1) / 2;\n"},
};
INSTANTIATE_TEST_SUITE_P(GlobalsAndCalls, Evaluates, ::testing::ValuesIn(kGlobalsAndCalls));

// The second argument of RunShader names the entry point. A scalar colour fills all four channels,
// a float3 colour gets alpha 1, and float3 inputs add a z of 0.5 for p and 0.125 for s. An entry
// point with no inputs also runs.
TEST(Interpreter, ColoursOfOtherShapesAndTheThreeDimensionalInputs) {
  interptest::Outcome scalar = RunShader("float G(float2 p : POSITION) : COLOR { return 0.5; }\n", "G");
  ASSERT_TRUE(scalar.ran) << scalar.errors;
  EXPECT_EQ(scalar.rgba, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
  interptest::Outcome rgb = RunShader("float3 G(float2 p : POSITION) : COLOR { return float3(p, 0.5); }\n", "G");
  ASSERT_TRUE(rgb.ran) << rgb.errors;
  EXPECT_EQ(rgb.rgba, (std::array<float, 4>{0.25f, 0.75f, 0.5f, 1}));
  interptest::Outcome volume = RunShader("float4 G(float3 p : POSITION, float3 s : PSIZE0) : COLOR { return float4(p, s.z); }\n", "G");
  ASSERT_TRUE(volume.ran) << volume.errors;
  EXPECT_EQ(volume.rgba, (std::array<float, 4>{0.25f, 0.75f, 0.5f, 0.125f}));
  interptest::Outcome none = RunShader("float4 G() : COLOR { return 1; }\n", "G");
  ASSERT_TRUE(none.ran) << none.errors;
  EXPECT_EQ(none.rgba, (std::array<float, 4>{1, 1, 1, 1}));
}

// Only the entry point and what it calls are checked against texture-shader rules, so a texture, a
// sampler, a struct, a tex2D pixel shader and a technique elsewhere in the file cause no error.
TEST(Interpreter, UnusedFunctionsMayUseWhatTextureShadersCannot) {
  const interptest::Outcome outcome =
      RunShader("texture T; sampler S = sampler_state { Texture = <T>; };\n"
          "struct VS_OUT { float4 pos : POSITION; };\n"
          "float4 PS(VS_OUT i) : COLOR { return tex2D(S, i.pos.xy); }\n" +
          Shader("return 1;") + "technique t { pass p { PixelShader = compile ps_2_0 PS(); } }\n");
  EXPECT_EQ(outcome.errors, "");
  EXPECT_TRUE(outcome.ran);
}

// entry defaults to F, the function Shader builds; cases that define their own entry point in the
// prelude name it here.
struct ErrorCase {
  const char* body;
  const char* expected;  // the first error line
  const char* prelude = "";
  const char* entry = "F";
};

class Rejects : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Rejects, WithTheCompilersMessage) {
  const ErrorCase& c = GetParam();
  const interptest::Outcome outcome = RunShader(Shader(c.body, c.prelude), c.entry);
  EXPECT_FALSE(outcome.ran);
  // Only the text before the first newline is compared, so any errors after the first do not
  // matter; with no newline, find gives npos and substr keeps the whole text.
  EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')), c.expected) << c.body;
}

const ErrorCase kErrors[] = {
    {"return q;", "test.fx(2,8): error X3004: undeclared identifier 'q'"},
    {"return Later;", "test.fx(2,8): error X3004: undeclared identifier 'Later'"},
    {"return p.z;", "test.fx(2,9): error X3018: invalid subscript 'z'"},
    {"return p.xr;", "test.fx(2,9): error X3018: invalid subscript 'xr'"},
    {"float2x2 m = 0; return m._33;", "test.fx(2,25): error X3018: invalid subscript '_33'"},
    {"p.xx = 1; return 1;", "test.fx(2,6): error X3018: l-value specifies a component more than once"},
    {"float3 v = float2(1, 2); return 1;", "test.fx(2,12): error X3017: cannot implicitly convert from 'float2' to 'float3'"},
    {"return float3(1, 2);", "test.fx(2,8): error X3014: incorrect number of arguments to numeric-type constructor"},
    {"return tex2D(p);", "test.fx(2,8): error X3000: 'tex2D': not supported in texture shaders"},
    {"while (true) { discard; } return 1;", "test.fx(2,16): error X3000: 'discard' is not supported in texture shaders"},
    {"float a[2]; return 1;", "test.fx(2,8): error X3000: arrays are not supported in texture shaders"},
    {"Light l; return 1;", "test.fx(2,1): error X3000: 'Light': type not supported in texture shaders"},
    {"break; return 1;", "test.fx(2,1): error X3000: break must be inside a loop"},
    {"const float c = 1; c = 2; return c;", "test.fx(2,22): error X3025: l-value specifies const object"},
    {"Scale = 2; return 1;", "test.fx(3,7): error X3025: l-value specifies const object", "float Scale = 1;\n"},
    {"return 1.5 & 1;", "test.fx(3,12): error X3082: int or unsigned int type required", "\n"},
    {"float x = 1; float x = 2; return x;", "test.fx(2,20): error X3003: redefinition of 'x'"},
    {"return sin(1, 2);", "test.fx(2,8): error X3013: 'sin': no matching 2 parameters intrinsic function"},
    {"return dot(float2x2(1, 2, 3, 4), 1);", "test.fx(2,8): error X3013: 'dot': no matching 2 parameters intrinsic function"},
    {"return G(1, 2);", "test.fx(3,8): error X3013: 'G': no matching 2 parameter function", "float G(float x) { return x; }\n"},
    {"return R(1);", "test.fx(1,7): error X3000: 'R': recursive functions are not allowed", "float R(float x) { return R(x); }\n"},
    {"return A(1);", "test.fx(2,7): error X3000: 'A': recursive functions are not allowed",
     "float B(float x);\nfloat A(float x) { return B(x); }\nfloat B(float x) { return A(x); }\n"},
    {"return 1;", "test.fx(1,1): error X3501: 'Missing': entrypoint not found", "", "Missing"},
    {"return 1;", "test.fx(1,17): error X3000: 'q': texture shader inputs are POSITION and PSIZE",
     "float4 E(float2 q : TEXCOORD0) : COLOR { return 1; }\n", "E"},
    {"return 1;", "test.fx(1,6): error X3000: 'E': a texture shader returns a scalar or vector colour",
     "void E(float2 q : POSITION) { }\n", "E"},
    {"return;", "test.fx(2,1): error X3000: 'F': function must return a value"},
    {"int i = 0; i.x.y = 1; return 1;", "test.fx(2,15): error X3018: invalid subscript 'y'"},
    {"return 1", "test.fx(2,8): error X3000: syntax error: unexpected end of statement"},
    {"return (1;", "test.fx(3,1): error X3000: syntax error: unexpected token '}'"},  // the front end's
    {"return (1;);", "test.fx(2,10): error X3000: syntax error: unexpected token ';'"},
};
INSTANTIATE_TEST_SUITE_P(Errors, Rejects, ::testing::ValuesIn(kErrors));

// Each construct exceeds a compile-time limit: 100 parentheses against 64 levels, 300
// left-associated additions that build a tree over 128 levels deep, 80 nested blocks, and 200
// unary minus signs.
TEST(Interpreter, NestingIsLimitedWhenCompiled) {
  const std::string parentheses = "return " + std::string(100, '(') + "1" + std::string(100, ')') + ";";
  EXPECT_NE(RunShader(Shader(parentheses)).errors.find("error X3504: nesting deeper than 64 levels"), std::string::npos);
  std::string chain = "return 1";
  for (int i = 0; i < 300; ++i) chain += " + 1";
  EXPECT_NE(RunShader(Shader(chain + ";")).errors.find("error X3504: expression nests deeper than 128 levels"),
            std::string::npos);
  std::string blocks = std::string(80, '{') + std::string(80, '}') + " return 1;";
  EXPECT_NE(RunShader(Shader(blocks)).errors.find("error X3504"), std::string::npos);
  std::string unary = "return " + std::string(200, '-') + "1;";
  EXPECT_NE(RunShader(Shader(unary)).errors.find("error X3504"), std::string::npos);

  // Twenty functions calling each other in a chain nest deeper than calls may.
  std::string functions = "float F20(float x) { return x; }\n";
  // Building F0 to F20 makes F0(1) pass through 20 calls, over the limit of 16.
  for (int i = 19; i >= 0; --i)
    functions += "float F" + std::to_string(i) + "(float x) { return F" + std::to_string(i + 1) + "(x); }\n";
  const interptest::Outcome deep = RunShader(Shader("return F0(1);", functions));
  EXPECT_NE(deep.errors.find("error X3504: function calls nest deeper than 16 levels"), std::string::npos) << deep.errors;
}

// Each body compiles cleanly and fails only when run. The three endless loops never stop, and the
// 300 by 300 nest runs 300 outer and 90000 inner iterations, over 65536, which shows the count
// covers every loop of the texel rather than each loop alone.
TEST(Interpreter, EndlessLoopsStopAtTheIterationLimit) {
  for (const char* body : {"while (true) {} return 1;", "for (;;) {} return 1;", "do {} while (true); return 1;",
                           "float x = 0; for (int i = 0; i < 300; i++) for (int j = 0; j < 300; j++) x++; return x;"}) {
    const interptest::Outcome outcome = RunShader(Shader(body));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_FALSE(outcome.ran) << body;
    EXPECT_EQ(outcome.runError,
              "loops ran more than 65536 times for one texel in function 'F' (the interpreter's loop limit)");
  }
  // The message names the function whose loop ran away, not the entry point that called it.
  const interptest::Outcome nested =
      RunShader(Shader("return Spin(p.x);", "float Spin(float x) { while (x > 0) x += 1; return x; }\n"));
  EXPECT_FALSE(nested.ran);
  EXPECT_EQ(nested.runError,
            "loops ran more than 65536 times for one texel in function 'Spin' (the interpreter's loop limit)");
  // Within the limit the same nest runs.
  const interptest::Outcome bounded =
      RunShader(Shader("float x = 0; for (int i = 0; i < 200; i++) for (int j = 0; j < 200; j++) x++; return x;"));
  ASSERT_TRUE(bounded.ran) << bounded.runError;
  EXPECT_EQ(bounded.rgba[0], 40000.0f);
}

TEST(Interpreter, DeepEvaluationStopsAtTheRunLimit) {
  // Fourteen functions, each adding 120 terms around its call: within every compile limit, but
  // deeper than a run may nest.
  std::string functions = "float F13(float x) { return x; }\n";
  // Each of F0 to F12 adds 120 terms, 121 levels of expression, under 128, and the chain makes 13
  // calls, under 16, so compilation passes; the evaluation depths add up across calls and exceed
  // the run limit.
  for (int i = 12; i >= 0; --i) {
    functions += "float F" + std::to_string(i) + "(float x) { return F" + std::to_string(i + 1) + "(x)";
    for (int k = 0; k < 120; ++k) functions += " + 1";
    functions += "; }\n";
  }
  const interptest::Outcome outcome = RunShader(Shader("return F0(1);", functions));
  EXPECT_EQ(outcome.errors, "");
  EXPECT_FALSE(outcome.ran);
  EXPECT_EQ(outcome.runError, "the shader nests too deeply");
}

// Serializes a minimal source with one file and one function whose body is a lone End token and
// checks that it reads back. It then requires rejection of every shorter prefix including the
// empty string, of one extra trailing byte, and of a file index of 9 where only one file exists.
TEST(Interpreter, StoredSourceRejectsDamagedBytes) {
  winsim::fx::ShaderSource source;
  source.files = {"a.fx"};
  source.entry = "F";
  winsim::fx::ShaderFunction function;
  function.declaration.name = "F";
  winsim::fx::Token end;
  end.kind = winsim::fx::TokenKind::End;
  function.body = {end};
  source.functions.push_back(function);
  const std::string bytes = winsim::fx::SerializeShaderSource(source);
  winsim::fx::ShaderSource back;
  ASSERT_TRUE(winsim::fx::DeserializeShaderSource(bytes, back));
  EXPECT_EQ(back.functions.size(), 1u);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(winsim::fx::DeserializeShaderSource(bytes.substr(0, cut), back)) << cut;
  EXPECT_FALSE(winsim::fx::DeserializeShaderSource(bytes + "x", back));
  std::string wrongFile = bytes;
  wrongFile[wrongFile.size() - 16] = 9;  // the End token's file index
  EXPECT_FALSE(winsim::fx::DeserializeShaderSource(wrongFile, back));
}

}  // namespace
