// Parameter values as D3DX gives them: initial values from the file, the conversions between the
// bool, int and float getters and setters, the int/colour conversions of vectors, matrices by
// rows and by columns with the transpose calls, arrays, struct members and strings.
#include <winsim/d3dx9.h>

#include <cstring>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// Each declaration gives the tests one shape: scalars of the three types, float vectors of 2, 3
// and 4 components, an int vector, default and row_major matrices, a 2x3 matrix, arrays, a string,
// objects and a struct; C and M have no initialiser.
const char kValues[] =
    "bool B = true;\n"
    "int I = -7;\n"
    "float F = 2.75;\n"
    "float4 V = {0.5, 1.5, -1, 0.25};\n"
    "float3 V3 = {1, 0, 0.5};\n"
    "float2 V2 = {1, 2};\n"
    "int C;\n"
    "int2 I2 = {3, 4};\n"
    "float4x4 M;\n"
    "row_major float4x4 R;\n"
    "float2x3 Small = {1, 2, 3, 4, 5, 6};\n"
    "float A[3] = {1, 2, 3};\n"
    "float4x4 Bones[2];\n"
    "float4 Colors[2];\n"
    "string S = \"text\";\n"
    "texture T;\n"
    "sampler Smp;\n"
    "struct Light { float3 dir; bool on; };\n"
    "Light L = { {0, 0, 1}, true };\n";

// Compiles kValues before each test, so every test starts from the file's initial values; the
// ASSERT in SetUp ends the test before any body can use a null effect.
class ParameterValues : public EffectSourceTest {
 protected:
  void SetUp() override {
    EffectSourceTest::SetUp();
    effect = Compile(kValues);
    ASSERT_NE(effect, nullptr);
  }
  ID3DXEffect* effect = nullptr;
};

// Which of GetBool, GetInt and GetFloat a GetCase calls.
enum class Getter { Bool, Int, Float };

// One row of the getter table: the parameter name used as a handle, the getter, the HRESULT it
// must return, and the value expected when that result succeeds.
struct GetCase {
  const char* parameter;
  Getter getter;
  HRESULT result;
  float value;  // the value read, as a float (bools 0 or 1)
};

class Getters : public ParameterValues, public ::testing::WithParamInterface<GetCase> {};

// Each getter's output is widened to a float, so one comparison serves all three getters.
TEST_P(Getters, ConvertOrRefuse) {
  const GetCase& c = GetParam();
  // The sentinels (-100 here and -1 below) show up as mismatches if a successful getter leaves its
  // output unwritten.
  float read = -100;
  HRESULT hr;
  if (c.getter == Getter::Bool) {
    BOOL b = -1;
    hr = effect->GetBool(c.parameter, &b);
    read = float(b);
  } else if (c.getter == Getter::Int) {
    INT i = -1;
    hr = effect->GetInt(c.parameter, &i);
    read = float(i);
  } else {
    hr = effect->GetFloat(c.parameter, &read);
  }
  EXPECT_EQ(hr, c.result);
  // Refusing rows carry 0 as a placeholder that is never compared.
  if (SUCCEEDED(c.result)) {
    // For the V row, 0.5, 1.5, -1 and 0.25 clamp to 0.5, 1, 0 and 0.25, then scale and truncate to
    // 127, 255, 0 and 63, packed as A=0x3F R=0x7F G=0xFF B=0x00 into 0x3F7FFF00; V3 has no w, so
    // its alpha is 0 and {1, 0, 0.5} gives 0x00FF007F.
    EXPECT_EQ(read, c.value);
  }
}

