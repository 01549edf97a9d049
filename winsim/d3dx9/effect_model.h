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
//   a name, annotations, the function token streams of its shaders (empty: no shader), how they
//   are compiled from the file, and the render and sampler states it sets.
// - Sampler parameters carry what their sampler_state block says.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fx/Effect.h"
#include "fx/LaneProgram.h"
#include "fx/Token.h"
#include "winsim/d3dx9.h"

namespace winsim::d3dx9::model {

// A sampler state set by a sampler_state block or a pass: a value, or a numeric parameter's
// value when it is bound.
struct SamplerState {
  D3DSAMPLERSTATETYPE state = D3DSAMP_ADDRESSU;
  DWORD value = 0;
  std::string parameter;
  bool floatValue = false;
};

// What a sampler parameter's sampler_state block (of its first element) says.
struct SamplerSetup {
  std::string texture;  // the texture parameter of `Texture = <t>`, empty without one
  std::vector<SamplerState> states;
};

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
  SamplerSetup sampler;  // samplers
};

// A render state a pass sets when it begins: a fixed value, or the value of a parameter then.
struct RenderState {
  D3DRENDERSTATETYPE state = D3DRS_ZENABLE;
  DWORD value = 0;
  std::string parameter;    // a top-level numeric parameter whose value is read; empty: `value`
  bool floatValue = false;  // the state takes a float's bits
};

// How a pass's shader is compiled from the effect file: `compile profile function(arguments)`.
struct ShaderCode {
  std::string profile;
  std::string function;
  std::vector<fx::CompileArgument> arguments;
};

// A pass's shaders as lane code, compiled the first time a device that renders binds the pass;
// the effect's clones share them.
struct CompiledShaders {
  std::once_flag vertexOnce, pixelOnce;
  std::shared_ptr<const fx::lane::Program> vertex, pixel;
  std::string vertexError, pixelError;
};

struct Pass {
  std::string name;
  std::vector<Parameter> annotations;
  std::vector<DWORD> vertexShader;  // starts with the version token of the compile profile
  std::vector<DWORD> pixelShader;
  std::vector<RenderState> renderStates;
  std::optional<ShaderCode> vertexCode, pixelCode;
  std::vector<std::pair<DWORD, SamplerState>> samplerStates;  // MinFilter[n] = ...: by stage
  std::vector<std::pair<DWORD, std::string>> textures;        // Texture[n] = <t>
  std::vector<std::pair<DWORD, std::string>> samplers;        // Sampler[n] = (s)
  std::shared_ptr<CompiledShaders> compiled = std::make_shared<CompiledShaders>();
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

// The file an effect was compiled from, as the front end read it: its passes' shaders are
// compiled from it when they are first needed.
struct EffectSource {
  fx::Effect parsed;
  fx::TokenList tokens;
};

struct Effect {
  std::string creator = "winsim effect framework";
  std::string file;  // the file it was read from as given ("memory" for text); empty for built ones
  std::vector<Parameter> parameters;
  std::vector<Technique> techniques;
  std::vector<Function> functions;
  std::shared_ptr<const EffectSource> source;  // null for effects not read from a file
};

// Shapes the host effect and tests use.
Parameter FloatParameter(std::string name, UINT columns, std::vector<float> value = {});
Parameter MatrixParameter(std::string name, D3DXPARAMETER_CLASS matrixClass = D3DXPC_MATRIX_COLUMNS);
Parameter StringAnnotation(std::string name, std::string text);

}  // namespace winsim::d3dx9::model
