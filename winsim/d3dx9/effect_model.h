// The plain model of an effect that winsim's ID3DXEffect is built from. It knows nothing of how
// the effect was read: the effect-file front end's output is converted into it, and the host's
// own effect is written directly (CreateHostEffect).
//
// - An Effect has parameters, techniques and functions, in declaration order.
// - A Parameter describes itself as D3DX does (name, semantic, class, type, rows, columns,
//   elements, flags) and carries its annotations, which are Parameters of the same shape.
//   Struct parameters (class D3DXPC_STRUCT) list their members, the layout of one element.
// - Values: bool, int and float parameters hold 4 bytes per component in `value`, in the order
//   GetValue returns them: a D3DXPC_MATRIX_ROWS matrix row by row, a D3DXPC_MATRIX_COLUMNS one
//   column by column, arrays element after element, structs member after member. A shorter
//   `value` is padded with zeros; a struct with an empty `value` takes its members' values. Strings hold one text per element in `strings`. Textures,
//   samplers and shaders start empty (null objects).
// - A Technique has annotations and passes and names the parameters its passes read; a Pass has
//   a name, annotations, the function token streams of its shaders (empty: no shader) and the
//   render states it sets.
#pragma once

#include <string>
#include <vector>

#include "winsim/d3dx9.h"

namespace winsim::d3dx9::model {

struct Parameter {
  std::string name;
  std::string semantic;
  D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1;
  UINT columns = 1;
  UINT elements = 0;  // 0: not an array
  DWORD flags = 0;    // D3DX_PARAMETER_SHARED, D3DX_PARAMETER_LITERAL
  std::vector<Parameter> members;
  std::vector<Parameter> annotations;
  std::vector<BYTE> value;
  std::vector<std::string> strings;
};

// A render state a pass sets when it begins: a fixed value, or the value of a parameter then.
struct RenderState {
  D3DRENDERSTATETYPE state = D3DRS_ZENABLE;
  DWORD value = 0;
  std::string parameter;    // a top-level numeric parameter whose value is read; empty: `value`
  bool floatValue = false;  // the state takes a float's bits
};

struct Pass {
  std::string name;
  std::vector<Parameter> annotations;
  std::vector<DWORD> vertexShader;  // starts with the version token of the compile profile
  std::vector<DWORD> pixelShader;
  std::vector<RenderState> renderStates;
};

struct Technique {
  std::string name;
  std::vector<Parameter> annotations;
  std::vector<Pass> passes;
  std::vector<std::string> usedParameters;  // top-level names; IsParameterUsed answers from it
};

struct Function {
  std::string name;
  std::vector<Parameter> annotations;
};

struct Effect {
  std::string creator = "winsim effect framework";
  std::vector<Parameter> parameters;
  std::vector<Technique> techniques;
  std::vector<Function> functions;
};

// Shapes the host effect and tests use.
Parameter FloatParameter(std::string name, UINT columns, std::vector<float> value = {});
Parameter MatrixParameter(std::string name, D3DXPARAMETER_CLASS matrixClass = D3DXPC_MATRIX_COLUMNS);
Parameter StringAnnotation(std::string name, std::string text);

}  // namespace winsim::d3dx9::model
