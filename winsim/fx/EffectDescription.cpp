// The text form of a parsed effect; the format is described in the header.
#include "EffectDescription.h"

#include <cstdio>

#include "TypeSystem.h"

namespace winsim::fx {
namespace {

// "?" covers integers cast to the enum outside its named values.
const char* ClassName(TypeClass typeClass) {
  switch (typeClass) {
    case TypeClass::Scalar: return "scalar";
    case TypeClass::Vector: return "vector";
    case TypeClass::MatrixRows: return "matrix-rows";
    case TypeClass::MatrixColumns: return "matrix-columns";
    case TypeClass::Object: return "object";
    case TypeClass::Struct: return "struct";
  }
  return "?";
}

const char* BaseName(BaseType base) {
  switch (base) {
    case BaseType::Void: return "void";
    case BaseType::Bool: return "bool";
    case BaseType::Int: return "int";
    case BaseType::Float: return "float";
    case BaseType::String: return "string";
    case BaseType::Texture: return "texture";
    case BaseType::Texture1D: return "texture1d";
    case BaseType::Texture2D: return "texture2d";
    case BaseType::Texture3D: return "texture3d";
    case BaseType::TextureCube: return "texturecube";
    case BaseType::Sampler: return "sampler";
    case BaseType::Sampler1D: return "sampler1d";
    case BaseType::Sampler2D: return "sampler2d";
    case BaseType::Sampler3D: return "sampler3d";
    case BaseType::SamplerCube: return "samplercube";
    case BaseType::PixelShader: return "pixelshader";
    case BaseType::VertexShader: return "vertexshader";
  }
  return "?";
}

// A quote or backslash gets a backslash before it, and a newline becomes "\n". For example, a"b
// prints as "a\"b". Other characters, including control characters, pass through unchanged.
std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '\n') {
      quoted += "\\n";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

// Line breaks written as \n, so that every item stays on one line.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  return line;
}

// Bool prints true for any nonzero number. Int uses %.0f, with no decimal point. Float uses nine
// significant digits, which is enough to round-trip a float, plus an "f" suffix: 0.5 gives "0.5f"
// and 1e20 gives "1e+20f".
std::string DescribeScalar(const Scalar& scalar) {
  if (scalar.type == BaseType::Bool) return scalar.number != 0 ? "true" : "false";
  char buffer[64];
  if (scalar.type == BaseType::Int) {
    std::snprintf(buffer, sizeof buffer, "%.0f", scalar.number);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.9gf", scalar.number);
  }
  return buffer;
}

// For example, a column-major float4x4 array of 3 gives "(matrix-columns float 4x4 [3])".
std::string Shape(const Type& type) {
  std::string shape = std::string("(") + ClassName(type.typeClass) + " " + BaseName(type.base) +
                      " " + std::to_string(type.rows) + "x" + std::to_string(type.columns);
  if (type.elements > 0) shape += " [" + std::to_string(type.elements) + "]";
  return shape + ")";
}

// Words come in this table's order, not as written: static|const gives "static const".
std::string StorageWords(unsigned storage) {
  std::string words;
  const std::pair<unsigned, const char*> flags[] = {
      {kStorageShared, "shared"},   {kStorageStatic, "static"}, {kStorageConst, "const"},
      {kStorageUniform, "uniform"}, {kStorageExtern, "extern"}, {kStorageVolatile, "volatile"},
  };
  for (const auto& [flag, word] : flags) {
    if (storage & flag) words += std::string(words.empty() ? "" : " ") + word;
  }
  return words;
}

// Collects the whole description in text_, indenting two spaces per depth level.
class Writer {
 public:
  void Line(int depth, const std::string& text) {
    text_ += std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + "\n";
  }

  void Annotations(int depth, const std::vector<Annotation>& annotations) {
    for (const Annotation& annotation : annotations) {
      Line(depth, "annotation " + TypeName(annotation.type) + " " + annotation.name + " = " +
                      DescribeValue(annotation.value));
    }
  }

  void States(int depth, const std::vector<StateAssignment>& states) {
    for (const StateAssignment& state : states) {
      std::string line = "state " + state.state;
      if (state.index >= 0) line += "[" + std::to_string(state.index) + "]";
      Line(depth, line + " = " + DescribeStateValue(state.value));
    }
  }