// The int of a float4 is the D3DCOLOR of its components clamped to [0, 1] and scaled by 255.
INSTANTIATE_TEST_SUITE_P(
    Table, Getters,
    ::testing::Values(GetCase{"B", Getter::Bool, D3D_OK, 1}, GetCase{"B", Getter::Int, D3D_OK, 1},
                      GetCase{"B", Getter::Float, D3D_OK, 1}, GetCase{"I", Getter::Bool, D3D_OK, 1},
                      GetCase{"I", Getter::Int, D3D_OK, -7}, GetCase{"I", Getter::Float, D3D_OK, -7},
                      GetCase{"F", Getter::Bool, D3D_OK, 1}, GetCase{"F", Getter::Int, D3D_OK, 2},
                      GetCase{"F", Getter::Float, D3D_OK, 2.75f}, GetCase{"A[2]", Getter::Float, D3D_OK, 3},
                      GetCase{"L.on", Getter::Int, D3D_OK, 1},
                      GetCase{"V", Getter::Int, D3D_OK, float(INT(0x3F7FFF00))},
                      GetCase{"V3", Getter::Int, D3D_OK, float(INT(0x00FF007F))},
                      GetCase{"V", Getter::Bool, D3DERR_INVALIDCALL, 0}, GetCase{"V", Getter::Float, D3DERR_INVALIDCALL, 0},
                      GetCase{"V2", Getter::Int, D3DERR_INVALIDCALL, 0}, GetCase{"I2", Getter::Int, D3DERR_INVALIDCALL, 0},
                      GetCase{"A", Getter::Float, D3DERR_INVALIDCALL, 0}, GetCase{"M", Getter::Float, D3DERR_INVALIDCALL, 0},
                      GetCase{"S", Getter::Bool, D3DERR_INVALIDCALL, 0}, GetCase{"T", Getter::Int, D3DERR_INVALIDCALL, 0},
                      GetCase{"L", Getter::Float, D3DERR_INVALIDCALL, 0}, GetCase{"Nope", Getter::Float, D3DERR_INVALIDCALL, 0}));

