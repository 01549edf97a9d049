// The semantic table and its shape checks.
#include "effect/SemanticTable.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "effect/AsciiCase.h"

namespace {

// Sets bit n of an accepted-count mask, so a row's counts field lists the Rows x Columns products
// it accepts; for example, Count(16) is bit 16 for a 4x4 matrix.
constexpr uint32_t Count(int n) { return 1u << n; }

constexpr D3DXPARAMETER_CLASS kMatrix = D3DXPC_MATRIX_ROWS;
constexpr D3DXPARAMETER_CLASS kVector = D3DXPC_VECTOR;
constexpr D3DXPARAMETER_CLASS kScalar = D3DXPC_SCALAR;
constexpr D3DXPARAMETER_CLASS kObject = D3DXPC_OBJECT;

// Count(4) | Count(3) is 0x18, so a parameter with 4 or 3 components passes the count check.
constexpr uint32_t kColour = Count(4) | Count(3);  // float4 semantics also take a float3

// The rows are in lookup order, not id order: 31 and 32 come before 28, and 46 to 49 before 44.
// Ids 43 and 50 to 63 have no row. FindSemanticRow relies on each name appearing once here,
// ignoring case.
constexpr SemanticRow kRows[] = {
    {0, "World", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {1, "WorldInverse", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {2, "WorldTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {3, "WorldInverseTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {4, "View", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {5, "ViewInverse", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {6, "ViewTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {7, "ViewInverseTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {8, "Projection", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {9, "ProjectionInverse", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {10, "ProjectionTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {11, "ProjectionInverseTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {12, "WorldView", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {13, "WorldViewInverse", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {14, "WorldViewTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {15, "WorldViewInverseTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {16, "ViewProjection", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {17, "ViewProjectionInverse", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {18, "ViewProjectionTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {19, "ViewProjectionInverseTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {20, "WorldViewProjection", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {21, "WorldViewProjectionInverse", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {22, "WorldViewProjectionTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {23, "WorldViewProjectionInverseTranspose", kMatrix, D3DXPT_FLOAT, Count(16), 0},
    {24, "Diffuse", kVector, D3DXPT_FLOAT, kColour, NotForObjects},
    {25, "Ambient", kVector, D3DXPT_FLOAT, kColour, NotForObjects},
    {26, "Emissive", kVector, D3DXPT_FLOAT, kColour, NotForObjects},
    {27, "Specular", kVector, D3DXPT_FLOAT, kColour, NotForObjects},
    {31, "Position", kVector, D3DXPT_FLOAT, kColour, NotForObjects},
    {32, "Direction", kVector, D3DXPT_FLOAT, kColour, NotForObjects},
    {28, "ToonColor", kVector, D3DXPT_FLOAT, kColour, 0},
    {29, "EdgeColor", kVector, D3DXPT_FLOAT, kColour, 0},
    {30, "SpecularPower", kVector, D3DXPT_FLOAT, Count(1) | Count(3) | Count(4), NotForObjects | AlsoScalar},
    {33, "ViewportPixelSize", kVector, D3DXPT_FLOAT, Count(2), 0},
    {34, "Time", kScalar, D3DXPT_FLOAT, Count(1), 0},
    {35, "ElapsedTime", kScalar, D3DXPT_FLOAT, Count(1), 0},
    {36, "Time2", kScalar, D3DXPT_FLOAT, Count(1), 0},
    {37, "ElapsedTime2", kScalar, D3DXPT_FLOAT, Count(1), 0},
    {38, "RenderColorTarget", kObject, D3DXPT_TEXTURE, Count(0), 0},
    {39, "RenderDepthStencilTarget", kObject, D3DXPT_TEXTURE, Count(0), 0},
    {40, "ControlObject", kVector, D3DXPT_FLOAT, Count(1) | Count(3) | Count(4) | Count(16),
     AlsoScalar | AlsoMatrix | AlsoBoolColumn},
    {41, "MaterialTexture", kObject, D3DXPT_TEXTURE, Count(0), 0},
    {42, "MaterialSphereMap", kObject, D3DXPT_TEXTURE, Count(0), 0},
    {46, "MousePosition", kVector, D3DXPT_FLOAT, Count(2), 0},
    {47, "LeftMouseDown", kVector, D3DXPT_FLOAT, Count(4), AnyCount},
    {48, "MiddleMouseDown", kVector, D3DXPT_FLOAT, Count(4), AnyCount},
    {49, "RightMouseDown", kVector, D3DXPT_FLOAT, Count(4), AnyCount},
    {44, "AnimatedTexture", kObject, D3DXPT_TEXTURE, Count(0), 0},
    {45, "OffScreenRenderTarget", kObject, D3DXPT_TEXTURE, Count(0), 0},
};

// FNV-1a over the ASCII-lower-cased name, so that the lookup ignores case as the comparison does.
uint32_t HashIgnoringCase(const char* text) {
  // Each byte is lowered before it is mixed in, so "WORLD" and "world" reach the same slot; the
  // probe needs this because it compares names with EqualsIgnoreCase. uint32_t arithmetic wraps
  // modulo 2^32.
  uint32_t hash = 2166136261u;
  for (; *text != '\0'; ++text) hash = (hash ^ static_cast<unsigned char>(ToLowerAscii(*text))) * 16777619u;
  return hash;
}

// Open addressing over the rows, four times as many slots as rows; -1 marks an empty slot.
constexpr size_t kSlotCount = 256;
// With 49 rows, at least 196 of the 256 slots are needed, so the table never fills and every probe
// reaches an empty slot. A power of two lets & (kSlotCount - 1) stand for modulo and wrap slot 255
// to 0.
static_assert(kSlotCount >= 4 * std::size(kRows) && (kSlotCount & (kSlotCount - 1)) == 0);

const std::array<int, kSlotCount>& Slots() {
  // This is a function-local static, so the slots are built once, on the first lookup; C++ makes
  // that first initialization thread-safe.
  static const std::array<int, kSlotCount> slots = [] {
    std::array<int, kSlotCount> built;
    built.fill(-1);
    for (size_t row = 0; row < std::size(kRows); ++row) {
      size_t slot = HashIgnoringCase(kRows[row].name) & (kSlotCount - 1);
      while (built[slot] >= 0) slot = (slot + 1) & (kSlotCount - 1);
      // The slot stores the row's index into kRows; -1 stays the empty marker.
      built[slot] = static_cast<int>(row);
    }
    return built;
  }();
  return slots;
}

}  // namespace

// `count` must not be null; it receives the number of rows in kRows.
const SemanticRow* SemanticRows(int* count) {
  *count = static_cast<int>(std::size(kRows));
  return kRows;
}

const SemanticRow* FindSemanticRow(const char* semantic) {
  if (semantic == nullptr) return nullptr;
  const auto& slots = Slots();
  // The walk ends at the first empty slot, which means no match. A hash collision between
  // different names is resolved by the name comparison below.
  for (size_t slot = HashIgnoringCase(semantic) & (kSlotCount - 1); slots[slot] >= 0; slot = (slot + 1) & (kSlotCount - 1)) {
    const SemanticRow& row = kRows[slots[slot]];
    if (EqualsIgnoreCase(row.name, semantic)) return &row;
  }
  return nullptr;
}

SemanticCheck CheckSemanticRow(const SemanticRow& row, const D3DXPARAMETER_DESC& desc) {
  // This check runs before any shape check. For example, a texture with semantic Diffuse gives
  // Abandon, because row 24 has NotForObjects. A texture with semantic ToonColor goes on to the
  // checks below and gives Fail.
  if (desc.Class == D3DXPC_OBJECT && (row.rules & NotForObjects)) return SemanticCheck::Abandon;

  // Column-major matrices hold the same values; the plug-in sets them through D3DX either way.
  const D3DXPARAMETER_CLASS cls = desc.Class == D3DXPC_MATRIX_COLUMNS ? D3DXPC_MATRIX_ROWS : desc.Class;
  // A float4 has Rows 1 and Columns 4, so its count is 4; a float4x4 has a count of 16.
  const uint32_t count = desc.Rows * desc.Columns;

  // The last clause lets a scalar row such as Time accept a one-component vector. ControlObject, a
  // vector row, also accepts a scalar through AlsoScalar and a matrix through AlsoMatrix.
  const bool classOk = cls == row.parameterClass ||
                       (cls == D3DXPC_SCALAR && (row.rules & AlsoScalar)) ||
                       (cls == D3DXPC_MATRIX_ROWS && (row.rules & AlsoMatrix)) ||
                       (row.parameterClass == D3DXPC_SCALAR && cls == D3DXPC_VECTOR && count == 1);
  // Only ControlObject carries AlsoBoolColumn, so a bool parameter with one column can bind there;
  // its count must still be in the row's mask.
  const bool typeOk = desc.Type == row.type ||
                      (row.type == D3DXPT_TEXTURE && desc.Type == D3DXPT_TEXTURE2D) ||
                      ((row.rules & AlsoBoolColumn) && desc.Type == D3DXPT_BOOL && desc.Columns == 1);
  // The count < 32 test keeps the shift below the width of uint32_t, which would otherwise be
  // undefined. AnyCount rows, the mouse-button rows, skip the mask.
  const bool countOk = (row.rules & AnyCount) || (count < 32 && (row.counts & (1u << count)));
  // A matrix must have 4 rows, so with a count of 16 it is 4x4. A vector must be a single row: a
  // 2x2 vector-class parameter has count 4 but still fails.
  const bool shapeOk = (cls != D3DXPC_MATRIX_ROWS || desc.Rows == 4) && (cls != D3DXPC_VECTOR || desc.Rows == 1);
  // Any array parameter fails, whatever its element shape.
  const bool notArray = desc.Elements == 0;

  // Fail means the semantic applies but the shape is wrong. Only the NotForObjects test above
  // yields Abandon.
  return classOk && typeOk && countOk && shapeOk && notArray ? SemanticCheck::Pass : SemanticCheck::Fail;
}
