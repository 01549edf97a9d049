// Global declarations in, descriptions out: types, majorness, storage, arrays, semantics,
// annotations, initial values, structs and typedefs.
#include <gtest/gtest.h>

#include "fx_test_support.h"

namespace {

// One declaration case. name is the test name suffix, text is the effect source, and description
// is the exact text Describe is expected to give.
struct Case {
  const char* name;
  const char* text;
  const char* description;
};

// In the Strings case, a backslash before a or w is kept as a backslash, and Describe prints every
// backslash doubled. In Typedefs, pt is shown with the struct tag Pt rather than the typedef name
// POINT. In Structs, lights has no initializer, so it shows members but no value.
class Declaration : public testing::TestWithParam<Case> {};

// Describe gives one line per parameter: "parameter <type> <name>" with any semantic and register,
// then the class, base type and rows x columns in parentheses, plus any array count. Storage,
// value, annotation and member lines follow, indented.
TEST_P(Declaration, IsDescribed) {
  EXPECT_EQ(fxtest::Describe(GetParam().text), GetParam().description);
}

// Some cases need tracing. half and double print base float, and uint and dword print base int,
// while float1 stays a 1x1 vector; bare vector and matrix become float4 and float4x4. c[2 * 2]
// evaluates to [4], and grid[2][3] flattens to [6]. Converting 2.9 and -2.9 to int gives 2 and -2,
// and 0x10 + 010 is 16 plus octal 8, giving 24. Struct values flatten member by member, so scene
// lists the seven floats of sun, the nine of basis, then 2 and "day".
INSTANTIATE_TEST_SUITE_P(
    Cases, Declaration,
    testing::Values(
        Case{"NumericTypes",
             "float a; half2 b; double3 c; int4 d; uint e; dword f; bool2x2 g; float4x3 h;\n"
             "vector v; matrix m; vector<int, 2> vi; matrix<half, 2, 3> mh; float1 one;",
             "parameter float a  (scalar float 1x1)\n"
             "parameter half2 b  (vector float 1x2)\n"
             "parameter double3 c  (vector float 1x3)\n"
             "parameter int4 d  (vector int 1x4)\n"
             "parameter uint e  (scalar int 1x1)\n"
             "parameter dword f  (scalar int 1x1)\n"
             "parameter bool2x2 g  (matrix-columns bool 2x2)\n"
             "parameter float4x3 h  (matrix-columns float 4x3)\n"
             "parameter float4 v  (vector float 1x4)\n"
             "parameter float4x4 m  (matrix-columns float 4x4)\n"
             "parameter int2 vi  (vector int 1x2)\n"
             "parameter half2x3 mh  (matrix-columns float 2x3)\n"
             "parameter float1 one  (vector float 1x1)\n"},
        Case{"Majorness",
             "row_major float4x4 a; column_major float2x3 b; float4x4 c;\n"
             "#pragma pack_matrix(row_major)\n"
             "float4x4 d; column_major float4x4 e;\n"
             "#pragma pack_matrix(column_major)\n"
             "float3x3 f;",
             "parameter float4x4 a  (matrix-rows float 4x4)\n"
             "parameter float2x3 b  (matrix-columns float 2x3)\n"
             "parameter float4x4 c  (matrix-columns float 4x4)\n"
             "parameter float4x4 d  (matrix-rows float 4x4)\n"
             "parameter float4x4 e  (matrix-columns float 4x4)\n"
             "parameter float3x3 f  (matrix-columns float 3x3)\n"},
        Case{"ObjectTypes",
             "string s; texture t; texture1D t1; texture2D t2; Texture3D t3; textureCUBE tc;\n"
             "sampler s0; sampler1D s1; sampler2D s2; sampler3D s3; samplerCUBE sc;\n"
             "PixelShader ps; VertexShader vs;",
             "parameter string s  (object string 0x0)\n"
             "parameter texture t  (object texture 0x0)\n"
             "parameter texture1D t1  (object texture1d 0x0)\n"
             "parameter texture2D t2  (object texture2d 0x0)\n"
             "parameter texture3D t3  (object texture3d 0x0)\n"
             "parameter textureCUBE tc  (object texturecube 0x0)\n"
             "parameter sampler s0  (object sampler 0x0)\n"
             "parameter sampler1D s1  (object sampler1d 0x0)\n"
             "parameter sampler2D s2  (object sampler2d 0x0)\n"
             "parameter sampler3D s3  (object sampler3d 0x0)\n"
             "parameter samplerCUBE sc  (object samplercube 0x0)\n"
             "parameter pixelshader ps  (object pixelshader 0x0)\n"
             "parameter vertexshader vs  (object vertexshader 0x0)\n"},
        Case{"StorageClasses",
             "shared float a; static float b; uniform float c; extern float d; const float e = 1;\n"
             "volatile float f; static const float g = 2; shared uniform texture t;",
             "parameter float a  (scalar float 1x1)\n  storage shared\n"
             "parameter float b  (scalar float 1x1)\n  storage static\n"
             "parameter float c  (scalar float 1x1)\n  storage uniform\n"
             "parameter float d  (scalar float 1x1)\n  storage extern\n"
             "parameter float e  (scalar float 1x1)\n  storage const\n  value 1f\n"
             "parameter float f  (scalar float 1x1)\n  storage volatile\n"
             "parameter float g  (scalar float 1x1)\n  storage static const\n  value 2f\n"
             "parameter texture t  (object texture 0x0)\n  storage shared uniform\n"},
        Case{"ArraysAndSeveralDeclarators",
             "float a[4], b = 2, c[2 * 2]; float4x4 m[2]; float grid[2][3];",
             "parameter float[4] a  (scalar float 1x1 [4])\n"
             "parameter float b  (scalar float 1x1)\n  value 2f\n"
             "parameter float[4] c  (scalar float 1x1 [4])\n"
             "parameter float4x4[2] m  (matrix-columns float 4x4 [2])\n"
             "parameter float[6] grid  (scalar float 1x1 [6])\n"},
        Case{"SemanticsAndRegisters",
             "float4x4 W : WORLDVIEWPROJECTION; float4 c : register(c4);\n"
             "float4 both : DIFFUSE : register(c1); sampler s : register(s0);",
             "parameter float4x4 W : WORLDVIEWPROJECTION  (matrix-columns float 4x4)\n"
             "parameter float4 c register(c4)  (vector float 1x4)\n"
             "parameter float4 both : DIFFUSE register(c1)  (vector float 1x4)\n"
             "parameter sampler s register(s0)  (object sampler 0x0)\n"},
        Case{"Annotations",
             "float p : TIME < bool b = true; int i = -3; uint u = 0xFFFFFFFF; float f = 0.25;\n"
             "  half2 h = {1, 2}; float3 v = float3(1, 2, 3); float2x2 m = {1, 2, 3, 4};\n"
             "  string s = \"text\"; int2 arr[2] = {1, 2, 3, 4}; string joined = \"a\" \"b\";\n"
             "  bool compared = (2 > 1); > = 0;",
             "parameter float p : TIME  (scalar float 1x1)\n"
             "  annotation bool b = true\n"
             "  annotation int i = -3\n"
             "  annotation uint u = 4294967295\n"
             "  annotation float f = 0.25f\n"
             "  annotation half2 h = 1f, 2f\n"
             "  annotation float3 v = 1f, 2f, 3f\n"
             "  annotation float2x2 m = 1f, 2f, 3f, 4f\n"
             "  annotation string s = \"text\"\n"
             "  annotation int2[2] arr = 1, 2, 3, 4\n"
             "  annotation string joined = \"ab\"\n"
             "  annotation bool compared = true\n"
             "  value 0f\n"},
        Case{"InitialValuesConvertToTheDeclaredType",
             "int b = 2.9; int n = -2.9; bool c = 2; float d = true; float4 e = 2;\n"
             "float3 f = float4(1, 2, 3, 4); float2 g = {1, {2}}; float2x2 h = {{1, 2}, {3, 4}};\n"
             "uint big = 4000000000; half hf = 0.5h; float sci = 1.5e-3f; int hex = 0x10 + 010;",
             "parameter int b  (scalar int 1x1)\n  value 2\n"
             "parameter int n  (scalar int 1x1)\n  value -2\n"
             "parameter bool c  (scalar bool 1x1)\n  value true\n"
             "parameter float d  (scalar float 1x1)\n  value 1f\n"
             "parameter float4 e  (vector float 1x4)\n  value 2f, 2f, 2f, 2f\n"
             "parameter float3 f  (vector float 1x3)\n  value 1f, 2f, 3f\n"
             "parameter float2 g  (vector float 1x2)\n  value 1f, 2f\n"
             "parameter float2x2 h  (matrix-columns float 2x2)\n  value 1f, 2f, 3f, 4f\n"
             "parameter uint big  (scalar int 1x1)\n  value 4000000000\n"
             "parameter half hf  (scalar float 1x1)\n  value 0.5f\n"
             "parameter float sci  (scalar float 1x1)\n  value 0.00150000001f\n"
             "parameter int hex  (scalar int 1x1)\n  value 24\n"},
        Case{"Strings",
             "string s = \"a\\\"b\\\\c\\n\" \"d\"; string path = \"tex\\a.png\"; string empty = \"\";\n"
             "string windows = \"textures\\wood.png\";",
             "parameter string s  (object string 0x0)\n  value \"a\\\"b\\\\c\\nd\"\n"
             "parameter string path  (object string 0x0)\n  value \"tex\\\\a.png\"\n"
             "parameter string empty  (object string 0x0)\n  value \"\"\n"
             "parameter string windows  (object string 0x0)\n  value \"textures\\\\wood.png\"\n"},
        Case{"Structs",
             "struct Light { float3 dir : DIRECTION; float4 color; };\n"
             "struct Scene { Light sun; row_major float3x3 basis; int count; string label; };\n"
             "Scene scene = { {{0, 1, 0}, {1, 1, 1, 1}}, {1,0,0, 0,1,0, 0,0,1}, 2, \"day\" };\n"
             "float3 up = scene.sun.dir; string label = scene.label; struct Light lights[2];",
             "parameter Scene scene  (struct void 0x0)\n"
             "  value 0f, 1f, 0f, 1f, 1f, 1f, 1f, 1f, 0f, 0f, 0f, 1f, 0f, 0f, 0f, 1f, 2, \"day\"\n"
             "  member Light sun  (struct void 0x0)\n"
             "    member float3 dir : DIRECTION  (vector float 1x3)\n"
             "    member float4 color  (vector float 1x4)\n"
             "  member float3x3 basis  (matrix-rows float 3x3)\n"
             "  member int count  (scalar int 1x1)\n"
             "  member string label  (object string 0x0)\n"
             "parameter float3 up  (vector float 1x3)\n  value 0f, 1f, 0f\n"
             "parameter string label  (object string 0x0)\n  value \"day\"\n"
             "parameter Light[2] lights  (struct void 0x0 [2])\n"
             "  member float3 dir : DIRECTION  (vector float 1x3)\n"
             "  member float4 color  (vector float 1x4)\n"},
        Case{"Typedefs",
             "typedef float4 COLOR; COLOR c = {1, 0, 0, 1}; typedef float3 V3[2];\n"
             "V3 pair = {1, 2, 3, 4, 5, 6}; typedef row_major float4x4 RMAT; RMAT m;\n"
             "typedef struct Pt { float x; float y; } POINT; POINT pt = {1, 2};",
             "parameter float4 c  (vector float 1x4)\n  value 1f, 0f, 0f, 1f\n"
             "parameter float3[2] pair  (vector float 1x3 [2])\n"
             "  value 1f, 2f, 3f, 4f, 5f, 6f\n"
             "parameter float4x4 m  (matrix-rows float 4x4)\n"
             "parameter Pt pt  (struct void 0x0)\n  value 1f, 2f\n"
             "  member float x  (scalar float 1x1)\n"
             "  member float y  (scalar float 1x1)\n"}),
    [](const auto& info) { return info.param.name; });

// In the Majorness case, pack_matrix in the source changes the default for later declarations.
// This option sets the default from outside, and an explicit column_major still wins over it.
TEST(Declaration, RowMajorByDefaultOption) {
  winsim::fx::ParseOptions options;
  options.rowMajorByDefault = true;
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectText(
      "test.fx", "float4x4 a; column_major float4x4 b;", options);
  // succeeded and the size are asserted first because the indexing below needs both parameters.
  ASSERT_TRUE(result.succeeded);
  ASSERT_EQ(result.effect.parameters.size(), 2u);
  // a takes the row-major default, while b keeps its own keyword.
  EXPECT_EQ(result.effect.parameters[0].type.typeClass, winsim::fx::TypeClass::MatrixRows);
  EXPECT_EQ(result.effect.parameters[1].type.typeClass, winsim::fx::TypeClass::MatrixColumns);
}

// Locations point at the declared name, not at the type that starts the declaration.
TEST(Declaration, LocationsNameTheDeclaredWord) {
  const winsim::fx::ParseResult result =
      winsim::fx::ParseEffectText("C:\\fx\\a.fx", "\nfloat  value < int n = 1; > = 2;", {});
  ASSERT_EQ(result.effect.parameters.size(), 1u);
  const winsim::fx::Variable& value = result.effect.parameters[0];
  EXPECT_EQ(value.location.file, "C:\\fx\\a.fx");
  EXPECT_EQ(value.location.line, 2);
  EXPECT_EQ(value.location.column, 8);
  ASSERT_EQ(value.annotations.size(), 1u);
  // The annotation's location is its name n. value ends at column 12, and " < int " fills columns
  // 13 to 19.
  EXPECT_EQ(value.annotations[0].location.column, 20);
}

TEST(Declaration, EnumValuesMatchD3dx) {
  // The effect object converts by casting; these are D3DXPARAMETER_CLASS and _TYPE values.
  using winsim::fx::BaseType;
  using winsim::fx::TypeClass;
  // Each check pins one enumerator at its D3DX number, so reordering either enum fails here.
  EXPECT_EQ(static_cast<int>(TypeClass::MatrixColumns), 3);
  EXPECT_EQ(static_cast<int>(TypeClass::Struct), 5);
  EXPECT_EQ(static_cast<int>(BaseType::String), 4);
  EXPECT_EQ(static_cast<int>(BaseType::TextureCube), 9);
  EXPECT_EQ(static_cast<int>(BaseType::SamplerCube), 14);
  EXPECT_EQ(static_cast<int>(BaseType::VertexShader), 16);
}

}  // namespace
