// Converting the front end's plain data into the effect model, as the D3DX effect compiler lays
// out an effect: descriptions, values in GetValue order, shader version tokens per pass.
#include "d3dx9/effect_builder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "d3dx9/parameter_usage.h"
#include "d3dx9/render_states.h"
#include "d3dx9/sampler_states.h"
#include "d3dx9/shader_version.h"
#include "fx/ShaderProfile.h"
#include "fx/TypeSystem.h"

namespace winsim::d3dx9 {
namespace {

// Components one element of a type takes: what D3DX reports as a struct's Columns.
UINT ComponentsOf(const fx::Type& type) {
  // A struct counts each member's components times that member's element count, with an unarrayed
  // member counting once. For example, struct { float4 a; float b[3]; } gives 4 + 1*3 = 7.
  if (type.typeClass == fx::TypeClass::Struct) {
    UINT count = 0;
    for (const fx::Variable& member : type.members)
      count += ComponentsOf(member.type) * UINT(member.type.elements > 0 ? member.type.elements : 1);
    return count;
  }
  // Every object type, whatever its base type, counts as one component.
  if (type.typeClass == fx::TypeClass::Object) return 1;
  // Scalars, vectors and matrices give rows times columns, so float4x3 gives 12. The type's own
  // element count is not applied here; only the struct branch multiplies by members' counts.
  return UINT(type.rows * type.columns);
}

// The records a parameter of this type needs (itself, its elements and members at every level),
// counted up to just past the limit.
size_t PartsOf(const fx::Type& type) {
  // `one` is the record count of a single element: the element itself plus the whole subtree of
  // each member. The loop stops at limit+1, so deep or wide structs cannot run the sum up.
  size_t one = 1;
  for (const fx::Variable& member : type.members) {
    one += PartsOf(member.type);
    if (one > kMaxParameterParts) return kMaxParameterParts + 1;
  }
  const size_t elements = type.elements > 0 ? size_t(type.elements) : 0;
  // This tests whether elements * one would pass limit+1 without forming the product, so the
  // multiplication cannot wrap. With limit+1 = 1048577, 1000 elements of 2000 parts each gives
  // 1048577/1000 = 1048, and 2000 > 1048 reports too large.
  if (elements > 0 && one > (kMaxParameterParts + 1) / elements) return kMaxParameterParts + 1;
  // An array needs one record for itself plus one subtree per element. For example, float4 x[3]
  // gives 1 + 3*1 = 4, and an array of 2 structs with two scalar members gives one = 3 and a total
  // of 1 + 2*3 = 7.
  return elements > 0 ? 1 + elements * one : one;
}

// Reads the flattened initial value in declaration order and writes it in GetValue order.
class ValueWriter {
 public:
  // The writer keeps a reference, so the fx::Value must outlive it. Both cursors start at zero, so
  // each writer reads its value from the beginning.
  explicit ValueWriter(const fx::Value& value) : value_(value) {}

  // Array elements are written one after another; the cursors carry over between elements, so each
  // element consumes the next scalars and strings.
  void Write(const fx::Type& type, model::Parameter& out) {
    const int count = type.elements > 0 ? type.elements : 1;
    for (int element = 0; element < count; ++element) One(type, out);
  }

