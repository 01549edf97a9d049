// From the front end's effect to a compiled effect.
#include "EffectLinker.h"

#include <cstring>

#include "StateTable.h"
#include "d3dx9/render_states.h"

namespace effect_compiler {

namespace {

namespace fx = winsim::fx;
namespace eb = effect_binary;

// Narrows to float and copies the bits, e.g. 1.0 gives 0x3F800000; memcpy avoids reading a float
// through an integer pointer.
uint32_t FloatBits(double value) {
  float f = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Converts one scalar into a value dword by its component's base type: Bool is 1 for any nonzero
// number, and other non-float types truncate toward zero through int64 so negatives wrap, e.g.
// -1.5 gives 0xFFFFFFFF.
uint32_t Dword(const fx::Scalar& scalar, fx::BaseType as) {
  switch (as) {
    case fx::BaseType::Float: return FloatBits(scalar.number);
    case fx::BaseType::Bool: return scalar.number != 0 ? 1 : 0;
    default: return static_cast<uint32_t>(static_cast<int64_t>(scalar.number));
  }
}

// The enum casts assume fx's base types and classes use the numbering of eb::Type and eb::Class;
// struct members are described recursively with their own names and semantics.
eb::TypeDesc Describe(const fx::Type& type, const std::string& name, const std::string& semantic) {
  eb::TypeDesc desc;
  desc.type = static_cast<eb::Type>(type.base);
  desc.typeClass = static_cast<eb::Class>(type.typeClass);
  // A compiled effect's matrices are rows whichever way the shaders pack them: D3DX takes the
  // packing from each shader's constant table and transposes there (Wine's effect sets and gets
  // no other class).
  if (desc.typeClass == eb::kMatrixColumns) desc.typeClass = eb::kMatrixRows;
  desc.name = name;
  desc.semantic = semantic;
  desc.elements = static_cast<uint32_t>(type.elements);
  desc.rows = static_cast<uint32_t>(type.rows);
  desc.columns = static_cast<uint32_t>(type.columns);
  // Objects and structs carry zero rows and columns; only scalars, vectors and matrices keep their
  // shape.
  if (type.typeClass == fx::TypeClass::Object || type.typeClass == fx::TypeClass::Struct) desc.rows = desc.columns = 0;
  for (const fx::Variable& member : type.members) desc.members.push_back(Describe(member.type, member.name, member.semantic));
  return desc;
}

// The base type of each numeric component, in the order values are flattened.
void ComponentTypes(const fx::Type& type, std::vector<fx::BaseType>& out) {
  // A non-array counts once; e.g. a struct[2] of float and int2 gives Float, Int, Int, Float, Int,
  // Int, and objects add nothing.
  const int elements = type.elements > 0 ? type.elements : 1;
  for (int e = 0; e < elements; ++e) {
    if (type.typeClass == fx::TypeClass::Struct) {
      for (const fx::Variable& member : type.members) ComponentTypes(member.type, out);
    } else if (type.typeClass != fx::TypeClass::Object) {
      out.insert(out.end(), static_cast<size_t>(type.rows * type.columns), type.base);
    }
  }
}

// Pairs each flattened scalar with its component type and stops at the shorter list, so extra
// scalars are dropped; strings are copied unchanged.
void SetValues(const fx::Type& type, const fx::Value& value, eb::Variable& variable) {
  std::vector<fx::BaseType> types;
  ComponentTypes(type, types);
  for (size_t i = 0; i < value.scalars.size() && i < types.size(); ++i) {
    variable.numbers.push_back(Dword(value.scalars[i], types[i]));
  }
  variable.strings = value.strings;
}

// The words of sampler state values.
bool SamplerWord(const std::string& word, uint32_t& value) {
  // Filter and address words share one table although their values belong to different states,
  // e.g. POINT and WRAP are both 1; matching ignores case and takes the first entry.
  struct Named {
    const char* name;
    uint32_t value;
  } static const kWords[] = {
      {"NONE", 0},   {"POINT", 1},  {"LINEAR", 2},  {"ANISOTROPIC", 3}, {"PYRAMIDALQUAD", 6},
      {"GAUSSIANQUAD", 7}, {"WRAP", 1}, {"MIRROR", 2}, {"CLAMP", 3}, {"BORDER", 4}, {"MIRRORONCE", 5},
      {"TRUE", 1},   {"FALSE", 0},
  };
  for (const Named& entry : kWords) {
    if (strcasecmp(entry.name, word.c_str()) == 0) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

// Texture takes a parameter's name, MipMapLodBias a float, and every other sampler state an int
// from a constant or one of SamplerWord's words; sampler states always get index 0.
bool SamplerState(const fx::StateAssignment& assignment, eb::State& state, std::string& error) {
  auto operation = eb::FindSamplerStateOperation(assignment.state);
  if (!operation) {
    error = "unknown sampler state " + assignment.state;
    return false;
  }
  state.operation = *operation;
  state.index = 0;
  const fx::StateValue& value = assignment.value;
  if (*operation == eb::kSamplerTextureOperation) {
    if (value.kind != fx::StateValueKind::Variable) {
      error = "the sampler state Texture names no texture";
      return false;
    }
    state.type = eb::kTexture;
    state.texture = value.name;
    return true;
  }
  state.type = assignment.state == "MipMapLodBias" ? eb::kFloat : eb::kInt;
  if (value.kind == fx::StateValueKind::Constant && value.scalars.size() == 1) {
    state.number = Dword(value.scalars[0], state.type == eb::kFloat ? fx::BaseType::Float : fx::BaseType::Int);
    return true;
  }
  if (value.kind == fx::StateValueKind::Name && SamplerWord(value.name, state.number)) return true;
  error = "the sampler state " + assignment.state + " = " + value.text + " is not a constant";
  return false;
}

bool PassState(const fx::StateAssignment& assignment, const ShaderLookup& shaders, eb::State& state,
               std::string& error) {
  auto operation = eb::FindPassStateOperation(assignment.state);
  if (!operation) {
    error = "the pass state " + assignment.state + " is not supported";
    return false;
  }
  state.operation = *operation;
  // The n of State[n]; zero or a negative index from the front end both give 0.
  state.index = assignment.index > 0 ? static_cast<uint32_t>(assignment.index) : 0;
  const fx::StateValue& value = assignment.value;
  if (*operation == eb::kVertexShaderOperation || *operation == eb::kPixelShaderOperation) {
    state.type = *operation == eb::kVertexShaderOperation ? eb::kVertexShader : eb::kPixelShader;
    // The value must be a compile statement and the lookup must supply its byte code; either
    // failing gives the same error.
    if (value.kind != fx::StateValueKind::Compile || !shaders(value.shader, state.bytecode)) {
      error = "the " + assignment.state + " of a pass is not a compiled shader";
      return false;
    }
    return true;
  }
  // A name can have an operation yet no render state info, which is reported as unsupported like
  // an unknown name; the info decides float or int and which words are allowed.
  const winsim::d3dx9::RenderStateInfo* info = winsim::d3dx9::FindRenderState(assignment.state);
  if (!info) {
    error = "the pass state " + assignment.state + " is not supported";
    return false;
  }
  state.type = info->floatValue ? eb::kFloat : eb::kInt;
  if (value.kind == fx::StateValueKind::Constant && value.scalars.size() == 1) {
    state.number = Dword(value.scalars[0], info->floatValue ? fx::BaseType::Float : fx::BaseType::Int);
    return true;
  }
  if (value.kind == fx::StateValueKind::Name) {
    if (auto word = winsim::d3dx9::RenderStateWord(*info, value.name)) {
      state.number = *word;
      return true;
    }
  }
  error = "the pass state " + assignment.state + " = " + value.text + " is not a constant";
  return false;
}

// Annotations have no semantic and no sampler states; their values go through SetValues like
// parameters'.
std::vector<eb::Variable> Annotations(const std::vector<fx::Annotation>& annotations) {
  std::vector<eb::Variable> out;
  for (const fx::Annotation& annotation : annotations) {
    eb::Variable variable;
    variable.type = Describe(annotation.type, annotation.name, "");
    SetValues(annotation.type, annotation.value, variable);
    out.push_back(std::move(variable));
  }
  return out;
}

}  // namespace

// E.g. profile ps_2_0, function Main, arguments a and b give ps_2_0 Main(a;b;), so the same
// function compiled with other arguments gets another key.
std::string ShaderKey(const fx::CompiledShader& shader) {
  std::string key = shader.profile + " " + shader.function + "(";
  for (const fx::CompileArgument& argument : shader.arguments) key += argument.text + ";";
  return key + ")";
}

// Resets compiled, then converts parameters and techniques in declaration order; the first error
// returns false with error prefixed by the parameter name or technique.pass, leaving compiled
// partly filled.
bool LinkEffect(const fx::Effect& effect, const ShaderLookup& shaders, eb::CompiledEffect& compiled,
                std::string& error) {
  compiled = eb::CompiledEffect{};
  for (const fx::Variable& parameter : effect.parameters) {
    // Static parameters are not put into the compiled effect.
    if (parameter.storage & fx::kStorageStatic) continue;
    if (parameter.type.base == fx::BaseType::VertexShader || parameter.type.base == fx::BaseType::PixelShader) {
      error = "the shader variable " + parameter.name + " is not supported";
      return false;
    }
    eb::Variable variable;
    variable.type = Describe(parameter.type, parameter.name, parameter.semantic);
    // Only the shared storage bit is carried, as flag 1.
    variable.flags = (parameter.storage & fx::kStorageShared) ? 1 : 0;
    SetValues(parameter.type, parameter.initial, variable);
    for (const auto& block : parameter.samplerStates) {
      // One state list per sampler_state block, matching Variable::samplers' one list per element.
      std::vector<eb::State>& states = variable.samplers.emplace_back();
      for (const fx::StateAssignment& assignment : block) {
        eb::State state;
        if (!SamplerState(assignment, state, error)) {
          error = parameter.name + ": " + error;
          return false;
        }
        states.push_back(std::move(state));
      }
    }
    variable.annotations = Annotations(parameter.annotations);
    compiled.parameters.push_back(std::move(variable));
  }
  for (const fx::Technique& technique : effect.techniques) {
    eb::Technique& out = compiled.techniques.emplace_back();
    out.name = technique.name;
    out.annotations = Annotations(technique.annotations);
    for (const fx::Pass& pass : technique.passes) {
      eb::Pass& outPass = out.passes.emplace_back();
      outPass.name = pass.name;
      outPass.annotations = Annotations(pass.annotations);
      for (const fx::StateAssignment& assignment : pass.states) {
        eb::State state;
        if (!PassState(assignment, shaders, state, error)) {
          error = technique.name + "." + pass.name + ": " + error;
          return false;
        }
        outPass.states.push_back(std::move(state));
      }
    }
  }
  return true;
}

}  // namespace effect_compiler
