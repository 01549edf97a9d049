// The semantic table and the host parameter name table: lookup ignoring case, and the shape
// rules each match is checked against, as tables of parameter descriptions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effect/HostParameterNameTable.h"
#include "effect/SemanticId.h"
#include "effect/SemanticTable.h"

namespace {

// Desc fills only the name, class, type, rows, columns and element count; every other field is
// value-initialised by the braces, so the checks below can depend only on these fields. An element
// count of 0 is the non-array form, and the Array constants pass 2.
D3DXPARAMETER_DESC Desc(D3DXPARAMETER_CLASS cls, D3DXPARAMETER_TYPE type, UINT rows, UINT columns, UINT elements = 0) {
  D3DXPARAMETER_DESC desc{};
  // Every description carries the same name, so in the semantic cases it is the semantic string
  // and the shape that decide the verdict.
  desc.Name = "p";
  desc.Class = cls;
  desc.Type = type;
  desc.Rows = rows;
  desc.Columns = columns;
  desc.Elements = elements;
  return desc;
}

const D3DXPARAMETER_DESC kFloat = Desc(D3DXPC_SCALAR, D3DXPT_FLOAT, 1, 1);
// kFloat and kFloat1 differ only in class, a scalar against a one-column vector, which lets the
// Time case show that a scalar row also accepts the vector form.
const D3DXPARAMETER_DESC kFloat1 = Desc(D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 1);
const D3DXPARAMETER_DESC kFloat2 = Desc(D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 2);
const D3DXPARAMETER_DESC kFloat3 = Desc(D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3);
const D3DXPARAMETER_DESC kFloat4 = Desc(D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4);
const D3DXPARAMETER_DESC kFloat4Array = Desc(D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 2);
const D3DXPARAMETER_DESC kInt = Desc(D3DXPC_SCALAR, D3DXPT_INT, 1, 1);
const D3DXPARAMETER_DESC kBool = Desc(D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1);
const D3DXPARAMETER_DESC kBool3 = Desc(D3DXPC_VECTOR, D3DXPT_BOOL, 1, 3);
const D3DXPARAMETER_DESC kRows4x4 = Desc(D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4);
const D3DXPARAMETER_DESC kColumns4x4 = Desc(D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4);
const D3DXPARAMETER_DESC kRows4x3 = Desc(D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3);
// Two rows of eight give the same 16 elements as 4x4, so this shape separates the row-count rule
// from the element-count rule.
const D3DXPARAMETER_DESC kRows2x8 = Desc(D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 2, 8);
const D3DXPARAMETER_DESC kRows4x4Array = Desc(D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 4, 2);
// A vector class with two rows: it has a valid column count but still fails, because a vector must
// have one row.
const D3DXPARAMETER_DESC kVector2x2 = Desc(D3DXPC_VECTOR, D3DXPT_FLOAT, 2, 2);
// Object parameters carry no rows or columns; only the type tells these textures apart.
const D3DXPARAMETER_DESC kTexture = Desc(D3DXPC_OBJECT, D3DXPT_TEXTURE, 0, 0);
const D3DXPARAMETER_DESC kTexture2D = Desc(D3DXPC_OBJECT, D3DXPT_TEXTURE2D, 0, 0);
const D3DXPARAMETER_DESC kTexture3D = Desc(D3DXPC_OBJECT, D3DXPT_TEXTURE3D, 0, 0);
const D3DXPARAMETER_DESC kTextureCube = Desc(D3DXPC_OBJECT, D3DXPT_TEXTURECUBE, 0, 0);

// One check: the semantic to look up, the parameter shape, and the expected verdict. The text in
// `what` only labels the trace, and a shared leading letter groups the cases that exercise the
// same rule.
struct CheckCase {
  const char* semantic;
  D3DXPARAMETER_DESC desc;
  SemanticCheck expected;
  const char* what;
};

// Abandon is a verdict separate from Fail. In these cases it comes only from texture parameters on
// the colour, direction and SpecularPower semantics, while ToonColor with a texture gives a plain
// Fail.
constexpr SemanticCheck Pass = SemanticCheck::Pass;
constexpr SemanticCheck Fail = SemanticCheck::Fail;
constexpr SemanticCheck Abandon = SemanticCheck::Abandon;

// Each case first finds the row, then checks the shape against it. Both the element count and the
// row count matter: 4x3 fails on count (12), and 2x8 fails on rows despite having 16. The accepted
// counts differ per row: Diffuse takes 3 or 4 but not 2, SpecularPower also takes a scalar, and
// MiddleMouseDown takes any vector count but not a scalar.
TEST(SemanticTable, ChecksEachRuleOfAMatch) {
  const CheckCase cases[] = {
      {"World", kRows4x4, Pass, "4x4 float matrix"},
      {"World", kColumns4x4, Pass, "b: column-major counts as row-major"},
      {"World", kRows4x3, Fail, "e: 4x3 has 12 elements"},
      {"World", kRows2x8, Fail, "f: a matrix needs four rows"},
      {"World", kFloat4, Fail, "c: a vector is not a matrix"},
      {"World", kRows4x4Array, Fail, "g: arrays are rejected"},
      {"Diffuse", kFloat4, Pass, "float4"},
      {"Diffuse", kFloat3, Pass, "e: float3 for a float4 semantic"},
      {"Diffuse", kFloat2, Fail, "e: float2"},
      {"Diffuse", kFloat4Array, Fail, "g: two float4 elements"},
      {"Diffuse", kTexture, Abandon, "a: a texture is not a colour"},
      {"Diffuse", kVector2x2, Fail, "f: a vector has one row"},
      {"Ambient", kTexture2D, Abandon, "a"},
      {"Emissive", kTexture, Abandon, "a"},
      {"Specular", kTexture, Abandon, "a"},
      {"Position", kFloat3, Pass, "e"},
      {"Direction", kTexture, Abandon, "a"},
      {"ToonColor", kFloat3, Pass, "e"},
      {"EdgeColor", kFloat3, Pass, "e"},
      {"ToonColor", kTexture, Fail, "a does not cover ToonColor"},
      {"SpecularPower", kFloat, Pass, "c: scalar accepted"},
      {"SpecularPower", kFloat3, Pass, "e"},
      {"SpecularPower", kFloat4, Pass, "e"},
      {"SpecularPower", kFloat2, Fail, "e"},
      {"SpecularPower", kTexture, Abandon, "a"},
      {"ControlObject", kBool, Pass, "d: bool with one column"},
      {"ControlObject", kFloat, Pass, "c: scalar"},
      {"ControlObject", kFloat3, Pass, "e"},
      {"ControlObject", kFloat4, Pass, "e"},
      {"ControlObject", kRows4x4, Pass, "c: matrix"},
      {"ControlObject", kColumns4x4, Pass, "b, c"},
      {"ControlObject", kFloat2, Fail, "e"},
      {"ControlObject", kBool3, Fail, "d: bool only with one column"},
      {"ControlObject", kInt, Fail, "d: int"},
      {"Time", kFloat, Pass, "scalar"},
      {"Time", kFloat1, Pass, "c: a one-element vector for a scalar row"},
      {"ElapsedTime2", kFloat2, Fail, "e"},
      {"Time2", kInt, Fail, "d"},
      {"ViewportPixelSize", kFloat2, Pass, ""},
      {"ViewportPixelSize", kFloat4, Fail, "e"},
      {"MousePosition", kFloat2, Pass, ""},
      {"MousePosition", kFloat3, Fail, "e"},
      {"LeftMouseDown", kFloat4, Pass, ""},
      {"MiddleMouseDown", kFloat2, Pass, "e: any count"},
      {"RightMouseDown", kFloat, Fail, "c: still a vector"},
      {"RenderColorTarget", kTexture, Pass, ""},
      {"RenderColorTarget", kTexture2D, Pass, "d: texture2D for a texture row"},
      {"RenderColorTarget", kTextureCube, Fail, "d"},
      {"RenderDepthStencilTarget", kTexture3D, Fail, "d"},
      {"MaterialTexture", kTexture, Pass, ""},
      {"MaterialSphereMap", kFloat4, Fail, "c"},
      {"AnimatedTexture", kTexture2D, Pass, ""},
      {"OffScreenRenderTarget", kTexture, Pass, ""},
  };
  for (const CheckCase& c : cases) {
    // The trace adds the semantic and its note to any failure inside the loop, so one table can
    // hold many cases.
    SCOPED_TRACE(std::string(c.semantic) + " " + c.what);
    const SemanticRow* row = FindSemanticRow(c.semantic);
    // ASSERT stops at the first semantic missing from the table, before the null row would be
    // dereferenced.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CheckSemanticRow(*row, c.desc), c.expected);
  }
}

// The lookup ignores case but compares the whole string. A trailing space ("World ") finds
// nothing, and an empty or null name returns null rather than failing. The literal 23 is 4*5+3,
// WorldViewProjection with InverseTranspose, in the numbering checked below.
TEST(SemanticTable, FindsSemanticsIgnoringCase) {
  struct {
    const char* semantic;
    int id;
  } const cases[] = {
      {"WORLDVIEWPROJECTION", SemanticId::WorldViewProjection},
      {"worldviewprojectioninversetranspose", 23},
      {"Position", SemanticId::Position},
      {"toONcoLOR", SemanticId::ToonColor},
      {"SPECULARPOWER", SemanticId::SpecularPower},
      {"rightmousedown", SemanticId::RightMouseDown},
      {"animatedtexture", SemanticId::AnimatedTexture},
      {"OFFSCREENRENDERTARGET", SemanticId::OffScreenRenderTarget},
  };
  for (const auto& c : cases) {
    const SemanticRow* row = FindSemanticRow(c.semantic);
    ASSERT_NE(row, nullptr) << c.semantic;
    EXPECT_EQ(row->id, c.id) << c.semantic;
  }
  EXPECT_EQ(FindSemanticRow("STANDARDSGLOBAL"), nullptr);
  EXPECT_EQ(FindSemanticRow("World "), nullptr);
  EXPECT_EQ(FindSemanticRow(""), nullptr);
  EXPECT_EQ(FindSemanticRow(nullptr), nullptr);
}

// The table must have 49 rows whose 49 ids are distinct, with smallest 0 and largest 49. So
// exactly one value in 0..49 is absent, and the last check confirms PlainTexture is not among the
// ids present.
TEST(SemanticTable, HoldsEveryIdButThePlainTextureOnce) {
  int count = 0;
  const SemanticRow* rows = SemanticRows(&count);
  ASSERT_EQ(count, 49);
  std::set<int> ids;
  // Any duplicate id would shrink the set below 49 and fail the next check.
  for (int i = 0; i < count; ++i) ids.insert(rows[i].id);
  EXPECT_EQ(ids.size(), 49u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 49);
  EXPECT_EQ(ids.count(SemanticId::PlainTexture), 0u);
}

// The 24 matrix semantics are numbered base*4 + variant, with bases and variants taken in the
// listed order. For example ViewProjection (base 4) Transpose (variant 2) is id 18. Every one of
// them accepts a column-major 4x4.
TEST(SemanticTable, NumbersMatricesByBaseAndVariant) {
  const char* bases[] = {"World", "View", "Projection", "WorldView", "ViewProjection", "WorldViewProjection"};
  const char* variants[] = {"", "Inverse", "Transpose", "InverseTranspose"};
  for (int base = 0; base < 6; ++base) {
    for (int variant = 0; variant < 4; ++variant) {
      const std::string name = std::string(bases[base]) + variants[variant];
      const SemanticRow* row = FindSemanticRow(name.c_str());
      ASSERT_NE(row, nullptr) << name;
      EXPECT_EQ(row->id, 4 * base + variant) << name;
      EXPECT_EQ(CheckSemanticRow(*row, kColumns4x4), SemanticCheck::Pass) << name;
    }
  }
}

// One host-parameter name: the id its row must carry, whether the shape passes, and whether the
// row counts as a material flag.
struct NameCase {
  const char* name;
  D3DXPARAMETER_DESC desc;
  int id;
  bool passes;
  bool materialFlag;
};

// Names match ignoring case, but counts are exact: egcolor as float3 fails where a Diffuse
// semantic would pass. matWorldViewProj maps to the semantic id WorldViewProjection, so a name row
// can share an id with a semantic row. The three use_ rows are the material flags: they need bool
// and, unlike semantic rows, accept arrays.
TEST(HostParameterNameTable, MatchesNamesExactlyInShape) {
  const NameCase cases[] = {
      {"matWorld", kRows4x4, SemanticId::MatWorld, true, false},
      {"MATWORLD", kColumns4x4, SemanticId::MatWorld, true, false},
      {"matWorld", kFloat4, SemanticId::MatWorld, false, false},
      {"matWorldViewProj", kRows4x4, SemanticId::WorldViewProjection, true, false},
      {"matLightViewProj", kRows4x4, SemanticId::MatLightViewProj, true, false},
      {"matRotate", kRows4x3, SemanticId::MatRotate, false, false},
      {"EgColor", kFloat4, SemanticId::EgColor, true, false},
      {"egcolor", kFloat3, SemanticId::EgColor, false, false},  // exact count: no float3 here
      {"ToonColor", kFloat4, SemanticId::ToonColor, true, false},
      {"LightDir", kFloat4, SemanticId::LightDir, true, false},
      {"SpcColor", kFloat4, SemanticId::SpcColor, true, false},
      {"Place", kFloat4, SemanticId::Place, true, false},
      {"DifColor", kVector2x2, SemanticId::DifColor, false, false},
      {"parthf", kBool, SemanticId::Parthf, true, false},
      {"spadd", kBool, SemanticId::Spadd, true, false},
      {"transp", kInt, SemanticId::Transp, false, false},
      {"use_texture", kBool, SemanticId::UseTexture, true, true},
      {"USE_SPHEREMAP", kFloat, SemanticId::UseSpheremap, false, true},
      {"use_toon", kFloat, SemanticId::UseToon, false, true},
      {"use_toon", Desc(D3DXPC_SCALAR, D3DXPT_BOOL, 1, 1, 3), SemanticId::UseToon, true, true},  // h: arrays allowed
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HostParameterNameRow* row = FindHostParameterNameRow(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, c.id);
    EXPECT_EQ(CheckHostParameterNameRow(*row, c.desc), c.passes);
    EXPECT_EQ(IsMaterialFlagRow(*row), c.materialFlag);
  }
  // The whole name must match: a known name with a suffix is not found.
  EXPECT_EQ(FindHostParameterNameRow("matWorld2"), nullptr);
  EXPECT_EQ(FindHostParameterNameRow(nullptr), nullptr);
  int count = 0;
  // Only the count is wanted here, so the returned rows are ignored.
  HostParameterNameRows(&count);
  EXPECT_EQ(count, 16);
}

}  // namespace