 private:
  void One(const fx::Type& type, model::Parameter& out) {
    // Struct elements recurse member by member, so nested initial values are consumed in
    // declaration order.
    if (type.typeClass == fx::TypeClass::Struct) {
      for (const fx::Variable& member : type.members) Write(member.type, out);
      return;
    }
    // A string takes the next initial string, or an empty one when there are too few. The cursor
    // advances either way, so later strings stay aligned. Other objects add nothing to the value
    // bytes.
    if (type.typeClass == fx::TypeClass::Object) {
      if (type.base == fx::BaseType::String) {
        out.strings.push_back(nextString_ < value_.strings.size() ? value_.strings[nextString_] : std::string());
        ++nextString_;
      }
      return;
    }
    // Components arrive row by row as written; a column-major matrix is stored column by column.
    const int rows = type.rows, columns = type.columns;
    // Words start at zero, so components without an initial scalar end up as 0.
    std::vector<DWORD> words(size_t(rows * columns), 0);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        // For a column-major float2x3 (rows 2, columns 3), the scalar at row 1, column 0 lands in
        // slot 0*2+1 = 1, so words run r0c0, r1c0, r0c1, and so on. Other classes keep the written
        // order.
        const size_t slot = type.typeClass == fx::TypeClass::MatrixColumns ? size_t(column * rows + row)
                                                                            : size_t(row * columns + column);
        // Past the end of the scalars a 0 is written, but the cursor still advances.
        words[slot] = nextScalar_ < value_.scalars.size() ? Word(value_.scalars[nextScalar_], type.base) : 0;
        ++nextScalar_;
      }
    }
    // The words are appended as raw 4-byte DWORDs after whatever earlier elements and members
    // wrote, so the value ends up four bytes per component across the whole parameter.
    const size_t at = out.value.size();
    out.value.resize(at + words.size() * 4);
    std::memcpy(out.value.data() + at, words.data(), words.size() * 4);
  }

  // The scalar is converted to the base type first. Floats keep their IEEE bits, bools are
  // normalized to TRUE or FALSE, and everything else is truncated through int64 to 32 bits, so -1
  // becomes 0xFFFFFFFF.
  static DWORD Word(const fx::Scalar& scalar, fx::BaseType base) {
    const fx::Scalar converted = fx::ConvertScalar(scalar, base);
    if (base == fx::BaseType::Float) {
      const float f = float(converted.number);
      DWORD bits;
      std::memcpy(&bits, &f, 4);
      return bits;
    }
    if (base == fx::BaseType::Bool) return converted.number != 0 ? TRUE : FALSE;
    return DWORD(uint32_t(int64_t(converted.number)));
  }

  // Both cursors count what earlier Write calls on this writer already consumed.
  const fx::Value& value_;
  size_t nextScalar_ = 0;
  size_t nextString_ = 0;
};

// The class and type are cast straight from the front end's enums, so their numbering must match
// D3DX's. Member parameters carry descriptions and annotations; struct initial values go only into
// the parameter the caller writes.
model::Parameter ParameterOf(const std::string& name, const std::string& semantic, const fx::Type& type) {
  model::Parameter p;
  p.name = name;
  p.semantic = semantic;
  p.parameterClass = D3DXPARAMETER_CLASS(type.typeClass);
  p.type = D3DXPARAMETER_TYPE(type.base);
  // An element count of 0 is passed through and means the parameter is not an array.
  p.elements = UINT(type.elements);
  if (type.typeClass == fx::TypeClass::Struct) {
    p.rows = 1;
    // A struct reports one row, with Columns equal to the flattened component count.
    p.columns = ComponentsOf(type);
    for (const fx::Variable& member : type.members) {
      model::Parameter m = ParameterOf(member.name, member.semantic, member.type);
      for (const fx::Annotation& annotation : member.annotations) {
        model::Parameter a = ParameterOf(annotation.name, std::string(), annotation.type);
        ValueWriter(annotation.value).Write(annotation.type, a);
        m.annotations.push_back(std::move(a));
      }
      p.members.push_back(std::move(m));
    }
  } else if (type.typeClass == fx::TypeClass::Object) {
    // Object parameters report zero rows and columns.
    p.rows = p.columns = 0;
  } else {
    p.rows = UINT(type.rows);
    p.columns = UINT(type.columns);
  }
  return p;
}

class Builder {
 public:
  explicit Builder(const fx::Effect& parsed) : parsed_(parsed) {}

