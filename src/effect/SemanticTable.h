// The semantic table: which effect-parameter semantics the plug-in supplies, and the shape each
// one must have. One row per semantic; the exceptions to the plain shape rule are row flags.
#pragma once

#include <cstdint>

#include "platform/api.h"

struct SemanticRow {
  int id;
  const char* name;
  D3DXPARAMETER_CLASS parameterClass;
  D3DXPARAMETER_TYPE type;
  uint32_t counts;  // accepted Rows x Columns, one bit per count
  uint32_t rules;   // SemanticRule flags
};

enum SemanticRule : uint32_t {
  NotForObjects = 1,    // an OBJECT-class parameter is not this semantic: try its name instead
  AlsoScalar = 2,       // SCALAR class accepted besides the row's class
  AlsoMatrix = 4,       // MATRIX_ROWS class accepted besides the row's class
  AlsoBoolColumn = 8,   // BOOL accepted when the parameter has one column
  AnyCount = 16,        // any Rows x Columns
};

enum class SemanticCheck { Pass, Fail, Abandon };

// The first row whose name equals `semantic` ignoring ASCII case, or null.
const SemanticRow* FindSemanticRow(const char* semantic);

// Whether a parameter with this description fits the row; Abandon means the semantic does not
// apply to the parameter at all and classification goes on by name.
SemanticCheck CheckSemanticRow(const SemanticRow& row, const D3DXPARAMETER_DESC& desc);

// The rows in lookup order (for tests and tools).
const SemanticRow* SemanticRows(int* count);
