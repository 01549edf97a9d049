// Built-in type words, type names and value slots.
#include "TypeSystem.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace winsim::fx {
namespace {

std::string Lower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Holds the lower-case spelling that is matched against and the canonical spelling that the type
// is named with.
struct ObjectWord {
  const char* lowerWord;
  BaseType base;
  const char* name;
};

// Object type words, matched ignoring case.
constexpr ObjectWord kObjectWords[] = {
    {"string", BaseType::String, "string"},
    {"texture", BaseType::Texture, "texture"},
    {"texture1d", BaseType::Texture1D, "texture1D"},
    {"texture2d", BaseType::Texture2D, "texture2D"},
    {"texture3d", BaseType::Texture3D, "texture3D"},
    {"texturecube", BaseType::TextureCube, "textureCUBE"},
    {"sampler", BaseType::Sampler, "sampler"},
    {"sampler1d", BaseType::Sampler1D, "sampler1D"},
    {"sampler2d", BaseType::Sampler2D, "sampler2D"},
    {"sampler3d", BaseType::Sampler3D, "sampler3D"},
    {"samplercube", BaseType::SamplerCube, "samplerCUBE"},
    {"pixelshader", BaseType::PixelShader, "pixelshader"},
    {"vertexshader", BaseType::VertexShader, "vertexshader"},
};

struct ScalarWord {
  const char* word;
  BaseType base;
  bool shapes;  // has vector and matrix forms (float4, float4x4)
};

// uint and dword share the Int base but keep their own names as the family, so "uint3" has base
// Int and is named "uint3". half and double are Float. dword has no vector or matrix forms.
constexpr ScalarWord kScalarWords[] = {
    {"bool", BaseType::Bool, true},   {"int", BaseType::Int, true},
    {"uint", BaseType::Int, true},    {"dword", BaseType::Int, false},
    {"half", BaseType::Float, true},  {"float", BaseType::Float, true},
    {"double", BaseType::Float, true},
};

// Any base other than Bool or Int is named as float.
const char* BaseFamily(BaseType base) {
  switch (base) {
    case BaseType::Bool: return "bool";
    case BaseType::Int: return "int";
    default: return "float";
  }
}

}  // namespace

// Scalars get no suffix, vectors get the column count, and matrices get "rows x columns"; for
// example, (Int, Vector, 1, 3, "uint") is named "uint3" and (Float, MatrixColumns, 4, 3) is named
// "float4x3".
Type NumericType(BaseType base, TypeClass typeClass, int rows, int columns,
                 const std::string& family) {
  Type type;
  type.typeClass = typeClass;
  type.base = base;
  type.rows = rows;
  type.columns = columns;
  type.name = family.empty() ? BaseFamily(base) : family;
  if (typeClass == TypeClass::Vector) {
    type.name += std::to_string(columns);
  } else if (typeClass == TypeClass::MatrixRows || typeClass == TypeClass::MatrixColumns) {
    type.name += std::to_string(rows) + "x" + std::to_string(columns);
  }
  return type;
}

std::optional<Type> BuiltinType(const std::string& word) {
  if (word == "void") {
    Type type;
    type.typeClass = TypeClass::Object;
    type.base = BaseType::Void;
    type.rows = type.columns = 0;
    type.name = "void";
    return type;
  }
  // A bare "vector" is float4, and a bare "matrix" is a column-major float4x4.
  if (word == "vector") return NumericType(BaseType::Float, TypeClass::Vector, 1, 4);
  if (word == "matrix") return NumericType(BaseType::Float, TypeClass::MatrixColumns, 4, 4);

  for (const ScalarWord& scalar : kScalarWords) {
    const std::string stem = scalar.word;
    // The stem is matched as a prefix and the rest is parsed as a shape. For "float3x2", the rest
    // "3x2" gives 3 rows and 2 columns. Sizes outside 1 to 4, such as "float5", and shaped dword
    // words yield no type.
    if (word.compare(0, stem.size(), stem) != 0) continue;
    const std::string rest = word.substr(stem.size());
    if (rest.empty()) return NumericType(scalar.base, TypeClass::Scalar, 1, 1, stem);
    if (!scalar.shapes) continue;
    auto digit = [](char c) { return c >= '1' && c <= '4'; };
    if (rest.size() == 1 && digit(rest[0])) {
      return NumericType(scalar.base, TypeClass::Vector, 1, rest[0] - '0', stem);
    }
    if (rest.size() == 3 && digit(rest[0]) && rest[1] == 'x' && digit(rest[2])) {
      return NumericType(scalar.base, TypeClass::MatrixColumns, rest[0] - '0', rest[2] - '0',
                         stem);
    }
  }

  // Object words are compared in lower case, so "Texture2D" and "TEXTURE2D" both give the type
  // named "texture2D".
  const std::string lower = Lower(word);
  for (const ObjectWord& object : kObjectWords) {
    if (lower != object.lowerWord) continue;
    // Only the lower-case spelling of "string" is a type.
    if (object.base == BaseType::String && word != "string") return std::nullopt;
    Type type;
    type.typeClass = TypeClass::Object;
    type.base = object.base;
    type.rows = type.columns = 0;
    type.name = object.name;
    return type;
  }
  return std::nullopt;
}