  // Nested lines sit one level deeper: storage, annotations, the value, struct members
  // (recursively), each element's sampler_state block, then each element's shader. No "value" line
  // appears both when there is no initializer and when a static's initializer is run-time.
  void Variable(int depth, const char* what, const fx::Variable& variable) {
    std::string line = std::string(what) + " " + TypeName(variable.type) + " " + variable.name;
    if (!variable.semantic.empty()) line += " : " + variable.semantic;
    if (!variable.registerBinding.empty()) line += " register(" + variable.registerBinding + ")";
    Line(depth, line + "  " + Shape(variable.type));
    if (variable.storage != 0) Line(depth + 1, "storage " + StorageWords(variable.storage));
    Annotations(depth + 1, variable.annotations);
    if (!variable.initial.scalars.empty() || !variable.initial.strings.empty()) {
      Line(depth + 1, "value " + DescribeValue(variable.initial));
    }
    for (const fx::Variable& member : variable.type.members) Variable(depth + 1, "member", member);
    for (std::size_t i = 0; i < variable.samplerStates.size(); ++i) {
      Line(depth + 1, "sampler_state[" + std::to_string(i) + "]");
      States(depth + 2, variable.samplerStates[i]);
    }
    for (std::size_t i = 0; i < variable.shaders.size(); ++i) {
      Line(depth + 1,
           "shader[" + std::to_string(i) + "] " + DescribeStateValue(variable.shaders[i]));
    }
  }

  void Function(const fx::Function& function) {
    std::string line = "function " + TypeName(function.returnType) + " " + function.name + "(";
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
      const FunctionParameter& parameter = function.parameters[i];
      if (i > 0) line += ", ";
      if (parameter.direction == ParameterDirection::Out) line += "out ";
      if (parameter.direction == ParameterDirection::InOut) line += "inout ";
      if (parameter.isUniform) line += "uniform ";
      line += TypeName(parameter.type) + " " + parameter.name;
      if (!parameter.semantic.empty()) line += " : " + parameter.semantic;
      if (!parameter.defaultValue.empty()) line += " = " + parameter.defaultValue;
    }
    line += ")";
    if (!function.semantic.empty()) line += " : " + function.semantic;
    Line(0, line);
    // Each body line prints with a "| " prefix. Empty lines in the middle are kept, and a final
    // "\n" adds no empty line: "a\n\nb" prints "a", "" and "b".
    std::size_t start = 0;
    while (start < function.body.size()) {
      std::size_t end = function.body.find('\n', start);
      if (end == std::string::npos) end = function.body.size();
      Line(1, "| " + function.body.substr(start, end - start));
      start = end + 1;
    }
  }

  std::string text_;
};

}  // namespace

// All scalars come before all strings, so a struct mixing both does not print in member order. An
// empty Value gives "".
std::string DescribeValue(const Value& value) {
  std::string text;
  for (const Scalar& scalar : value.scalars) {
    text += (text.empty() ? "" : ", ") + DescribeScalar(scalar);
  }
  for (const std::string& string : value.strings) {
    text += (text.empty() ? "" : ", ") + Quote(string);
  }
  return text;
}

// A compile argument prints its components when constant, and otherwise its source text in braces.
std::string DescribeStateValue(const StateValue& value) {
  switch (value.kind) {
    case StateValueKind::Constant: return "constant " + DescribeValue(Value{value.scalars, {}});
    case StateValueKind::Name: return "name " + value.name;
    case StateValueKind::Null: return "NULL";
    case StateValueKind::Assembly: return "asm {" + OneLine(value.text) + "}";
    case StateValueKind::Variable:
      return "variable " + value.name + (value.index.empty() ? "" : "[" + value.index + "]");
    case StateValueKind::Expression: return "expression {" + OneLine(value.text) + "}";
    case StateValueKind::Compile: {
      std::string text = "compile " + value.shader.profile + " " + value.shader.function + "(";
      for (std::size_t i = 0; i < value.shader.arguments.size(); ++i) {
        const CompileArgument& argument = value.shader.arguments[i];
        if (i > 0) text += ", ";
        text += argument.constant ? DescribeValue(Value{argument.value, {}})
                                  : "{" + argument.text + "}";
      }
      return text + ")";
    }
  }
  return "?";
}

// Parameters, then functions, then techniques, each group in its own order. Groups are not
// interleaved by position in the file.
std::string DescribeEffect(const Effect& effect) {
  Writer writer;
  for (const Variable& parameter : effect.parameters) writer.Variable(0, "parameter", parameter);
  for (const Function& function : effect.functions) writer.Function(function);
  for (const Technique& technique : effect.techniques) {
    writer.Line(0, "technique" + (technique.name.empty() ? "" : " " + technique.name) + "  (" +
                       technique.keyword + ")");
    writer.Annotations(1, technique.annotations);
    for (const Pass& pass : technique.passes) {
      writer.Line(1, "pass" + (pass.name.empty() ? "" : " " + pass.name));
      writer.Annotations(2, pass.annotations);
      writer.States(2, pass.states);
    }
  }
  return writer.text_;
}

}  // namespace winsim::fx
