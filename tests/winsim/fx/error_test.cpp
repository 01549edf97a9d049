// Mistakes in effect files and the compiler-style lines they give, including several errors
// collected from one file after recovery.
#include <gtest/gtest.h>

#include "fx_test_support.h"

namespace {

// One error case. name is the test name suffix, text is the source parsed as test.fx, and errors
// is the exact formatted diagnostics expected.
struct Case {
  const char* name;
  const char* text;
  const char* errors;
};

// Four instantiations share this fixture, covering syntax, meaning, compile and annotation errors.
class ParseError : public testing::TestWithParam<Case> {};

// Errors formats every diagnostic, one line each, so a wrong, missing or extra error fails the
// case.
TEST_P(ParseError, IsReported) { EXPECT_EQ(fxtest::Errors(GetParam().text), GetParam().errors); }

// Columns point at the offending token. In "float a = 1 float b;" the second float starts at
// column 13. In "float a = 1.0.0;" the number 1.0 ends at column 13, so the error falls on the
// float constant starting at 14. Annotations need a ';' after each entry, so the '>' right after
// "x", at column 26, is unexpected.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseError,
    testing::Values(
        Case{"UnexpectedToken", "float a = 1 float b;",
             "test.fx(1,13): error X3000: syntax error: unexpected token 'float'\n"},
        Case{"MissingValue", "float c = ;",
             "test.fx(1,11): error X3000: syntax error: unexpected token ';'\n"},
        Case{"UnexpectedNumber", "float a = 1.0.0;",
             "test.fx(1,14): error X3000: syntax error: unexpected float constant\n"},
        Case{"StrayCharacter", "float a = @;",
             "test.fx(1,11): error X3000: syntax error: unexpected token '@'\n"},
        Case{"UnterminatedString", "string a = \"open;\nfloat b = 1;",
             "test.fx(1,12): error X3000: syntax error: unterminated string\n"},
        Case{"UnterminatedBlock", "technique T { pass P { ZEnable = TRUE; }",
             "test.fx(1,41): error X3000: syntax error: unexpected end of file\n"},
        Case{"UnterminatedFunctionBody", "float4 F() { return 1;",
             "test.fx(1,23): error X3000: syntax error: unexpected end of file\n"},
        Case{"UnbalancedBody", "float4 F() { return (1; }",
             "test.fx(1,25): error X3000: syntax error: unexpected token '}'\n"},
        Case{"UnknownType", "foo h;",
             "test.fx(1,1): error X3000: unrecognized identifier 'foo'\n"},
        Case{"CharacterLiteral", "int a = 'x';",
             "test.fx(1,9): error X3000: syntax error: unexpected character literal\n"},
        Case{"AnnotationWithoutSemicolon", "float e < string s = \"x\" > = 2;",
             "test.fx(1,26): error X3000: syntax error: unexpected token '>'\n"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Meaning, ParseError,
    testing::Values(
        Case{"Redefinition", "float a = 1;\nfloat a = 2;",
             "test.fx(2,7): error X3003: redefinition of 'a'\n"},
        Case{"FunctionAndVariableShareAName", "float a; float a() { return 0; }",
             "test.fx(1,16): error X3003: redefinition of 'a'\n"},
        Case{"FunctionDefinedTwice", "float g() { return 0; } float g() { return 1; }",
             "test.fx(1,31): error X3003: redefinition of 'g'\n"},
        Case{"MemberRedefinition", "struct S { float x; float x; };",
             "test.fx(1,27): error X3003: redefinition of 'x'\n"},
        Case{"TechniqueRedefinition", "technique T { } technique T { }",
             "test.fx(1,27): error X3003: redefinition of 'T'\n"},
        Case{"PassRedefinition", "technique T { pass A { } pass A { } }",
             "test.fx(1,31): error X3003: redefinition of 'A'\n"},
        Case{"UndeclaredIdentifier", "float b = c + 1;",
             "test.fx(1,11): error X3004: undeclared identifier 'c'\n"},
        Case{"UndeclaredTextureReference", "sampler s = sampler_state { Texture = <Missing>; };",
             "test.fx(1,40): error X3004: undeclared identifier 'Missing'\n"},
        Case{"NotALiteral", "float u; float v = u * 2;",
             "test.fx(1,20): error X3039: 'v': initial value must be a literal expression\n"},
        Case{"ConstructorArguments", "float4 m = float4(1, 2);",
             "test.fx(1,12): error X3014: incorrect number of arguments to numeric-type "
             "constructor\n"},
        Case{"VectorTooShort", "float4 w = float3(1, 2, 3);",
             "test.fx(1,12): error X3017: cannot convert from 'float3' to 'float4'\n"},
        Case{"ListTooLong", "float2 v = {1, 2, 3};",
             "test.fx(1,12): error X3017: 'v': initializer has 3 values, 'float2' needs 2\n"},
        Case{"StringToNumber", "int d = \"text\";",
             "test.fx(1,9): error X3017: cannot convert from 'string' to 'int'\n"},
        Case{"NumberToString", "string s = 5;",
             "test.fx(1,12): error X3017: cannot convert from 'int' to 'string'\n"},
        Case{"BadSwizzle", "float4 x = float4(1, 2, 3, 4).q;",
             "test.fx(1,31): error X3018: invalid subscript 'q'\n"},
        Case{"IndexOutOfRange", "float arr[2] = {1, 2}; float v = arr[5];",
             "test.fx(1,37): error X3018: array index 5 out of bounds\n"},
        Case{"StringArithmetic", "float z = \"s\" + 1;",
             "test.fx(1,15): error X3020: type mismatch\n"},
        Case{"FloatBitwise", "int w = 1.5 | 2;",
             "test.fx(1,13): error X3020: int or unsigned int type required\n"},
        Case{"StaticUniform", "static uniform float a;",
             "test.fx(1,22): error X3047: 'a': static variables cannot be uniform, extern or "
             "shared\n"},
        Case{"ArrayDimension", "float c[0]; float d[70000]; float e[];",
             "test.fx(1,8): error X3059: array dimension must be between 1 and 65536\n"
             "test.fx(1,20): error X3059: array dimension must be between 1 and 65536\n"
             "test.fx(1,36): error X3059: array dimension must be between 1 and 65536\n"},
        Case{"IntegerDivisionByZero", "int j = 1 / 0;",
             "test.fx(1,11): error X3506: division by zero\n"},
        Case{"VoidVariable", "void v;",
             "test.fx(1,6): error X3020: 'v': void variables are not allowed\n"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Compile, ParseError,
    testing::Values(
        Case{"UnknownFunction", "technique T { pass P { VertexShader = compile vs_2_0 Missing(); } }",
             "test.fx(1,54): error X3501: 'Missing': entrypoint not found\n"},
        Case{"UnknownProfile",
             "float4 F() : COLOR { return 0; }\n"
             "technique T { pass P { PixelShader = compile ps_9_9 F(); } }",
             "test.fx(2,46): error X3500: unrecognized compile target 'ps_9_9'\n"},
        Case{"ProfileOfTheOtherStage",
             "float4 F() : COLOR { return 0; }\n"
             "technique T { pass P { PixelShader = compile vs_2_0 F(); } }",
             "test.fx(2,46): error X3502: profile 'vs_2_0' does not match 'PixelShader'\n"},
        Case{"ShaderVariableOfTheOtherStage",
             "float4 F() : COLOR { return 0; }\nVertexShader v = compile ps_2_0 F();",
             "test.fx(2,26): error X3502: profile 'ps_2_0' does not match 'VertexShader'\n"},
        Case{"TooManyArguments",
             "float4 F(float2 uv : TEXCOORD0, uniform bool a) : COLOR { return 0; }\n"
             "technique T { pass P { PixelShader = compile ps_2_0 F(true, 1); } }",
             "test.fx(2,53): error X3013: 'F': no matching 2 parameter function\n"},
        Case{"UndeclaredArgument",
             "float4 F(uniform bool a) : COLOR { return 0; }\n"
             "technique T { pass P { PixelShader = compile ps_2_0 F(nothing); } }",
             "test.fx(2,55): error X3004: undeclared identifier 'nothing'\n"},
        Case{"ShaderVariableFromANumber", "VertexShader v = 3;",
             "test.fx(1,18): error X3017: cannot convert from '3' to 'vertexshader'\n"}),
    [](const auto& info) { return info.param.name; });

// A type that cannot be used in an annotation is reported at that type: column 11, just after '<',
// or S at column 34 in the struct case. X3505 and the duplicate point at the name x. Conversion
// and literal errors point at the value.
INSTANTIATE_TEST_SUITE_P(
    AnnotationsOfEveryWrongType, ParseError,
    testing::Values(
        Case{"Texture", "float a < texture t = 0; > = 1;",
             "test.fx(1,11): error X3503: 't': type 'texture' cannot be used in an annotation\n"},
        Case{"Sampler", "float a < sampler2D s; > = 1;",
             "test.fx(1,11): error X3503: 's': type 'sampler2D' cannot be used in an "
             "annotation\n"},
        Case{"Shader", "float a < VertexShader v = NULL; > = 1;",
             "test.fx(1,11): error X3503: 'v': type 'vertexshader' cannot be used in an "
             "annotation\n"},
        Case{"Struct", "struct S { float x; }; float a < S s = {1}; > = 1;",
             "test.fx(1,34): error X3503: 's': type 'S' cannot be used in an annotation\n"},
        Case{"NoValue", "float a < int x; > = 1;",
             "test.fx(1,15): error X3505: annotation 'x' has no value\n"},
        Case{"StringForNumber", "float a < int x = \"one\"; > = 1;",
             "test.fx(1,19): error X3017: cannot convert from 'string' to 'int'\n"},
        Case{"NumberForString", "float a < string s = 1.5; > = 1;",
             "test.fx(1,22): error X3017: cannot convert from 'float' to 'string'\n"},
        Case{"WrongCount", "float a < float2 v = {1, 2, 3}; > = 1;",
             "test.fx(1,22): error X3017: 'v': initializer has 3 values, 'float2' needs 2\n"},
        Case{"UnknownType", "float a < colour c = 1; > = 1;",
             "test.fx(1,11): error X3000: unrecognized identifier 'colour'\n"},
        Case{"Duplicate", "float a < int x = 1; float x = 2; > = 1;",
             "test.fx(1,28): error X3003: redefinition of 'x'\n"},
        Case{"NotConstant", "float u; float a < float x = u; > = 1;",
             "test.fx(1,30): error X3039: 'x': initial value must be a literal expression\n"},
        Case{"Semantic", "float a < float x : SEM = 1; > = 1;",
             "test.fx(1,19): error X3000: syntax error: unexpected token ':'\n"}),
    [](const auto& info) { return info.param.name; });

TEST(ParseError, RecoveryCollectsSeveralErrors) {
  const char* text =
      "float a = 1 float b = 2;\n"
      "float c = ;\n"
      "struct S { float x; float x; int ; };\n"
      "float d = 1; float e < int q = 1 > = 2;\n"
      "technique T { pass P { ZEnable = ; CullMode = CCW; Bad Value; } junk pass Q { } }\n"
      "float f = 3;";
  EXPECT_EQ(fxtest::Errors(text),
            "test.fx(1,13): error X3000: syntax error: unexpected token 'float'\n"
            "test.fx(2,11): error X3000: syntax error: unexpected token ';'\n"
            "test.fx(3,27): error X3003: redefinition of 'x'\n"
            "test.fx(3,34): error X3000: syntax error: unexpected token ';'\n"
            "test.fx(4,34): error X3000: syntax error: unexpected token '>'\n"
            "test.fx(5,34): error X3000: syntax error: unexpected token ';'\n"
            "test.fx(5,56): error X3000: syntax error: unexpected token 'Value'\n"
            "test.fx(5,65): error X3000: syntax error: unexpected token 'junk'\n");
  // What parsed around the mistakes is kept.
  const std::string description = fxtest::Describe(text);
  // The last declaration, after all the broken lines, is kept with its value.
  EXPECT_NE(description.find("parameter float f  (scalar float 1x1)\n  value 3f\n"),
            std::string::npos);
  // CullMode, which followed the bad ZEnable, stays as the last state of pass P and is directly
  // followed by pass Q from beyond the junk.
  EXPECT_NE(description.find("    state CullMode = name CCW\n  pass Q\n"), std::string::npos);
}

TEST(ParseError, StopsAfterFiftyErrors) {
  std::string text;
  // Each of the 100 lines uses the undeclared b, which gives one error per line.
  for (int i = 0; i < 100; ++i) text += "float a" + std::to_string(i) + " = b;\n";
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectText("test.fx", text, {});
  ASSERT_EQ(result.errors.size(), 50u);
  // FormatDiagnostic formats one diagnostic with no trailing newline, unlike FormatDiagnostics.
  EXPECT_EQ(winsim::fx::FormatDiagnostic(result.errors.back()),
            "test.fx(50,13): error X3515: too many errors, compilation stopped");
  EXPECT_FALSE(result.succeeded);
}

TEST(ParseError, FormatsOneLinePerError) {
  // Diagnostics can be built directly from a file, line and column location, an error code and a
  // message. The code prints as its X number, and each formatted line ends with a newline.
  winsim::fx::Diagnostic first{{"C:\\fx\\a.fx", 3, 7}, winsim::fx::ErrorCode::SyntaxError,
                               "syntax error: unexpected token 'x'"};
  winsim::fx::Diagnostic second{{"b.fxh", 10, 1}, winsim::fx::ErrorCode::UndeclaredIdentifier,
                                "undeclared identifier 'y'"};
  EXPECT_EQ(winsim::fx::FormatDiagnostics({first, second}),
            "C:\\fx\\a.fx(3,7): error X3000: syntax error: unexpected token 'x'\n"
            "b.fxh(10,1): error X3004: undeclared identifier 'y'\n");
}

}  // namespace