bool IsNumeric(BaseType base) {
  return base == BaseType::Bool || base == BaseType::Int || base == BaseType::Float;
}

bool IsMatrix(const Type& type) {
  return type.typeClass == TypeClass::MatrixRows || type.typeClass == TypeClass::MatrixColumns;
}

bool IsNumericType(const Type& type) {
  return type.elements == 0 && IsNumeric(type.base) &&
         (type.typeClass == TypeClass::Scalar || type.typeClass == TypeClass::Vector ||
          IsMatrix(type));
}

std::string TypeName(const Type& type) {
  std::string name = type.name;
  if (type.elements > 0) name += "[" + std::to_string(type.elements) + "]";
  return name;
}

int ComponentCount(const Type& type) { return type.rows * type.columns; }

// Each array element repeats the element's slots. Structs recurse through their members, objects
// take one slot, and numeric types take rows * columns slots. For example, float4x4[2] adds 32
// Float slots, and a struct of float3 and texture adds three Float slots and then one Texture
// slot.
void AppendSlots(const Type& type, std::vector<BaseType>& slots) {
  const int count = type.elements > 0 ? type.elements : 1;
  for (int element = 0; element < count; ++element) {
    if (type.typeClass == TypeClass::Struct) {
      for (const Variable& member : type.members) AppendSlots(member.type, slots);
    } else if (type.typeClass == TypeClass::Object) {
      slots.push_back(type.base);
    } else {
      slots.insert(slots.end(), static_cast<std::size_t>(ComponentCount(type)), type.base);
    }
  }
}

// Because multi-dimensional arrays are kept flat, clearing the count gives the type of a single
// element.
Type ElementType(const Type& type) {
  Type element = type;
  element.elements = 0;
  return element;
}

double RoundToFloat(double value) {
  // Out-of-range values become infinities rather than undefined casts.
  if (std::isnan(value)) return value;
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<double>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<double>::infinity();
  return static_cast<double>(static_cast<float>(value));
}

Scalar ConvertScalar(const Scalar& scalar, BaseType target) {
  Scalar result;
  result.type = target;
  switch (target) {
    case BaseType::Bool:
      // Any non-zero number, NaN included, becomes 1.
      result.number = scalar.number != 0 ? 1 : 0;
      break;
    case BaseType::Int: {
      double whole = std::trunc(scalar.number);
      // Infinities and NaN become 0.
      if (!std::isfinite(whole)) whole = 0;
      // Keep values of the uint range; wrap anything else to int32.
      if (whole < -2147483648.0 || whole > 4294967295.0) {
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(whole, 4294967296.0)));
        whole = static_cast<double>(static_cast<std::int32_t>(bits));
      }
      result.number = whole;
      break;
    }
    default:
      // Float and any other target are rounded to single precision.
      result.number = RoundToFloat(scalar.number);
      break;
  }
  return result;
}

// Any pair with neither Float nor Int, including non-numeric bases, yields Bool.
BaseType WiderBase(BaseType a, BaseType b) {
  if (a == BaseType::Float || b == BaseType::Float) return BaseType::Float;
  if (a == BaseType::Int || b == BaseType::Int) return BaseType::Int;
  return BaseType::Bool;
}

}  // namespace winsim::fx