// Each setter converts into the declared type before storing, so the round trips show the stored
// form: floats truncate toward zero into ints, any nonzero value becomes 1 in a bool or through
// SetBool, and ints and bools widen exactly into floats.
TEST_F(ParameterValues, SettersConvertIntoTheDeclaredType) {
  INT i = 0;
  BOOL b = -1;
  float f = 0;
  ASSERT_EQ(effect->SetFloat("I", 2.75f), D3D_OK);
  ASSERT_EQ(effect->GetInt("I", &i), D3D_OK);
  EXPECT_EQ(i, 2);
  ASSERT_EQ(effect->SetFloat("I", -2.75f), D3D_OK);
  ASSERT_EQ(effect->GetInt("I", &i), D3D_OK);
  EXPECT_EQ(i, -2);  // toward zero
  ASSERT_EQ(effect->SetBool("I", 5), D3D_OK);
  ASSERT_EQ(effect->GetInt("I", &i), D3D_OK);
  EXPECT_EQ(i, 1);
  ASSERT_EQ(effect->SetInt("B", 5), D3D_OK);
  ASSERT_EQ(effect->GetInt("B", &i), D3D_OK);
  EXPECT_EQ(i, 1);  // bools hold TRUE or FALSE
  // -0.5 is nonzero, so it stores TRUE even though truncating it toward zero would give 0.
  ASSERT_EQ(effect->SetFloat("B", -0.5f), D3D_OK);
  ASSERT_EQ(effect->GetBool("B", &b), D3D_OK);
  EXPECT_EQ(b, TRUE);
  ASSERT_EQ(effect->SetFloat("B", 0.0f), D3D_OK);
  ASSERT_EQ(effect->GetBool("B", &b), D3D_OK);
  EXPECT_EQ(b, FALSE);
  ASSERT_EQ(effect->SetInt("F", 3), D3D_OK);
  ASSERT_EQ(effect->GetFloat("F", &f), D3D_OK);
  EXPECT_EQ(f, 3.0f);
  ASSERT_EQ(effect->SetBool("F", TRUE), D3D_OK);
  ASSERT_EQ(effect->GetFloat("F", &f), D3D_OK);
  EXPECT_EQ(f, 1.0f);
  // Scalar setters are refused on a vector, an array and a string.
  EXPECT_EQ(effect->SetFloat("V", 1.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetBool("A", TRUE), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetInt("S", 1), D3DERR_INVALIDCALL);
}

// SetInt on a float vector unpacks a D3DCOLOR: 0x80FF4000 has A=0x80 (128), R=0xFF, G=0x40 (64)
// and B=0, so (R, G, B, A) / 255 gives (1, 64/255, 0, 128/255).
TEST_F(ParameterValues, IntsAndFloatVectorsCarryColours) {
  ASSERT_EQ(effect->SetInt("V", INT(0x80FF4000)), D3D_OK);
  D3DXVECTOR4 v;
  ASSERT_EQ(effect->GetVector("V", &v), D3D_OK);
  EXPECT_EQ(v, D3DXVECTOR4(1.0f, 64 * (1.0f / 255.0f), 0.0f, 128 * (1.0f / 255.0f)));
  ASSERT_EQ(effect->SetInt("V3", INT(0x80FF4000)), D3D_OK);  // no alpha to write
  ASSERT_EQ(effect->GetVector("V3", &v), D3D_OK);
  EXPECT_EQ(v, D3DXVECTOR4(1.0f, 64 * (1.0f / 255.0f), 0.0f, 0.0f));

  const D3DXVECTOR4 color(1, 0.5f, 0, 2);
  ASSERT_EQ(effect->SetVector("C", &color), D3D_OK);
  INT i = 0;
  ASSERT_EQ(effect->GetInt("C", &i), D3D_OK);
  EXPECT_EQ(DWORD(i), 0xFFFF7F00u);  // alpha clamped, 0.5 * 255 truncated
  // C stores only the packed int, so reading it back as a vector gives the truncated 127/255 and
  // the clamped 1, not the 0.5 and 2 that were set.
  ASSERT_EQ(effect->GetVector("C", &v), D3D_OK);
  EXPECT_EQ(v, D3DXVECTOR4(1, 127 * (1.0f / 255.0f), 0, 1));
}

// SetVector writes as many leading components as the parameter has columns: V2 keeps x and y and
// reads z and w back as zero, the int2 I2 receives converted values (y, 2.0, becomes 2), and the
// scalar F takes x.
TEST_F(ParameterValues, VectorsTakeTheirColumns) {
  const D3DXVECTOR4 in(1, 2, 3, 4);
  D3DXVECTOR4 out;
  ASSERT_EQ(effect->SetVector("V2", &in), D3D_OK);
  ASSERT_EQ(effect->GetVector("V2", &out), D3D_OK);
  EXPECT_EQ(out, D3DXVECTOR4(1, 2, 0, 0));
  ASSERT_EQ(effect->SetVector("I2", &in), D3D_OK);
  INT ints[2];
  ASSERT_EQ(effect->GetIntArray("I2", ints, 2), D3D_OK);
  EXPECT_EQ(ints[1], 2);
  ASSERT_EQ(effect->SetVector("F", &in), D3D_OK);  // a scalar takes x
  float f = 0;
  ASSERT_EQ(effect->GetFloat("F", &f), D3D_OK);
  EXPECT_EQ(f, 1.0f);
  // A matrix and a whole array are both refused; the array takes vectors through SetVectorArray,
  // whose count may not exceed its two elements.
  EXPECT_EQ(effect->SetVector("M", &in), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetVector("Colors", &in), D3DERR_INVALIDCALL);
  const D3DXVECTOR4 two[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  ASSERT_EQ(effect->SetVectorArray("Colors", two, 2), D3D_OK);
  EXPECT_EQ(effect->SetVectorArray("Colors", two, 3), D3DERR_INVALIDCALL);
  // The name "Colors[1]" addresses a single element directly as a handle.
  ASSERT_EQ(effect->GetVector("Colors[1]", &out), D3D_OK);
  EXPECT_EQ(out, two[1]);
}

// Fills row i / 4, column i % 4 with i + 1, so _11 to _14 are 1 to 4 and _21 is 5; because all
// entries differ, any transpose is visible.
D3DXMATRIX Counting() {
  D3DXMATRIX m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = float(i + 1);
  return m;
}

TEST_F(ParameterValues, MatricesByColumnsAndByRows) {
  const D3DXMATRIX m = Counting();
  D3DXMATRIX transposed;
  D3DXMatrixTranspose(&transposed, &m);
  float raw[16];

  // The default column-major matrix keeps its values column by column.
  ASSERT_EQ(effect->SetMatrix("M", &m), D3D_OK);
  // GetValue returns the stored layout, so matching the transpose byte for byte shows that M is
  // held column by column.
  ASSERT_EQ(effect->GetValue("M", raw, sizeof raw), D3D_OK);
  EXPECT_EQ(std::memcmp(raw, &transposed, sizeof raw), 0);
  D3DXMATRIX read;
  ASSERT_EQ(effect->GetMatrix("M", &read), D3D_OK);
  EXPECT_EQ(read, m);
  ASSERT_EQ(effect->GetMatrixTranspose("M", &read), D3D_OK);
  EXPECT_EQ(read, transposed);

  ASSERT_EQ(effect->SetMatrix("R", &m), D3D_OK);
  ASSERT_EQ(effect->GetValue("R", raw, sizeof raw), D3D_OK);
  EXPECT_EQ(std::memcmp(raw, &m, sizeof raw), 0);
  // SetMatrixTranspose stores the transpose of its argument, so GetMatrix returns the transposed
  // matrix even for the row_major R.
  ASSERT_EQ(effect->SetMatrixTranspose("R", &m), D3D_OK);
  ASSERT_EQ(effect->GetMatrix("R", &read), D3D_OK);
  EXPECT_EQ(read, transposed);

  // A smaller matrix takes its rows and columns; the rest reads back as zeros.
  ASSERT_EQ(effect->GetMatrix("Small", &read), D3D_OK);
  // Small is a float2x3 of two rows by three columns, filled row by row from 1 to 6: _11=1, _13=3,
  // _23=6, while column 4 and rows 3 and 4 stay zero.
  EXPECT_EQ(read._11, 1);
  EXPECT_EQ(read._13, 3);
  EXPECT_EQ(read._23, 6);
  EXPECT_EQ(read._14, 0);
  EXPECT_EQ(read._44, 0);

  // SetMatrix is refused on a vector and on a matrix array; the array goes through SetMatrixArray,
  // which rejects a count of 3 against its 2 elements.
  EXPECT_EQ(effect->SetMatrix("V", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetMatrix("Bones", &m), D3DERR_INVALIDCALL);
  const D3DXMATRIX both[2] = {m, transposed};
  ASSERT_EQ(effect->SetMatrixArray("Bones", both, 2), D3D_OK);
  ASSERT_EQ(effect->GetMatrix("Bones[1]", &read), D3D_OK);
  EXPECT_EQ(read, transposed);
  // The pointer-array form also transposes each matrix it points to, so Bones[0], set to m just
  // before, now reads transposed.
  const D3DXMATRIX* pointers[1] = {&m};
  ASSERT_EQ(effect->SetMatrixTransposePointerArray("Bones", pointers, 1), D3D_OK);
  ASSERT_EQ(effect->GetMatrix("Bones[0]", &read), D3D_OK);
  EXPECT_EQ(read, transposed);
  EXPECT_EQ(effect->SetMatrixArray("Bones", both, 3), D3DERR_INVALIDCALL);
}

// Array setters take at most the declared count: passing four values into A[3] stores 9, 8 and 7
// and drops 6, and the bool getter converts each float, with 9 being nonzero and so TRUE.
TEST_F(ParameterValues, ArraysTakeAtMostTheirSize) {
  const float four[4] = {9, 8, 7, 6};
  ASSERT_EQ(effect->SetFloatArray("A", four, 4), D3D_OK);
  float read[3] = {};
  ASSERT_EQ(effect->GetFloatArray("A", read, 3), D3D_OK);
  EXPECT_EQ(read[2], 7.0f);
  BOOL bools[3];
  ASSERT_EQ(effect->GetBoolArray("A", bools, 3), D3D_OK);
  EXPECT_EQ(bools[0], TRUE);
  // Index 3 is past the end of A, so neither the element lookup nor the name "A[3]" yields a
  // handle.
  EXPECT_EQ(effect->GetParameterElement("A", 3), nullptr);
  EXPECT_EQ(effect->GetParameterByName(nullptr, "A[3]"), nullptr);
  EXPECT_EQ(effect->GetFloatArray("L", read, 1), D3DERR_INVALIDCALL);  // a struct is not numbers
  EXPECT_EQ(effect->GetFloatArray("S", read, 1), D3DERR_INVALIDCALL);
}

// GetValue fails when the buffer is smaller than V's 16 bytes, and SetValue fails when the data is
// smaller; a larger SetValue size is still accepted.
TEST_F(ParameterValues, RawValuesNeedTheWholeSize) {
  float raw[4] = {};
  EXPECT_EQ(effect->GetValue("V", raw, 12), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->GetValue("V", raw, 16), D3D_OK);
  EXPECT_EQ(raw[1], 1.5f);
  const float in[4] = {4, 3, 2, 1};
  EXPECT_EQ(effect->SetValue("V", in, 8), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetValue("V", in, 32), D3D_OK);  // takes the parameter's 16 bytes
  ASSERT_EQ(effect->GetValue("V", raw, 16), D3D_OK);
  EXPECT_EQ(raw[0], 4.0f);
  // A sampler is refused with E_FAIL, unlike the D3DERR_INVALIDCALL returned for undersized
  // buffers.
  EXPECT_EQ(effect->SetValue("Smp", in, 16), E_FAIL);
  // L is dir (three floats) followed by on (a four-byte bool), 16 bytes in all, so light[2] is
  // dir.z and light[3] holds the bool's bits.
  float light[4];
  ASSERT_EQ(effect->GetValue("L", light, sizeof light), D3D_OK);
  EXPECT_EQ(light[2], 1.0f);
  DWORD on;
  // memcpy takes the bool's bit pattern out of the float slot without reading it as a float value.
  std::memcpy(&on, &light[3], 4);
  EXPECT_EQ(on, DWORD(TRUE));
}

// After SetString, the same GetString call returns the new text; both string calls are refused on
// the float F.
TEST_F(ParameterValues, StringsAreReadAndReplaced) {
  LPCSTR text = nullptr;
  ASSERT_EQ(effect->GetString("S", &text), D3D_OK);
  EXPECT_STREQ(text, "text");
  ASSERT_EQ(effect->SetString("S", "other"), D3D_OK);
  ASSERT_EQ(effect->GetString("S", &text), D3D_OK);
  EXPECT_STREQ(text, "other");
  EXPECT_EQ(effect->SetString("F", "x"), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->GetString("F", &text), D3DERR_INVALIDCALL);
}

// Each row states what GetParameterDesc must report; for numeric parameters Bytes is rows *
// columns * 4 times the element count (Small 2 * 3 * 4 = 24, Bones 4 * 4 * 4 * 2 = 128), and the
// element "A[1]" reports no elements of its own.
TEST_F(ParameterValues, DescriptionsFollowTheDeclaration) {
  struct Expected {
    const char* name;
    D3DXPARAMETER_CLASS parameterClass;
    D3DXPARAMETER_TYPE type;
    UINT rows, columns, elements, members, bytes;
  };
  const Expected table[] = {
      {"B", D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 0, 0, 4},
      {"V", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 0, 0, 16},
      {"M", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 0, 0, 64},
      {"R", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 0, 0, 64},
      {"Small", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 2, 3, 0, 0, 24},
      {"A", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 3, 0, 12},
      {"A[1]", D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1, 0, 0, 4},
      {"Bones", D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 2, 0, 128},
      {"S", D3DXPC_OBJECT, D3DXPT_STRING, 0, 0, 0, 0, 4},
      {"T", D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0, 0, 0, 4},
      {"Smp", D3DXPC_OBJECT, D3DXPT_SAMPLER, 0, 0, 0, 0, 4},
      {"L", D3DXPC_STRUCT, D3DXPT_VOID, 1, 4, 0, 2, 16},
      {"L.dir", D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 0, 0, 12},
  };
  // Objects take the size of a pointer of the 32-bit platform the plug-in runs on.
  for (const Expected& e : table) {
    // The loop runs every row through the same assertions, so SCOPED_TRACE tags each failure with
    // its parameter name.
    SCOPED_TRACE(e.name);
    D3DXPARAMETER_DESC desc{};
    ASSERT_EQ(effect->GetParameterDesc(e.name, &desc), D3D_OK);
    EXPECT_EQ(desc.Class, e.parameterClass);
    EXPECT_EQ(desc.Type, e.type);
    EXPECT_EQ(desc.Rows, e.rows);
    EXPECT_EQ(desc.Columns, e.columns);
    EXPECT_EQ(desc.Elements, e.elements);
    EXPECT_EQ(desc.StructMembers, e.members);
    EXPECT_EQ(desc.Bytes, e.bytes);
    // None of kValues' declarations has a semantic, so every description's Semantic is null.
    EXPECT_EQ(desc.Semantic, nullptr);
  }
}

// Initial values of the front end's fixture, as the getters read them after creation.
TEST_F(EffectSourceTest, InitialValuesAreWhatTheGettersReturn) {
  // The fixture path is built from the source directory and converted with winsim::ToWindowsPath
  // before loading.
  const std::string fixture = std::string(FENNIVAR_SOURCE_DIR) + "/tests/fixtures/fx/initial_values.fx";
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  // If creation fails, the text of the error buffer is streamed into the failure message.
  ASSERT_EQ(D3DXCreateEffectFromFileA(device, winsim::ToWindowsPath(fixture).c_str(), nullptr, nullptr, 0, nullptr,
                                      &effect, &errors),
            D3D_OK)
      << Text(errors);
  Keep(effect);
  struct Number {
    const char* name;
    float value;
  };
  const Number numbers[] = {{"Yes", 1},         {"FromInt", 1},     {"Whole", 42},   {"Negative", -7},
                            {"Hex", 31},        {"Octal", 15},      {"Truncated", 2}, {"Decimal", 0.1f},
                            {"Exponent", 1500}, {"HalfLiteral", 0.25f}, {"FromBool", 1}, {"Degrees", 180 / 3.14159265f},
                            {"Half", 0},        {"Bits", 19},       {"Compared", 1}, {"Chosen", 1.5f},
                            {"Intrinsics", 13.5f}, {"Element", 2}};
  // Each named value is read as a float; EXPECT_FLOAT_EQ allows a few units in the last place,
  // which values such as Decimal (0.1) and Degrees (180 / 3.14159265) need.
  for (const Number& n : numbers) {
    float f = -1;
    EXPECT_EQ(effect->GetFloat(n.name, &f), D3D_OK) << n.name;
    EXPECT_FLOAT_EQ(f, n.value) << n.name;
  }
  // 4000000000 is above INT's maximum, so it is checked as the same 32 bits reinterpreted as a
  // DWORD.
  INT unsignedValue = 0;
  ASSERT_EQ(effect->GetInt("Unsigned", &unsignedValue), D3D_OK);
  EXPECT_EQ(DWORD(unsignedValue), 4000000000u);
  D3DXVECTOR4 v;
  ASSERT_EQ(effect->GetVector("Swizzled", &v), D3D_OK);
  EXPECT_EQ(v, D3DXVECTOR4(4, 3, 2, 0));
  D3DXMATRIX m;
  ASSERT_EQ(effect->GetMatrix("Rows", &m), D3D_OK);
  EXPECT_EQ(m._12, 2.0f);  // written row by row
  EXPECT_EQ(m._21, 3.0f);
  INT pairs[4];
  ASSERT_EQ(effect->GetIntArray("Pairs", pairs, 4), D3D_OK);
  EXPECT_EQ(pairs[3], 4);
  LPCSTR text = nullptr;
  // The expected strings are C++ literals, so each doubled backslash in them stands for one
  // character.
  ASSERT_EQ(effect->GetString("WindowsPath", &text), D3D_OK);
  EXPECT_STREQ(text, "textures\\wood.png");
  ASSERT_EQ(effect->GetString("Escaped", &text), D3D_OK);
  EXPECT_STREQ(text, "quote \" backslash \\ newline \n end");
  // Static constants are not parameters.
  EXPECT_EQ(effect->GetParameterByName(nullptr, "PI"), nullptr);
}

}  // namespace