  // Parameters are built before techniques, then function names. An oversized parameter records an
  // error and is skipped, and the loop goes on, so one run can collect several errors.
  BuiltEffect Run() {
    for (const fx::Variable& variable : parsed_.parameters) {
      if (variable.storage & fx::kStorageStatic) continue;  // not an effect parameter
      if (PartsOf(variable.type) > kMaxParameterParts) {
        Error(variable.location, kParameterTooLarge, "'" + variable.name + "' has too many elements and members");
        continue;
      }
      built_.effect.parameters.push_back(Parameter(variable));
    }
    // `used` is indexed in step with parsed_.techniques, so `i` addresses both even when a
    // technique is left out below.
    const std::vector<std::vector<std::string>> used = UsedParameters(parsed_);
    for (size_t i = 0; i < parsed_.techniques.size(); ++i) {
      const fx::Technique& technique = parsed_.techniques[i];
      // Only the keyword tells these blocks apart. They produce a warning and are dropped, not an
      // error.
      if (technique.keyword == "technique10" || technique.keyword == "technique11") {
        Warn(technique.location, kTechniqueLeftOut,
             technique.keyword + " '" + technique.name + "' is not a Direct3D 9 technique and is left out");
        continue;
      }
      built_.effect.techniques.push_back(Technique(technique, used[i]));
    }
    // Only each function's name goes into the model.
    for (const fx::Function& function : parsed_.functions) built_.effect.functions.emplace_back().name = function.name;
    // built_ is moved out, so Run gives a meaningful result once per Builder.
    return std::move(built_);
  }

 private:
  // Shared storage maps to D3DX_PARAMETER_SHARED and const storage to D3DX_PARAMETER_LITERAL.
  model::Parameter Parameter(const fx::Variable& variable) {
    model::Parameter p = ParameterOf(variable.name, variable.semantic, variable.type);
    if (variable.storage & fx::kStorageShared) p.flags |= D3DX_PARAMETER_SHARED;
    if (variable.storage & fx::kStorageConst) p.flags |= D3DX_PARAMETER_LITERAL;
    ValueWriter(variable.initial).Write(variable.type, p);
    p.annotations = Annotations(variable.annotations);
    // This range test relies on the sampler base types lying contiguously from Sampler to
    // SamplerCube.
    if (variable.type.base >= fx::BaseType::Sampler && variable.type.base <= fx::BaseType::SamplerCube) p.sampler = SamplerOf(variable);
    return p;
  }

  // Annotations have no semantic, and each one gets its own writer, starting at its value's first
  // scalar.
  static std::vector<model::Parameter> Annotations(const std::vector<fx::Annotation>& annotations) {
    std::vector<model::Parameter> result;
    for (const fx::Annotation& annotation : annotations) {
      model::Parameter a = ParameterOf(annotation.name, std::string(), annotation.type);
      ValueWriter(annotation.value).Write(annotation.type, a);
      result.push_back(std::move(a));
    }
    return result;
  }

  // State names are matched without regard to case. Shader states come first, then unindexed
  // render states; any other indexed assignment goes to stage states, and unindexed unknown names
  // are dropped without a message.
  model::Technique Technique(const fx::Technique& technique, const std::vector<std::string>& used) {
    model::Technique t;
    t.name = technique.name;
    t.annotations = Annotations(technique.annotations);
    t.usedParameters = used;
    for (const fx::Pass& pass : technique.passes) {
      model::Pass p;
      p.name = pass.name;
      p.annotations = Annotations(pass.annotations);
      for (const fx::StateAssignment& state : pass.states) {
        if (strcasecmp(state.state.c_str(), "VertexShader") == 0) {
          // Tokens and compile information are resolved separately, so an assembly shader gets
          // tokens but no code.
          Shader(state.value, kVertexShaderKind, state.location, p.vertexShader);
          p.vertexCode = CodeOf(state.value);
        } else if (strcasecmp(state.state.c_str(), "PixelShader") == 0) {
          Shader(state.value, kPixelShaderKind, state.location, p.pixelShader);
          p.pixelCode = CodeOf(state.value);
        } else if (const RenderStateInfo* info = FindRenderState(state.state); info && state.index < 0) {
          RenderStateOf(*info, state, p.renderStates);
        } else if (state.index >= 0) {
          StageStateOf(state, p);
        }
      }
      t.passes.push_back(std::move(p));
    }
    return t;
  }

