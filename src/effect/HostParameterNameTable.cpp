// The host's default-shader parameter names and their exact shapes.
#include "effect/HostParameterNameTable.h"

#include <iterator>

#include "effect/AsciiCase.h"
#include "effect/SemanticId.h"

namespace {

// `count` is Rows×Columns: 16 for a 4×4 matrix, 4 for a four-float vector and 1 for a bool scalar.
// No two names are equal ignoring case, so which row is first does not matter.
constexpr HostParameterNameRow kRows[] = {
    {SemanticId::MatWorld, "matWorld", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 16},
    {SemanticId::WorldViewProjection, "matWorldViewProj", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 16},
    {SemanticId::MatLightViewProj, "matLightViewProj", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 16},
    {SemanticId::MatRotate, "matRotate", D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 16},
    {SemanticId::EgColor, "EgColor", D3DXPC_VECTOR, D3DXPT_FLOAT, 4},
    {SemanticId::ToonColor, "ToonColor", D3DXPC_VECTOR, D3DXPT_FLOAT, 4},
    {SemanticId::LightDir, "LightDir", D3DXPC_VECTOR, D3DXPT_FLOAT, 4},
    {SemanticId::SpcColor, "SpcColor", D3DXPC_VECTOR, D3DXPT_FLOAT, 4},
    {SemanticId::Place, "Place", D3DXPC_VECTOR, D3DXPT_FLOAT, 4},
    {SemanticId::DifColor, "DifColor", D3DXPC_VECTOR, D3DXPT_FLOAT, 4},
    {SemanticId::Parthf, "parthf", D3DXPC_SCALAR, D3DXPT_BOOL, 1},
    {SemanticId::Spadd, "spadd", D3DXPC_SCALAR, D3DXPT_BOOL, 1},
    {SemanticId::Transp, "transp", D3DXPC_SCALAR, D3DXPT_BOOL, 1},
    {SemanticId::UseTexture, "use_texture", D3DXPC_SCALAR, D3DXPT_BOOL, 1},
    {SemanticId::UseSpheremap, "use_spheremap", D3DXPC_SCALAR, D3DXPT_BOOL, 1},
    {SemanticId::UseToon, "use_toon", D3DXPC_SCALAR, D3DXPT_BOOL, 1},
};

}  // namespace

// `count` must not be null; it receives the number of rows in kRows.
const HostParameterNameRow* HostParameterNameRows(int* count) {
  *count = static_cast<int>(std::size(kRows));
  return kRows;
}

// A linear scan that ignores ASCII case. A parameter without a name (null) matches no row.
const HostParameterNameRow* FindHostParameterNameRow(const char* name) {
  if (name == nullptr) return nullptr;
  for (const HostParameterNameRow& row : kRows) {
    if (EqualsIgnoreCase(row.name, name)) return &row;
  }
  return nullptr;
}

bool CheckHostParameterNameRow(const HostParameterNameRow& row, const D3DXPARAMETER_DESC& desc) {
  // A column_major matrix is treated as row-major, so either layout passes a matrix row.
  const D3DXPARAMETER_CLASS cls = desc.Class == D3DXPC_MATRIX_COLUMNS ? D3DXPC_MATRIX_ROWS : desc.Class;
  // Matrices must have 4 rows and vectors a single row, besides the count. For example, float4x4
  // passes matWorld (4×4 = 16), a 2×8 matrix fails, and a float3 LightDir fails because 3 is not
  // 4.
  const bool shapeOk = (cls != D3DXPC_MATRIX_ROWS || desc.Rows == 4) && (cls != D3DXPC_VECTOR || desc.Rows == 1);
  return cls == row.parameterClass && desc.Type == row.type && desc.Rows * desc.Columns == row.count && shapeOk;
}

// Only the three use_* flags count as material flags.
bool IsMaterialFlagRow(const HostParameterNameRow& row) {
  return row.id == SemanticId::UseTexture || row.id == SemanticId::UseSpheremap || row.id == SemanticId::UseToon;
}
