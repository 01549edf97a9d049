// Samplers, shader variables, functions, techniques and passes in, descriptions out.
#include <gtest/gtest.h>

#include "fx_test_support.h"

namespace {

// One named sample of effect source together with the full text fxtest::Describe must produce for
// it.
struct Case {
  // The name generator at the end of the instantiation uses this as the test's suffix
  // (Cases/Block.IsDescribed/SamplerStates), so each name must be unique among the cases and hold
  // only letters, digits and underscores.
  const char* name;
  // Effect source passed whole to fxtest::Describe; the cases spell one reference several ways,
  // such as <Tex>, (Tex) and bare Tex, and all of them come out as "variable Tex".
  const char* text;
  // The expected lines list parameters first, then functions, then techniques, whatever their
  // order in the source: in ShaderVariables the functions VS and PS come first in the text yet
  // print after Vs and Ps. Nested items indent by two spaces, and function bodies print as tokens
  // joined by single spaces behind "  | ".
  const char* description;
};

// Has no state of its own; gtest runs IsDescribed once for each Case passed to the instantiation
// below.
class Block : public testing::TestWithParam<Case> {};

// Compares the whole description at once, so a stray space or a missing trailing newline fails the
// case.
TEST_P(Block, IsDescribed) { EXPECT_EQ(fxtest::Describe(GetParam().text), GetParam().description); }

// Values are folded only where the source fixes them: BorderColor 0xFF00FF00 prints as constant
// 4278255360 and AlphaRef 0x80 as 128. Stage is static const int 1, so Texture[Stage] becomes
// Texture[1] and Stage + 1 becomes 2, while UseTex and Ref are plain parameters and stay as
// {UseTex} and {Ref * 2}. Lowercase false is a constant, but TRUE and CCW stay names. In
// technique10, SetVertexShader(NULL) becomes the state VertexShader, and CompileShader(ps_4_0,
// PS()) prints as compile ps_4_0 PS().
INSTANTIATE_TEST_SUITE_P(
    Cases, Block,
    testing::Values(
        Case{"SamplerStates",
             "texture Tex; texture2D Tex2;\n"
             "sampler2D S = sampler_state { Texture = <Tex>; MinFilter = LINEAR; MIPFILTER = NONE;\n"
             "  BorderColor = 0xFF00FF00; MaxAnisotropy = 4; SRGBTexture = false; };\n"
             "sampler S2 = sampler_state { texture = (Tex2); };\n"
             "samplerCUBE S3 = sampler_state { Texture = Tex; };\n"
             "sampler2D Pair[2] = { sampler_state { Texture = <Tex>; }, sampler_state { } };",
             "parameter texture Tex  (object texture 0x0)\n"
             "parameter texture2D Tex2  (object texture2d 0x0)\n"
             "parameter sampler2D S  (object sampler2d 0x0)\n"
             "  sampler_state[0]\n"
             "    state Texture = variable Tex\n"
             "    state MinFilter = name LINEAR\n"
             "    state MIPFILTER = name NONE\n"
             "    state BorderColor = constant 4278255360\n"
             "    state MaxAnisotropy = constant 4\n"
             "    state SRGBTexture = constant false\n"
             "parameter sampler S2  (object sampler 0x0)\n"
             "  sampler_state[0]\n"
             "    state texture = variable Tex2\n"
             "parameter samplerCUBE S3  (object samplercube 0x0)\n"
             "  sampler_state[0]\n"
             "    state Texture = variable Tex\n"
             "parameter sampler2D[2] Pair  (object sampler2d 0x0 [2])\n"
             "  sampler_state[0]\n"
             "    state Texture = variable Tex\n"
             "  sampler_state[1]\n"},
        Case{"Functions",
             "float4 Plain(float4 p : POSITION) : POSITION { return p; }\n"
             "void Outs(in float4 p : POSITION, out float4 o : POSITION, inout float2 t : TEXCOORD0,\n"
             "          uniform bool flag, const float k = 2.0) { o = p;\n  t *= k; }\n"
             "float4 Proto(float2 uv : TEXCOORD0) : COLOR;\n"
             "float4 Proto(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1); }\n"
             "float Over(float x) { return x; }\n"
             "float Over(float2 x) { return x.x; }\n"
             "float NoArgs(void) { if (true) { return 1; } else { return (2); } }\n"
             "static inline float Helper(row_major float4x4 m, float a[2]) { return m[0][0] + a[1]; }",
             "function float4 Plain(float4 p : POSITION) : POSITION\n"
             "  | return p ;\n"
             "function void Outs(float4 p : POSITION, out float4 o : POSITION, "
             "inout float2 t : TEXCOORD0, uniform bool flag, float k = 2.0)\n"
             "  | o = p ;\n"
             "  | t *= k ;\n"
             "function float4 Proto(float2 uv : TEXCOORD0) : COLOR\n"
             "  | return float4 ( uv , 0 , 1 ) ;\n"
             "function float Over(float x)\n"
             "  | return x ;\n"
             "function float Over(float2 x)\n"
             "  | return x . x ;\n"
             "function float NoArgs()\n"
             "  | if ( true ) { return 1 ; } else { return ( 2 ) ; }\n"
             "function float Helper(float4x4 m, float[2] a)\n"
             "  | return m [ 0 ] [ 0 ] + a [ 1 ] ;\n"},
        Case{"ShaderVariables",
             "float4 VS(float4 p : POSITION, uniform bool lit) : POSITION { return p; }\n"
             "float4 PS() : COLOR { return 1; }\n"
             "VertexShader Vs = compile vs_2_0 VS(true);\n"
             "PixelShader Ps[3] = { compile ps_2_0 PS(), asm { ps_1_1\n mov r0, c0 }, NULL };",
             "parameter vertexshader Vs  (object vertexshader 0x0)\n"
             "  shader[0] compile vs_2_0 VS(true)\n"
             "parameter pixelshader[3] Ps  (object pixelshader 0x0 [3])\n"
             "  shader[0] compile ps_2_0 PS()\n"
             "  shader[1] asm {ps_1_1\\nmov r0 , c0}\n"
             "  shader[2] NULL\n"
             "function float4 VS(float4 p : POSITION, uniform bool lit) : POSITION\n"
             "  | return p ;\n"
             "function float4 PS() : COLOR\n"
             "  | return 1 ;\n"},
        Case{"StateValues",
             "texture Tex; float Ref = 0.5; static const int Stage = 1; bool UseTex = true;\n"
             "float4 VS(float4 p : POSITION, uniform bool lit, uniform int mode) : POSITION { return p; }\n"
             "float4 PS() : COLOR { return 1; }\n"
             "VertexShader SharedVs = compile vs_2_0 VS(true, 0);\n"
             "technique T1 < string KvlPass = \"object\"; bool UseTexture = true; > {\n"
             "  pass P0 < string Script = \"Draw=Geometry;\"; > {\n"
             "    VertexShader = compile vs_3_0 VS(UseTex, Stage + 1);\n"
             "    PixelShader = compile ps_3_0 PS();\n"
             "    ZEnable = TRUE; ZWriteEnable = false; CullMode = CCW; AlphaRef = 0x80;\n"
             "    Texture[0] = <Tex>; Texture[Stage] = (Tex); Sampler[1] = NULL;\n"
             "    ColorWriteEnable = RED | GREEN; PointSize = Ref * 2; FogColor = float4(1, 0, 0, 1);\n"
             "  }\n"
             "  pass P1 { VertexShader = (SharedVs); PixelShader = asm { ps_2_0 mov oC0, c0 }; }\n"
             "}",
             "parameter texture Tex  (object texture 0x0)\n"
             "parameter float Ref  (scalar float 1x1)\n  value 0.5f\n"
             "parameter int Stage  (scalar int 1x1)\n  storage static const\n  value 1\n"
             "parameter bool UseTex  (scalar bool 1x1)\n  value true\n"
             "parameter vertexshader SharedVs  (object vertexshader 0x0)\n"
             "  shader[0] compile vs_2_0 VS(true, 0)\n"
             "function float4 VS(float4 p : POSITION, uniform bool lit, uniform int mode) : POSITION\n"
             "  | return p ;\n"
             "function float4 PS() : COLOR\n"
             "  | return 1 ;\n"
             "technique T1  (technique)\n"
             "  annotation string KvlPass = \"object\"\n"
             "  annotation bool UseTexture = true\n"
             "  pass P0\n"
             "    annotation string Script = \"Draw=Geometry;\"\n"
             "    state VertexShader = compile vs_3_0 VS({UseTex}, 2)\n"
             "    state PixelShader = compile ps_3_0 PS()\n"
             "    state ZEnable = name TRUE\n"
             "    state ZWriteEnable = constant false\n"
             "    state CullMode = name CCW\n"
             "    state AlphaRef = constant 128\n"
             "    state Texture[0] = variable Tex\n"
             "    state Texture[1] = variable Tex\n"
             "    state Sampler[1] = NULL\n"
             "    state ColorWriteEnable = expression {RED | GREEN}\n"
             "    state PointSize = expression {Ref * 2}\n"
             "    state FogColor = constant 1f, 0f, 0f, 1f\n"
             "  pass P1\n"
             "    state VertexShader = variable SharedVs\n"
             "    state PixelShader = asm {ps_2_0 mov oC0 , c0}\n"},
        Case{"TechniqueForms",
             "float4 PS() : COLOR { return 1; }\n"
             "PixelShader Pss[2] = { compile ps_2_0 PS(), compile ps_3_0 PS() };\n"
             "technique { pass { PixelShader = (Pss[1]); } }\n"
             "Technique Capital { Pass Inner { } }\n"
             "technique9 Nine { pass { VertexShader = NULL; } pass Two { } };\n"
             "technique10 Ten { pass P { SetVertexShader(NULL); SetGeometryShader(NULL);\n"
             "  SetPixelShader(CompileShader(ps_4_0, PS())); SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF); } }\n"
             "technique11 Eleven < int Order = 2; > { }",
             "parameter pixelshader[2] Pss  (object pixelshader 0x0 [2])\n"
             "  shader[0] compile ps_2_0 PS()\n"
             "  shader[1] compile ps_3_0 PS()\n"
             "function float4 PS() : COLOR\n"
             "  | return 1 ;\n"
             "technique  (technique)\n"
             "  pass\n"
             "    state PixelShader = variable Pss[1]\n"
             "technique Capital  (technique)\n"
             "  pass Inner\n"
             "technique Nine  (technique9)\n"
             "  pass\n"
             "    state VertexShader = NULL\n"
             "  pass Two\n"
             "technique Ten  (technique10)\n"
             "  pass P\n"
             "    state VertexShader = NULL\n"
             "    state GeometryShader = NULL\n"
             "    state PixelShader = compile ps_4_0 PS()\n"
             "    state BlendState = expression {NoBlend , float4 ( 0 , 0 , 0 , 0 ) , 0xFFFFFFFF}\n"
             "technique Eleven  (technique11)\n"
             "  annotation int Order = 2\n"}),
    [](const auto& info) { return info.param.name; });

// A compile target is resolved against the whole text, so a function declared after the technique
// raises nothing and Errors gives an empty string; an entry point that never appears is reported
// at its name.
TEST(Technique, CompiledFunctionsMayFollowTheTechnique) {
  EXPECT_EQ(fxtest::Errors("technique T { pass P { PixelShader = compile ps_2_0 Later(true); } }\n"
                           "float4 Later(uniform bool flag) : COLOR { return 1; }"),
            "");
  EXPECT_EQ(fxtest::Errors("technique T { pass P { PixelShader = compile ps_2_0 Never(); } }\n"
                           "float a = b;"),
            "test.fx(1,53): error X3501: 'Never': entrypoint not found\n"
            "test.fx(2,11): error X3004: undeclared identifier 'b'\n");
}

TEST(Technique, StateAssignmentsKeepTheirPlace) {
  // Parses through the library directly, with file name "test.fx" and empty options, to reach the
  // location fields that Describe does not print.
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectText(
      "test.fx", "technique T\n{\n  pass P\n  {\n    ZEnable = FALSE;\n  }\n}", {});
  // ASSERT ends the test on a failed parse before the .at(0) calls below, which throw
  // std::out_of_range if a list is empty.
  ASSERT_TRUE(result.succeeded);
  const winsim::fx::Technique& technique = result.effect.techniques.at(0);
  // The location is that of the name, not the keyword: "technique " fills columns 1 to 10, so T
  // sits at column 11.
  EXPECT_EQ(technique.location.line, 1);
  EXPECT_EQ(technique.location.column, 11);
  const winsim::fx::StateAssignment& state = technique.passes.at(0).states.at(0);
  EXPECT_EQ(state.location.line, 5);
  EXPECT_EQ(state.location.column, 5);
  // Uppercase FALSE is kept as a Name with its spelling intact rather than turned into a boolean,
  // just as ZEnable = TRUE prints as "name TRUE" in the StateValues case.
  EXPECT_EQ(state.value.kind, winsim::fx::StateValueKind::Name);
  EXPECT_EQ(state.value.text, "FALSE");
}

}  // namespace