  // A render state's value: a number, words of the state's table, or a parameter read when the
  // pass begins. What cannot be understood is left out with a warning.
  void RenderStateOf(const RenderStateInfo& info, const fx::StateAssignment& assignment,
                     std::vector<model::RenderState>& states) {
    // The table's floatValue decides whether numbers are stored as float bits or as integers.
    model::RenderState state;
    state.state = info.state;
    state.floatValue = info.floatValue;
    const fx::StateValue& value = assignment.value;
    bool understood = true;
    switch (value.kind) {
      case fx::StateValueKind::Constant:
        // A constant with no scalars is not understood.
        understood = !value.scalars.empty();
        if (understood) state.value = Number(value.scalars.front().number, info.floatValue);
        break;
      case fx::StateValueKind::Name:
      case fx::StateValueKind::Expression: {
        // A Name is looked up by its identifier and an Expression by its source text, both in this
        // state's table.
        const auto word = RenderStateWord(info, value.kind == fx::StateValueKind::Name ? value.name : value.text);
        understood = word.has_value();
        if (understood) state.value = *word;
        break;
      }
      case fx::StateValueKind::Variable: {
        const fx::Variable* variable = nullptr;
        // When several parameters share the name, the last one wins. Static variables are searched
        // too.
        for (const fx::Variable& candidate : parsed_.parameters)
          if (candidate.name == value.name) variable = &candidate;
        // Indexed references and non-numeric variables are not understood.
        understood = variable && value.index.empty() && fx::IsNumericType(variable->type);
        if (!understood) break;
        // A static variable is folded to its first scalar now; any other is recorded by name.
        if (variable->storage & fx::kStorageStatic) {  // a constant: its value now
          understood = !variable->initial.scalars.empty();
          if (understood) state.value = Number(variable->initial.scalars.front().number, info.floatValue);
        } else {
          state.parameter = variable->name;
        }
        break;
      }
      default:
        understood = false;
        break;
    }
    // Only this state is dropped; the rest of the pass is still built.
    if (!understood) {
      Warn(assignment.location, kStateLeftOut,
           "value of state '" + assignment.state + "' is not understood and is left out");
      return;
    }
    states.push_back(std::move(state));
  }

  // Texture[n], Sampler[n] and the sampler states of stage n that a pass sets. Values that are
  // not understood are left out, as the device would ignore them.
  void StageStateOf(const fx::StateAssignment& assignment, model::Pass& pass) const {
    // Only assignments with an index of 0 or more arrive here, so the cast keeps the stage number.
    const DWORD stage = DWORD(assignment.index);
    const fx::StateValue& value = assignment.value;
    if (strcasecmp(assignment.state.c_str(), "Texture") == 0 || strcasecmp(assignment.state.c_str(), "Sampler") == 0) {
      // Texture and Sampler accept only an unindexed variable reference; anything else is dropped
      // without a warning.
      if (value.kind != fx::StateValueKind::Variable || !value.index.empty()) return;
      auto& list = strcasecmp(assignment.state.c_str(), "Texture") == 0 ? pass.textures : pass.samplers;
      list.emplace_back(stage, value.name);
      return;
    }
    model::SamplerState state;
    // Unlike render states, unknown or not-understood sampler states are dropped silently.
    if (SamplerStateOf(assignment, state)) pass.samplerStates.emplace_back(stage, state);
  }

