// The parameter names of the host's own default shader: an effect that declares a parameter
// under one of these names (and no known semantic) receives the value the host would give it.
#pragma once

#include "platform/api.h"

struct HostParameterNameRow {
  int id;
  const char* name;
  D3DXPARAMETER_CLASS parameterClass;
  D3DXPARAMETER_TYPE type;
  UINT count;  // Rows x Columns
};

// The first row whose name equals `name` ignoring ASCII case, or null.
const HostParameterNameRow* FindHostParameterNameRow(const char* name);

// The exact shape check of a name match (column-major matrices count as row-major).
bool CheckHostParameterNameRow(const HostParameterNameRow& row, const D3DXPARAMETER_DESC& desc);

// Rows whose mismatch fails the load instead of leaving the parameter to the type rule.
bool IsMaterialFlagRow(const HostParameterNameRow& row);

const HostParameterNameRow* HostParameterNameRows(int* count);
