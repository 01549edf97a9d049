// Writing an effect's declarations back as a plain shader's source.
#include "ShaderSource.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace effect_compiler {

namespace {

using winsim::fx::BaseType;
using winsim::fx::Effect;
using winsim::fx::Function;
using winsim::fx::Type;
using winsim::fx::TypeClass;
using winsim::fx::Variable;

// Any object that is not a sampler is skipped by the variable loop below.
bool IsObject(const Type& type) { return type.typeClass == TypeClass::Object; }

bool IsSampler(const Type& type) {
  // A sampler is any object whose base type lies from Sampler to SamplerCube in BaseType's order,
  // so the sampler kinds must stay together in that enum.
  return IsObject(type) && type.base >= BaseType::Sampler && type.base <= BaseType::SamplerCube;
}

std::string TypeText(const Type& type) {
  // The matrix layout is not part of the type's name, so it is written as a prefix: a MatrixRows
  // float4x4 becomes "row_major float4x4".
  if (type.typeClass == TypeClass::MatrixRows) return "row_major " + type.name;
  if (type.typeClass == TypeClass::MatrixColumns) return "column_major " + type.name;
  return type.name;
}

std::string Declarator(const Variable& variable) {
  std::string text = TypeText(variable.type) + " " + variable.name;
  // A positive element count marks an array; for example, float4 lights with 3 elements gives
  // "float4 lights[3]". Zero means a single value.
  if (variable.type.elements > 0) text += "[" + std::to_string(variable.type.elements) + "]";
  return text;
}

// Structs used by the effect, each after the structs its members use.
void CollectStructs(const Type& type, std::vector<const Type*>& order, std::set<std::string>& seen) {
  // Only struct types are collected. Members are visited before the struct itself is added, so
  // each struct comes out after every struct it uses.
  if (type.typeClass != TypeClass::Struct) return;
  for (const Variable& member : type.members) CollectStructs(member.type, order, seen);
  // Unnamed structs are not declared. The name set writes a struct used by many variables only
  // once.
  if (!type.name.empty() && seen.insert(type.name).second) order.push_back(&type);
}

std::string Number(const winsim::fx::Scalar& scalar) {
  char text[40];
  if (scalar.type == BaseType::Float) {
    // Nine significant digits are enough to write any single-precision float so that it reads back
    // to the same value. Other types are cast to an integer, so 3.0 becomes "3".
    std::snprintf(text, sizeof text, "%.9g", scalar.number);
  } else {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(scalar.number));
  }
  return text;
}

}  // namespace

bool WriteShaderSource(const Effect& effect, const winsim::fx::CompiledShader& shader,
                       std::string& source, std::string& error) {
  std::ostringstream out;
  std::vector<const Type*> structs;
  std::set<std::string> seen;
  // Structs are gathered from parameters, return types and function parameters, and written before
  // any declaration that could name them.
  for (const Variable& variable : effect.parameters) CollectStructs(variable.type, structs, seen);
  for (const Function& function : effect.functions) {
    CollectStructs(function.returnType, structs, seen);
    for (const auto& parameter : function.parameters) CollectStructs(parameter.type, structs, seen);
  }
  for (const Type* type : structs) {
    out << "struct " << type->name << " {\n";
    for (const Variable& member : type->members) {
      out << "  " << Declarator(member);
      // The member's semantic is kept, so input and output structs keep their bindings.
      if (!member.semantic.empty()) out << " : " << member.semantic;
      out << ";\n";
    }
    out << "};\n";
  }

  for (const Variable& variable : effect.parameters) {
    const bool isStatic = variable.storage & winsim::fx::kStorageStatic;
    if (IsObject(variable.type) && !IsSampler(variable.type)) continue;  // textures, strings, shaders
    // A non-static variable becomes a uniform with only its type, name and register. Its initial
    // value stays in the effect rather than the shader.
    if (!isStatic) {
      out << Declarator(variable);
      if (!variable.registerBinding.empty()) out << " : register(" << variable.registerBinding << ")";
      out << ";\n";
      continue;
    }
    // An initializer that left no constant scalars is taken as one computed from parameters. Such
    // an initializer cannot be written here, so the whole shader fails.
    if (variable.hasInitializer && variable.initial.scalars.empty()) {
      error = "the static variable " + variable.name + " is initialised from parameters";
      return false;
    }
    out << "static ";
    if (variable.storage & winsim::fx::kStorageConst) out << "const ";
    out << Declarator(variable);
    // The scalars are written as a flat brace list; for example, a static const float2 k holding 1
    // and 0.5 gives "static const float2 k = {1, 0.5};".
    if (!variable.initial.scalars.empty()) {
      out << " = {";
      for (size_t i = 0; i < variable.initial.scalars.size(); ++i) {
        out << (i ? ", " : "") << Number(variable.initial.scalars[i]);
      }
      out << "}";
    }
    out << ";\n";
  }

  // Only the entry point: Wine's compiler checks every function it is given and calls none.
  const Function* entry = nullptr;
  for (const Function& function : effect.functions) {
    // There is no break, so when several functions share the name, the last one is used.
    if (function.name == shader.function) entry = &function;
  }
  if (!entry) {
    error = "no function " + shader.function;
    return false;
  }

  // The entry point is a copy of the shader's function without its uniform parameters, which
  // become locals holding the compile statement's arguments: Wine's compiler calls no
  // user-defined function, so the entry cannot simply call the original.
  std::ostringstream parameters, locals;
  // Only uniform parameters use up compile arguments, in order. For VS(float4 p : POSITION,
  // uniform int n) compiled as VS(2), n is bound to "2".
  size_t argument = 0;
  bool first = true;
  for (const auto& parameter : entry->parameters) {
    if (parameter.isUniform) {
      std::string value;
      if (argument < shader.arguments.size()) {
        value = shader.arguments[argument++].text;
      } else if (!parameter.defaultValue.empty()) {
        value = parameter.defaultValue;
      } else {
        error = shader.function + ": no argument for the uniform parameter " + parameter.name;
        return false;
      }
      locals << "  " << TypeText(parameter.type) << " " << parameter.name;
      if (parameter.type.elements > 0) locals << "[" << parameter.type.elements << "]";
      // The parentheses keep an argument such as "a + b" as one initializer expression.
      locals << " = (" << value << ");\n";
      continue;
    }
    // A comma is written before every kept parameter but the first, because skipped uniform
    // parameters may come anywhere.
    parameters << (first ? "" : ", ");
    first = false;
    if (parameter.direction == winsim::fx::ParameterDirection::Out) parameters << "out ";
    if (parameter.direction == winsim::fx::ParameterDirection::InOut) parameters << "inout ";
    parameters << TypeText(parameter.type) << " " << parameter.name;
    if (parameter.type.elements > 0) parameters << "[" << parameter.type.elements << "]";
    if (!parameter.semantic.empty()) parameters << " : " << parameter.semantic;
  }
  // The entry is renamed to kEntryPoint, so the job line always names the same entry point
  // whatever the shader's function is called.
  out << TypeText(entry->returnType) << " " << kEntryPoint << "(" << parameters.str() << ")";
  if (!entry->semantic.empty()) out << " : " << entry->semantic;
  // The locals come before the body, so the body sees the uniform parameters under their own
  // names.
  out << "\n{\n" << locals.str() << "{\n" << entry->body << "\n}\n}\n";
  source = out.str();
  return true;
}

}  // namespace effect_compiler
