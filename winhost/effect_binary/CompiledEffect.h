// A compiled effect (the fx_2_0 binary that D3DXCreateEffect loads) as plain data: parameters
// with their types, initial values and annotations, sampler states, techniques and passes with
// their states, shaders as compiled byte code. WriteCompiledEffect lays it out; nothing here
// compiles or reads HLSL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace effect_binary {

// D3DXPARAMETER_CLASS and D3DXPARAMETER_TYPE values.
enum Class : uint32_t { kScalar = 0, kVector = 1, kMatrixRows = 2, kMatrixColumns = 3, kObject = 4, kStruct = 5 };
enum Type : uint32_t {
  kVoid = 0, kBool = 1, kInt = 2, kFloat = 3, kString = 4, kTexture = 5, kTexture1D = 6,
  kTexture2D = 7, kTexture3D = 8, kTextureCube = 9, kSampler = 10, kSampler1D = 11,
  kSampler2D = 12, kSampler3D = 13, kSamplerCube = 14, kPixelShader = 15, kVertexShader = 16,
};

struct TypeDesc {
  Type type = kFloat;
  Class typeClass = kScalar;
  std::string name;      // empty for the anonymous types of state values
  std::string semantic;
  uint32_t elements = 0; // 0: not an array
  uint32_t rows = 1, columns = 1;
  std::vector<TypeDesc> members;  // structs
};

struct StateValue;

// One state of a pass or a sampler_state block: an operation of the effect state table.
struct State {
  uint32_t operation = 0;
  uint32_t index = 0;  // the n of State[n]
  // The value: a number (type kInt, kFloat or kBool in one dword), shader byte code
  // (kVertexShader, kPixelShader) or a reference to a texture parameter by name (kTexture...).
  Type type = kInt;
  uint32_t number = 0;
  std::vector<uint8_t> bytecode;
  std::string texture;
};

struct Variable {
  TypeDesc type;
  uint32_t flags = 0;                 // D3DX_PARAMETER_* (shared = 1)
  std::vector<uint32_t> numbers;      // numeric values, elements x rows x columns dwords
  std::vector<std::string> strings;   // string values, one per element
  std::vector<std::vector<State>> samplers;  // sampler states, one list per element
  std::vector<Variable> annotations;
};

struct Pass {
  std::string name;
  std::vector<Variable> annotations;
  std::vector<State> states;
};

struct Technique {
  std::string name;
  std::vector<Variable> annotations;
  std::vector<Pass> passes;
};

struct CompiledEffect {
  std::vector<Variable> parameters;
  std::vector<Technique> techniques;
};

// The fx_2_0 binary of `effect`.
std::vector<uint8_t> WriteCompiledEffect(const CompiledEffect& effect);

}  // namespace effect_binary