  // The function returns false for an unknown state or a value it does not understand; `state` may
  // then be partly filled, and callers discard it.
  bool SamplerStateOf(const fx::StateAssignment& assignment, model::SamplerState& state) const {
    const SamplerStateInfo* info = FindSamplerState(assignment.state);
    if (!info) return false;
    state.state = info->state;
    state.floatValue = info->floatValue;
    const fx::StateValue& value = assignment.value;
    switch (value.kind) {
      case fx::StateValueKind::Constant:
        if (value.scalars.empty()) return false;
        state.value = Number(value.scalars.front().number, info->floatValue);
        return true;
      case fx::StateValueKind::Name:
      case fx::StateValueKind::Expression: {
        const auto word = SamplerStateWord(*info, value.kind == fx::StateValueKind::Name ? value.name : value.text);
        if (word) state.value = *word;
        return word.has_value();
      }
      case fx::StateValueKind::Variable:
        // The first matching numeric parameter wins here. An index on the reference makes every
        // candidate skip, so the result is false.
        for (const fx::Variable& candidate : parsed_.parameters) {
          if (candidate.name != value.name || !value.index.empty() || !fx::IsNumericType(candidate.type)) continue;
          if (candidate.storage & fx::kStorageStatic) {
            if (candidate.initial.scalars.empty()) return false;
            state.value = Number(candidate.initial.scalars.front().number, info->floatValue);
          } else {
            state.parameter = candidate.name;
          }
          return true;
        }
        return false;
      default:
        return false;
    }
  }

  // What a sampler's sampler_state block sets: its texture and states.
  model::SamplerSetup SamplerOf(const fx::Variable& variable) const {
    model::SamplerSetup setup;
    // Only the first sampler_state block is read. A Texture that is not a variable reference is
    // ignored.
    if (variable.samplerStates.empty()) return setup;
    for (const fx::StateAssignment& assignment : variable.samplerStates.front()) {
      if (strcasecmp(assignment.state.c_str(), "Texture") == 0) {
        if (assignment.value.kind == fx::StateValueKind::Variable) setup.texture = assignment.value.name;
        continue;
      }
      model::SamplerState state;
      if (SamplerStateOf(assignment, state)) setup.states.push_back(state);
    }
    return setup;
  }

  // How a shader state's compile statement compiles, through shader variables; nothing for NULL
  // and assembly.
  std::optional<model::ShaderCode> CodeOf(const fx::StateValue& value) const {
    const fx::StateValue* shader = &value;
    // The loop follows shader variables for at most 8 hops, so a cycle of references stops. A
    // missing target gives nullopt without an error; Shader reports that case.
    for (int hops = 0; shader && shader->kind == fx::StateValueKind::Variable && hops < 8; ++hops) shader = HeldShader(*shader);
    if (!shader || shader->kind != fx::StateValueKind::Compile) return std::nullopt;
    return model::ShaderCode{shader->shader.profile, shader->shader.function, shader->shader.arguments};
  }

  // For example, 1.0 as a float gives 0x3F800000, while as an integer it goes through the front
  // end's float-to-int conversion and is truncated to 32 bits.
  static DWORD Number(double number, bool asFloat) {
    if (asFloat) {
      const float f = float(number);
      DWORD bits;
      std::memcpy(&bits, &f, 4);
      return bits;
    }
    const fx::Scalar whole = fx::ConvertScalar(fx::Scalar{fx::BaseType::Float, number}, fx::BaseType::Int);
    return DWORD(uint32_t(int64_t(whole.number)));
  }

