// Helpers that write common parameter shapes of the effect model.
#include "d3dx9/effect_model.h"

#include <cstring>

namespace winsim::d3dx9::model {

Parameter FloatParameter(std::string name, UINT columns, std::vector<float> value) {
  Parameter p;
  p.name = std::move(name);
  // A single column makes a scalar and more make a vector; rows stay 1.
  p.parameterClass = columns == 1 ? D3DXPC_SCALAR : D3DXPC_VECTOR;
  p.type = D3DXPT_FLOAT;
  p.columns = columns;
  // Four bytes are copied per given float, so 3 columns given {1, 2} hold 8 bytes, and the layout
  // pads the rest with zeros.
  p.value.resize(value.size() * sizeof(float));
  // The copy is skipped for an empty value, where data() may be null.
  if (!value.empty()) std::memcpy(p.value.data(), value.data(), p.value.size());
  return p;
}

Parameter MatrixParameter(std::string name, D3DXPARAMETER_CLASS matrixClass) {
  Parameter p;
  p.name = std::move(name);
  p.parameterClass = matrixClass;
  p.type = D3DXPT_FLOAT;
  // A 4x4 float matrix with no value, which InitialValue turns into 64 zero bytes.
  p.rows = p.columns = 4;
  return p;
}

Parameter StringAnnotation(std::string name, std::string text) {
  Parameter p;
  p.name = std::move(name);
  p.parameterClass = D3DXPC_OBJECT;
  p.type = D3DXPT_STRING;
  // A single text, which fills the annotation's one text slot.
  p.strings.push_back(std::move(text));
  return p;
}

}  // namespace winsim::d3dx9::model