  // The function token stream of a shader state's value: its version token and the end token.
  // NULL gives none; a shader variable gives the shader it holds.
  void Shader(const fx::StateValue& value, DWORD kind, const fx::Location& where, std::vector<DWORD>& tokens) {
    // Clearing first means NULL and every error path leave the pass without that shader.
    tokens.clear();
    const fx::StateValue* shader = &value;
    // Unlike CodeOf, a variable that holds no shader is an error, reported under the original
    // reference's name.
    for (int hops = 0; shader->kind == fx::StateValueKind::Variable && hops < 8; ++hops) {
      shader = HeldShader(*shader);
      if (!shader) {
        Error(where, kInvalidShaderValue, "'" + value.name + "' does not hold a shader");
        return;
      }
    }
    DWORD version = 0;
    std::string what;
    switch (shader->kind) {
      case fx::StateValueKind::Null:
        return;
      case fx::StateValueKind::Compile:
        version = ProfileVersionToken(shader->shader.profile);
        what = "profile '" + shader->shader.profile + "'";
        break;
      case fx::StateValueKind::Assembly:
        version = AssemblyVersionToken(shader->text);
        what = "assembly shader";
        break;
      default:
        Error(where, kInvalidShaderValue, "invalid shader value '" + value.text + "'");
        return;
    }
    // The version token's upper 16 bits must equal `kind`, so a pixel profile assigned to
    // VertexShader fails here.
    if ((version & 0xFFFF0000) != kind) {
      // Mismatched stages of compile statements are the front end's to report.
      const fx::ShaderProfile* profile =
          shader->kind == fx::StateValueKind::Compile ? fx::FindShaderProfile(shader->shader.profile) : nullptr;
      // The error is skipped only for a compile statement written directly (not through a
      // variable) that names a known vertex or pixel profile of the opposite stage, which the
      // front end already reports.
      const bool stageReported = shader == &value && profile && (profile->stage == fx::ShaderStage::Vertex) != (kind == kVertexShaderKind) &&
                                 (profile->stage == fx::ShaderStage::Vertex || profile->stage == fx::ShaderStage::Pixel);
      if (!stageReported) Error(where, kNotDirect3D9Shader, what + " is not a Direct3D 9 " +
                                                                (kind == kVertexShaderKind ? "vertex" : "pixel") + " shader");
      return;
    }
    // The stream holds just the version token followed by the end token.
    tokens = {version, kEndToken};
  }

  // The shader a shader variable holds (its element for `name[i]`), or null.
  const fx::StateValue* HeldShader(const fx::StateValue& reference) const {
    // The first parameter with the name decides, even when it holds no shaders.
    for (const fx::Variable& variable : parsed_.parameters) {
      if (variable.name != reference.name) continue;
      if (variable.shaders.empty()) return nullptr;
      size_t element = 0;
      if (!reference.index.empty()) {
        char* end = nullptr;
        // Base 0 accepts decimal, hex and octal. A non-numeric or out-of-range index falls back to
        // element 0, so s[2] with two shaders gives the first.
        const unsigned long index = std::strtoul(reference.index.c_str(), &end, 0);
        // An index the compiler would pick at run time: the first shader stands for all.
        if (end && *end == '\0' && index < variable.shaders.size()) element = index;
      }
      return &variable.shaders[element];
    }
    return nullptr;
  }

  // Errors and warnings only accumulate; nothing here stops Run.
  void Error(const fx::Location& where, int code, std::string message) {
    built_.errors.push_back({where, fx::ErrorCode(code), std::move(message)});
  }
  void Warn(const fx::Location& where, int code, std::string message) {
    built_.warnings.push_back({where, fx::ErrorCode(code), std::move(message)});
  }

  // The parsed effect is referenced, not copied, and must outlive the Builder.
  const fx::Effect& parsed_;
  BuiltEffect built_;
};

}  // namespace

// Each call builds with a fresh Builder, so no state carries over between calls.
BuiltEffect BuildEffectModel(const fx::Effect& parsed) { return Builder(parsed).Run(); }

// No trailing newline is added; callers append one per warning.
std::string FormatWarning(const fx::Diagnostic& warning) {
  return warning.location.file + "(" + std::to_string(warning.location.line) + "," +
         std::to_string(warning.location.column) + "): warning X" + std::to_string(int(warning.code)) + ": " +
         warning.message;
}

}  // namespace winsim::d3dx9
