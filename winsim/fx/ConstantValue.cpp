// Compile-time arithmetic over scalars, vectors and matrices with HLSL's shape rules: scalars
// spread over the other operand, longer vectors are cut to the shorter one.
#include "ConstantValue.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "TypeSystem.h"

namespace winsim::fx {
namespace {

// Evaluates constant expressions at compile time. Literals are parsed into ConstantValue scalars.
// Unary, binary, conditional, cast, constructor, member, element and intrinsic operations each
// return an Evaluated that holds either a value or an EvaluationError. Element-by-element work
// goes through Componentwise: it folds operand shapes with Combine, reads each position with At,
// applies a lambda over doubles, and rebuilds a typed result with MakeNumeric. Numbers travel as
// doubles, and integer bit operators pass through a 32-bit pattern and back to a signed value.
// Struct and array values keep numeric and string slots in two flat lists, so member and element
// access find offsets by counting the slots of earlier parts.
constexpr double kPi = 3.14159265358979323846;

// Component count as given by ComponentCount; a count of 1 is treated as a scalar that spreads
// over the other operand.
int Count(const ConstantValue& value) { return ComponentCount(value.type); }

// A 32-bit pattern of an integer-valued number, for bit operators.
std::uint32_t Bits(double number) {
  // NaN and infinities map to the zero pattern, because the integer casts below cannot represent
  // them.
  if (!std::isfinite(number)) return 0;
  // Truncates toward zero, then reduces modulo 2^32. fmod keeps the sign, so -1 stays -1 and the
  // cast chain below turns it into 0xFFFFFFFF; 4294967297 becomes 1.
  const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped));
}

// Reads the pattern as a two's-complement int32, so a result like ~0 comes back as -1 rather than
// 4294967295.
double Signed(std::uint32_t bits) { return static_cast<double>(static_cast<std::int32_t>(bits)); }

// Default error for shape and type conflicts; also the default onFailure of Componentwise.
EvaluationError Mismatch(std::string message = "type mismatch") {
  return EvaluationError{ErrorCode::TypeMismatch, std::move(message)};
}

// An Evaluated carrying only an error, with its value left default-constructed.
Evaluated Fail(ErrorCode code, std::string message) {
  Evaluated result;
  result.error = EvaluationError{code, std::move(message)};
  return result;
}

Evaluated Ok(ConstantValue value) {
  Evaluated result;
  result.value = std::move(value);
  return result;
}

// Class and dimensions of a value without its base, so Combine can reason about shape alone; the
// defaults describe a scalar.
struct Shape {
  TypeClass typeClass = TypeClass::Scalar;
  int rows = 1;
  int columns = 1;
};

Shape ShapeOf(const ConstantValue& value) {
  return Shape{value.type.typeClass, value.type.rows, value.type.columns};
}

// Row-major and column-major matrices are treated alike for shape purposes.
bool IsMatrixClass(TypeClass typeClass) {
  return typeClass == TypeClass::MatrixRows || typeClass == TypeClass::MatrixColumns;
}

// The shape two shapes combine to, or none when they cannot.
std::optional<Shape> Combine(const Shape& a, const Shape& b) {
  // A one-component operand adopts the other shape entirely, so float + float3x3 gives float3x3.
  // This is checked first, so a one-element vector also spreads.
  if (a.rows * a.columns == 1) return b;
  if (b.rows * b.columns == 1) return a;
  // Example: float4 with float2 gives a 1x2 vector, and the last two components of the float4 are
  // ignored.
  if (a.typeClass == TypeClass::Vector && b.typeClass == TypeClass::Vector) {
    return Shape{TypeClass::Vector, 1, std::min(a.columns, b.columns)};
  }
  // The result keeps the left operand's matrix class; float4x4 with float3x2 gives 3x2.
  if (IsMatrixClass(a.typeClass) && IsMatrixClass(b.typeClass)) {
    return Shape{a.typeClass, std::min(a.rows, b.rows), std::min(a.columns, b.columns)};
  }
  // A vector mixed with a matrix, or any other mix, does not combine.
  return std::nullopt;
}

// Component (row, column) of value seen in a combined shape.
double At(const ConstantValue& value, int row, int column) {
  // A scalar returns its single component at every position, which is how it spreads.
  if (Count(value) == 1) return value.value.scalars[0].number;
  if (IsMatrix(value.type)) {
    // Matrices are stored row by row with the value's own column count as stride. Reading a 4x4 at
    // (1,2) within a combined 3x3 shape therefore takes index 6.
    return value.value.scalars[static_cast<std::size_t>(row * value.type.columns + column)].number;
  }
  // Vectors use only the column; Combine gives vector shapes a single row, so row is 0 here.
  return value.value.scalars[static_cast<std::size_t>(column)].number;
}

// Builds a value of the given base and shape by converting each double from Float through
// ConvertScalar. numbers must hold rows*columns entries in row-major order.
ConstantValue MakeNumeric(BaseType base, const Shape& shape, const std::vector<double>& numbers) {
  ConstantValue result;
  result.type = NumericType(base, shape.typeClass, shape.rows, shape.columns);
  for (double number : numbers) {
    result.value.scalars.push_back(ConvertScalar(Scalar{BaseType::Float, number}, base));
  }
  return result;
}

// Applies f to the components of operands combined to one shape.
Evaluated Componentwise(const std::vector<const ConstantValue*>& operands, BaseType base,
                        const std::function<std::optional<double>(const std::vector<double>&)>& f,
                        EvaluationError onFailure = Mismatch()) {
  // Starts from the first operand's shape and folds in the rest from left to right. operands must
  // be non-empty, because operands[0] is read unconditionally.
  std::optional<Shape> shape = ShapeOf(*operands[0]);
  for (std::size_t i = 1; i < operands.size(); ++i) {
    shape = Combine(*shape, ShapeOf(*operands[i]));
    // Shape failures always report TypeMismatch; onFailure is used only when f rejects a
    // component.
    if (!shape) return Fail(ErrorCode::TypeMismatch, "type mismatch");
  }
  std::vector<double> numbers;
  // One argument slot per operand, refilled for each position.
  std::vector<double> arguments(operands.size());
  // Visits positions row by row, matching the row-major order MakeNumeric expects.
  for (int row = 0; row < shape->rows; ++row) {
    for (int column = 0; column < shape->columns; ++column) {
      for (std::size_t i = 0; i < operands.size(); ++i) {
        arguments[i] = At(*operands[i], row, column);
      }
      std::optional<double> number = f(arguments);
      // The first component f rejects aborts the whole operation, for example an integer division
      // by zero in any one lane.
      if (!number) return Fail(onFailure.code, onFailure.message);
      numbers.push_back(*number);
    }
  }
  return Ok(MakeNumeric(base, *shape, numbers));
}

bool IsNumericValue(const ConstantValue& value) { return IsNumericType(value.type); }

// Numeric and string slot counts of a type, objects skipped.
void CountSlots(const Type& type, std::size_t& numbers, std::size_t& strings) {
  // AppendSlots flattens the type into one base per slot. Both counters are reset before counting,
  // so callers need not initialise them.
  std::vector<BaseType> slots;
  AppendSlots(type, slots);
  numbers = strings = 0;
  for (BaseType slot : slots) {
    // Each slot is counted as numeric or as string; other bases, such as objects, fall into
    // neither count.
    if (IsNumeric(slot)) ++numbers;
    if (slot == BaseType::String) ++strings;
  }
}

// Copies the numeric and string runs belonging to partType from the given offsets. A run that
// would overrun its source list is left empty rather than copied in part, so a short value yields
// a part with no components of that kind.
ConstantValue Slice(const ConstantValue& value, const Type& partType, std::size_t numberOffset,
                    std::size_t stringOffset) {
  ConstantValue part;
  part.type = partType;
  std::size_t numbers = 0;
  std::size_t strings = 0;
  CountSlots(partType, numbers, strings);
  const auto& scalars = value.value.scalars;
  const auto& texts = value.value.strings;
  if (numberOffset + numbers <= scalars.size()) {
    part.value.scalars.assign(scalars.begin() + static_cast<std::ptrdiff_t>(numberOffset),
                              scalars.begin() + static_cast<std::ptrdiff_t>(numberOffset + numbers));
  }
  if (stringOffset + strings <= texts.size()) {
    part.value.strings.assign(texts.begin() + static_cast<std::ptrdiff_t>(stringOffset),
                              texts.begin() + static_cast<std::ptrdiff_t>(stringOffset + strings));
  }
  return part;
}

Evaluated Swizzle(const ConstantValue& value, const std::string& member) {
  const std::string invalid = "invalid subscript '" + member + "'";
  std::vector<int> indices;
  if (IsMatrix(value.type)) {
    // _m01 counts from zero, _12 from one; several may follow each other.
    std::size_t i = 0;
    while (i < member.size()) {
      if (member[i] != '_') return Fail(ErrorCode::InvalidSubscript, invalid);
      // An 'm' after '_' selects the zero-based form, whose digits start at i+2; the one-based
      // form '_12' has its digits at i+1.
      const bool zeroBased = i + 1 < member.size() && member[i + 1] == 'm';
      const std::size_t at = i + (zeroBased ? 2 : 1);
      // Two characters must follow each prefix, so '_1' or '_m0' on its own fails.
      if (at + 2 > member.size()) return Fail(ErrorCode::InvalidSubscript, invalid);
      int row = member[at] - '0';
      int column = member[at + 1] - '0';
      // One-based indices are shifted down, so _11 and _m00 both name the first component and
      // share the bounds check below.
      if (!zeroBased) --row, --column;
      if (row < 0 || column < 0 || row >= value.type.rows || column >= value.type.columns) {
        return Fail(ErrorCode::InvalidSubscript, invalid);
      }
      // Flattened row-major index: _m12 in a 3x4 matrix is 1*4+2 = 6.
      indices.push_back(row * value.type.columns + column);
      i = at + 2;
    }
  } else {
    const std::string xyzw = "xyzw";
    const std::string rgba = "rgba";
    // The letter set is chosen from the first character, so mixing xyzw and rgba letters fails on
    // the first letter outside the chosen set. member is non-empty here because SelectMember
    // checks it.
    const std::string& set = xyzw.find(member[0]) != std::string::npos ? xyzw : rgba;
    for (char c : member) {
      const std::size_t index = set.find(c);
      // Letters beyond the value's component count are rejected, so .z on a float2 fails, and a
      // scalar accepts only x or r.
      if (index == std::string::npos || static_cast<int>(index) >= Count(value)) {
        return Fail(ErrorCode::InvalidSubscript, invalid);
      }
      indices.push_back(static_cast<int>(index));
    }
  }
  // At most four components may be selected, so five valid matrix subscripts in a row still fail.
  if (indices.empty() || indices.size() > 4) return Fail(ErrorCode::InvalidSubscript, invalid);
  ConstantValue result;
  const int size = static_cast<int>(indices.size());
  // One selection yields a scalar, and more yield a 1xN vector of the same base; components are
  // copied without conversion.
  result.type = NumericType(value.type.base, size == 1 ? TypeClass::Scalar : TypeClass::Vector, 1,
                            size);
  for (int index : indices) {
    result.value.scalars.push_back(value.value.scalars[static_cast<std::size_t>(index)]);
  }
  return Ok(result);
}

// One element-wise intrinsic: its name, the argument count it requires, and the f that
// Componentwise applies per component.
struct Intrinsic {
  const char* name;
  int arity;
  bool keepsInt;  // the result keeps an integer base (abs, min, max, clamp, sign)
  std::function<double(const std::vector<double>&)> f;
};

// Function-local static table, built on first use and shared by IsIntrinsic and CallIntrinsic,
// which both stop at the first entry whose name matches.
const std::vector<Intrinsic>& Intrinsics() {
  using Args = const std::vector<double>&;
  static const std::vector<Intrinsic> table = {
      {"abs", 1, true, [](Args a) { return std::fabs(a[0]); }},
      {"sqrt", 1, false, [](Args a) { return std::sqrt(a[0]); }},
      {"rsqrt", 1, false, [](Args a) { return 1.0 / std::sqrt(a[0]); }},
      {"rcp", 1, false, [](Args a) { return 1.0 / a[0]; }},
      {"sin", 1, false, [](Args a) { return std::sin(a[0]); }},
      {"cos", 1, false, [](Args a) { return std::cos(a[0]); }},
      {"tan", 1, false, [](Args a) { return std::tan(a[0]); }},
      {"asin", 1, false, [](Args a) { return std::asin(a[0]); }},
      {"acos", 1, false, [](Args a) { return std::acos(a[0]); }},
      {"atan", 1, false, [](Args a) { return std::atan(a[0]); }},
      {"sinh", 1, false, [](Args a) { return std::sinh(a[0]); }},
      {"cosh", 1, false, [](Args a) { return std::cosh(a[0]); }},
      {"tanh", 1, false, [](Args a) { return std::tanh(a[0]); }},
      {"exp", 1, false, [](Args a) { return std::exp(a[0]); }},
      {"exp2", 1, false, [](Args a) { return std::exp2(a[0]); }},
      {"log", 1, false, [](Args a) { return std::log(a[0]); }},
      {"log2", 1, false, [](Args a) { return std::log2(a[0]); }},
      {"log10", 1, false, [](Args a) { return std::log10(a[0]); }},
      {"floor", 1, false, [](Args a) { return std::floor(a[0]); }},
      {"ceil", 1, false, [](Args a) { return std::ceil(a[0]); }},
      {"frac", 1, false, [](Args a) { return a[0] - std::floor(a[0]); }},
      {"round", 1, false, [](Args a) { return std::round(a[0]); }},
      {"trunc", 1, false, [](Args a) { return std::trunc(a[0]); }},
      {"saturate", 1, false, [](Args a) { return std::fmin(std::fmax(a[0], 0.0), 1.0); }},
      {"radians", 1, false, [](Args a) { return a[0] * kPi / 180.0; }},
      {"degrees", 1, false, [](Args a) { return a[0] * 180.0 / kPi; }},
      {"sign", 1, true, [](Args a) { return a[0] > 0 ? 1.0 : (a[0] < 0 ? -1.0 : 0.0); }},
      {"min", 2, true, [](Args a) { return std::fmin(a[0], a[1]); }},
      {"max", 2, true, [](Args a) { return std::fmax(a[0], a[1]); }},
      {"pow", 2, false, [](Args a) { return std::pow(a[0], a[1]); }},
      {"atan2", 2, false, [](Args a) { return std::atan2(a[0], a[1]); }},
      {"fmod", 2, false, [](Args a) { return std::fmod(a[0], a[1]); }},
      {"step", 2, false, [](Args a) { return a[1] >= a[0] ? 1.0 : 0.0; }},
      {"lerp", 3, false, [](Args a) { return a[0] + (a[1] - a[0]) * a[2]; }},
      {"clamp", 3, true, [](Args a) { return std::fmin(std::fmax(a[0], a[1]), a[2]); }},
      {"smoothstep", 3, false,
       [](Args a) {
         // Places the third argument between the edges a[0] and a[1] and clamps it to [0,1]. With
         // edges 0 and 2 and x = 1, t is 0.5 and the result is 0.25*(3-1) = 0.5.
         const double t = std::fmin(std::fmax((a[2] - a[0]) / (a[1] - a[0]), 0.0), 1.0);
         return t * t * (3 - 2 * t);
       }},
  };
  return table;
}

// Intrinsics over whole vectors.
bool IsVectorIntrinsic(const std::string& name) {
  return name == "dot" || name == "length" || name == "distance" || name == "normalize" ||
         name == "cross";
}

// Evaluates intrinsics that take whole vectors as operands rather than working one component at a
// time.
Evaluated CallVectorIntrinsic(const std::string& name, const std::vector<ConstantValue>& args) {
  // length and normalize take one argument; dot, distance and cross take two.
  const std::size_t arity = (name == "length" || name == "normalize") ? 1 : 2;
  if (args.size() != arity) {
    return Fail(ErrorCode::NoMatchingFunction,
                "'" + name + "': no matching " + std::to_string(args.size()) +
                    " parameter intrinsic function");
  }
  for (const ConstantValue& arg : args) {
    // Scalars pass this check and act as one-element vectors; matrices are refused.
    if (!IsNumericValue(arg) || IsMatrix(arg.type)) return Fail(ErrorCode::TypeMismatch, "type mismatch");
  }
  auto numbers = [](const ConstantValue& v) {
    std::vector<double> out;
    for (const Scalar& s : v.value.scalars) out.push_back(s.number);
    return out;
  };
  std::vector<double> a = numbers(args[0]);
  // With a single argument, b is a copy of a's numbers, so dot(a, b) gives the squared length.
  std::vector<double> b = arity == 2 ? numbers(args[1]) : a;
  // Sizes that differ are cut to the shorter, so dot(float3, float2) uses two components.
  const std::size_t n = std::min(a.size(), b.size());
  auto dot = [&](const std::vector<double>& x, const std::vector<double>& y) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += x[i] * y[i];
    return sum;
  };
  const Shape scalar{TypeClass::Scalar, 1, 1};
  // All results here use the Float base, whatever the base of the inputs.
  if (name == "dot") return Ok(MakeNumeric(BaseType::Float, scalar, {dot(a, b)}));
  if (name == "length") return Ok(MakeNumeric(BaseType::Float, scalar, {std::sqrt(dot(a, a))}));
  if (name == "distance") {
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = a[i] - b[i];
    return Ok(MakeNumeric(BaseType::Float, scalar, {std::sqrt(dot(d, d))}));
  }
  // normalize keeps the input's size, while cross always yields three components.
  const Shape vector{TypeClass::Vector, 1, static_cast<int>(name == "cross" ? 3 : a.size())};
  if (name == "normalize") {
    const double length = std::sqrt(dot(a, a));
    for (double& x : a) x /= length;
    return Ok(MakeNumeric(BaseType::Float, vector, a));
  }
  // cross requires exactly three components on both sides; a float4 is refused, not cut down.
  if (a.size() != 3 || b.size() != 3) return Fail(ErrorCode::TypeMismatch, "type mismatch");
  return Ok(MakeNumeric(BaseType::Float, vector,
                        {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]}));
}

}  // namespace

// Builds a 1x1 numeric constant, passing the number through ConvertScalar as a Float, so the base
// decides how it is stored.
ConstantValue ScalarConstant(BaseType base, double number) {
  ConstantValue result;
  result.type = NumericType(base, TypeClass::Scalar, 1, 1);
  result.value.scalars.push_back(ConvertScalar(Scalar{BaseType::Float, number}, base));
  return result;
}

ConstantValue StringConstant(std::string text) {
  ConstantValue result;
  // Requires BuiltinType to know 'string', because its result is dereferenced without a check.
  result.type = *BuiltinType("string");
  result.value.strings.push_back(std::move(text));
  return result;
}

// Returns nullopt for any text it cannot read completely, never a partial value.
std::optional<ConstantValue> ParseNumber(const std::string& text, bool isFloat) {
  if (text.empty()) return std::nullopt;
  if (isFloat) {
    std::string digits = text;
    // Strips a run of suffix letters, so '1.5f' and '2.0h' parse; the loop repeats, so '1.0fL'
    // passes too.
    while (!digits.empty() && std::string("fFhHlL").find(digits.back()) != std::string::npos) {
      digits.pop_back();
    }
    char* end = nullptr;
    const double number = std::strtod(digits.c_str(), &end);
    // strtod must consume all of the remaining text; '1.5x', or a bare 'f' stripped to nothing,
    // fails.
    if (digits.empty() || end != digits.c_str() + digits.size()) return std::nullopt;
    return ScalarConstant(BaseType::Float, number);
  }
  std::string digits = text;
  // Strips any combination of u and l suffixes, so both 10u and 10ul read as 10.
  while (!digits.empty() && std::string("uUlL").find(digits.back()) != std::string::npos) {
    digits.pop_back();
  }
  int base = 10;
  std::size_t start = 0;
  // '0x' needs at least one more character. '0x' on its own is taken as octal and then fails on
  // the 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    start = 2;
  } else if (digits.size() > 1 && digits[0] == '0') {
    base = 8;
    start = 1;
  }
  double number = 0;
  for (std::size_t i = start; i < digits.size(); ++i) {
    const char c = digits[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    // Hex letters are accepted here in every base and then range-checked, so 'a' fails in a
    // decimal literal.
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || digit >= base) return std::nullopt;
    // Example: 0x100000001 reduces to 1 on its last step.
    number = std::fmod(number * base + digit, 4294967296.0);  // literals wrap at 32 bits
  }
  if (start == digits.size() && base == 16) return std::nullopt;
  // Integer literals always produce an Int constant.
  return ScalarConstant(BaseType::Int, number);
}

Evaluated ApplyUnary(const std::string& op, const ConstantValue& operand) {
  if (!IsNumericValue(operand)) return Fail(ErrorCode::TypeMismatch, "type mismatch");
  const BaseType base = operand.type.base;
  // Logical not yields a Bool per component: 1 for zero and 0 otherwise.
  if (op == "!") {
    return Componentwise({&operand}, BaseType::Bool,
                         [](const std::vector<double>& a) { return a[0] == 0 ? 1.0 : 0.0; });
  }
  if (op == "~") {
    // Bitwise complement refuses Float. Int and Bool operands go through the 32-bit pattern, so ~5
    // gives -6.
    if (base == BaseType::Float) {
      return Fail(ErrorCode::TypeMismatch, "int or unsigned int type required");
    }
    return Componentwise({&operand}, BaseType::Int,
                         [](const std::vector<double>& a) { return Signed(~Bits(a[0])); });
  }
  // Negation and unary plus promote Bool to Int and keep other bases. Any other op string also
  // reaches this point and acts as '+'.
  const BaseType result = base == BaseType::Bool ? BaseType::Int : base;
  const double sign = op == "-" ? -1.0 : 1.0;
  return Componentwise({&operand}, result,
                       [sign](const std::vector<double>& a) { return sign * a[0]; });
}

Evaluated ApplyBinary(const std::string& op, const ConstantValue& left,
                      const ConstantValue& right) {
  if (!IsNumericValue(left) || !IsNumericValue(right)) {
    return Fail(ErrorCode::TypeMismatch, "type mismatch");
  }
  // Common base of both operands; it drives the bit-operator check and the base of arithmetic
  // results.
  const BaseType wider = WiderBase(left.type.base, right.type.base);
  const std::vector<const ConstantValue*> operands = {&left, &right};
  using Args = const std::vector<double>&;

  // Comparisons compare the raw doubles and always yield Bool, whatever the operand base.
  if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    return Componentwise(operands, BaseType::Bool, [&op](Args a) -> std::optional<double> {
      bool r = false;
      if (op == "==") r = a[0] == a[1];
      if (op == "!=") r = a[0] != a[1];
      if (op == "<") r = a[0] < a[1];
      if (op == ">") r = a[0] > a[1];
      if (op == "<=") r = a[0] <= a[1];
      if (op == ">=") r = a[0] >= a[1];
      return r ? 1.0 : 0.0;
    });
  }
  // Both sides are already evaluated, so nothing short-circuits. A component counts as true when
  // it is non-zero.
  if (op == "&&" || op == "||") {
    return Componentwise(operands, BaseType::Bool, [&op](Args a) -> std::optional<double> {
      const bool l = a[0] != 0;
      const bool r = a[1] != 0;
      return (op == "&&" ? (l && r) : (l || r)) ? 1.0 : 0.0;
    });
  }
  // Bit operators need a non-Float common base and produce Int. The right shift is arithmetic, so
  // -8 >> 1 gives -4.
  if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") {
    if (wider == BaseType::Float) {
      return Fail(ErrorCode::TypeMismatch, "int or unsigned int type required");
    }
    return Componentwise(operands, BaseType::Int, [&op](Args a) -> std::optional<double> {
      const std::uint32_t l = Bits(a[0]);
      const std::uint32_t r = Bits(a[1]);
      if (op == "&") return Signed(l & r);
      if (op == "|") return Signed(l | r);
      if (op == "^") return Signed(l ^ r);
      // Only the low five bits of the shift count are used, so 1 << 33 equals 1 << 1 = 2.
      if (op == "<<") return Signed(l << (r & 31u));
      return Signed(static_cast<std::uint32_t>(static_cast<std::int32_t>(l) >> (r & 31u)));
    });
  }

  // Arithmetic promotes Bool to Int, so true + true gives the Int 2.
  const BaseType base = wider == BaseType::Bool ? BaseType::Int : wider;
  const bool integer = base == BaseType::Int;
  return Componentwise(
      operands, base,
      [&op, integer](Args a) -> std::optional<double> {
        if (op == "+") return a[0] + a[1];
        if (op == "-") return a[0] - a[1];
        if (op == "*") return a[0] * a[1];
        // Only integer division and modulo test for zero, since +, - and * have already returned.
        // A float x/0 yields an infinity and a float fmod by 0 yields NaN.
        if (integer && a[1] == 0) return std::nullopt;
        // Integer division truncates toward zero, so -7/2 gives -3.
        if (op == "/") return integer ? std::trunc(a[0] / a[1]) : a[0] / a[1];
        // Every op not matched above, '%' included, uses fmod, whose result takes the dividend's
        // sign: -7 % 2 gives -1.
        return std::fmod(a[0], a[1]);
      },
      EvaluationError{ErrorCode::DivisionByZero, "division by zero"});
}

Evaluated ApplyConditional(const ConstantValue& condition, const ConstantValue& whenTrue,
                           const ConstantValue& whenFalse) {
  if (!IsNumericValue(condition)) return Fail(ErrorCode::TypeMismatch, "type mismatch");
  // A scalar condition may choose between non-numeric values such as strings or structs, provided
  // both branches share a type name; the chosen branch is returned whole.
  if (Count(condition) == 1 &&
      (!IsNumericValue(whenTrue) || !IsNumericValue(whenFalse))) {
    if (whenTrue.type.name != whenFalse.type.name) {
      return Fail(ErrorCode::TypeMismatch, "type mismatch");
    }
    return Ok(condition.value.scalars[0].number != 0 ? whenTrue : whenFalse);
  }
  // Otherwise all three operands must be numeric and are combined per component, so a bool2 of
  // (true,false) takes a.x and b.y.
  if (!IsNumericValue(whenTrue) || !IsNumericValue(whenFalse)) {
    return Fail(ErrorCode::TypeMismatch, "type mismatch");
  }
  // The result base comes from the two branches alone; the condition's base plays no part.
  return Componentwise({&condition, &whenTrue, &whenFalse},
                       WiderBase(whenTrue.type.base, whenFalse.type.base),
                       [](const std::vector<double>& a) { return a[0] != 0 ? a[1] : a[2]; });
}

Evaluated CastTo(const Type& target, const ConstantValue& value) {
  const std::string cannot =
      "cannot convert from '" + TypeName(value.type) + "' to '" + TypeName(target) + "'";
  // Only a non-array string converts to string, and it is returned unchanged.
  if (target.base == BaseType::String && target.typeClass == TypeClass::Object) {
    if (value.type.base == BaseType::String && value.type.elements == 0) return Ok(value);
    return Fail(ErrorCode::CannotConvert, cannot);
  }
  if (!IsNumericType(target) || !IsNumericValue(value)) {
    return Fail(ErrorCode::CannotConvert, cannot);
  }
  const int have = Count(value);
  const int need = ComponentCount(target);
  std::vector<double> numbers;
  // A single component spreads to fill the target: (float3)2 gives (2,2,2).
  if (have == 1) {
    numbers.assign(static_cast<std::size_t>(need), value.value.scalars[0].number);
  } else if (have == need && (IsMatrix(target) == IsMatrix(value.type) ||
                              target.typeClass != TypeClass::Scalar)) {
    for (const Scalar& s : value.value.scalars) numbers.push_back(s.number);
  } else if (have > need && !IsMatrix(value.type) && !IsMatrix(target)) {
    for (int i = 0; i < need; ++i) numbers.push_back(value.value.scalars[static_cast<std::size_t>(i)].number);
  } else if (IsMatrix(value.type) && (IsMatrix(target) || target.typeClass == TypeClass::Scalar) &&
             target.rows <= value.type.rows && target.columns <= value.type.columns) {
    for (int row = 0; row < target.rows; ++row) {
      for (int column = 0; column < target.columns; ++column) {
        numbers.push_back(At(value, row, column));
      }
    }
  } else {
    return Fail(ErrorCode::CannotConvert, cannot);
  }
  ConstantValue result;
  result.type = target;
  for (double number : numbers) {
    // Each kept number is converted from Float to the target base.
    result.value.scalars.push_back(ConvertScalar(Scalar{BaseType::Float, number}, target.base));
  }
  return Ok(result);
}

// Flattens every argument's components in order, converting each to the target base. The total
// must equal the target's component count, so float4(float2, 1, 2) succeeds and float4(float3)
// fails.
Evaluated Construct(const Type& target, const std::vector<ConstantValue>& arguments) {
  if (!IsNumericType(target)) {
    return Fail(ErrorCode::TypeMismatch, "constructors only defined for numeric base types");
  }
  ConstantValue result;
  result.type = target;
  for (const ConstantValue& argument : arguments) {
    if (!IsNumericValue(argument)) {
      return Fail(ErrorCode::TypeMismatch, "cannot convert from '" + TypeName(argument.type) +
                                               "' to '" + TypeName(target) + "'");
    }
    for (const Scalar& s : argument.value.scalars) {
      result.value.scalars.push_back(ConvertScalar(s, target.base));
    }
  }
  if (static_cast<int>(result.value.scalars.size()) != ComponentCount(target)) {
    return Fail(ErrorCode::ConstructorArguments,
                "incorrect number of arguments to numeric-type constructor");
  }
  return Ok(result);
}

Evaluated SelectMember(const ConstantValue& value, const std::string& member) {
  // For a non-array struct, walks the fields in declaration order and sums the numeric and string
  // slots of earlier fields to find where the requested field's data starts.
  if (value.type.elements == 0 && value.type.typeClass == TypeClass::Struct) {
    std::size_t numberOffset = 0;
    std::size_t stringOffset = 0;
    for (const Variable& field : value.type.members) {
      // The first field with a matching name wins.
      if (field.name == member) return Ok(Slice(value, field.type, numberOffset, stringOffset));
      std::size_t numbers = 0;
      std::size_t strings = 0;
      CountSlots(field.type, numbers, strings);
      numberOffset += numbers;
      stringOffset += strings;
    }
    return Fail(ErrorCode::InvalidSubscript, "invalid subscript '" + member + "'");
  }
  // All other cases need a numeric value and a non-empty name; Swizzle relies on the name being
  // non-empty when it reads member[0].
  if (!IsNumericValue(value) || member.empty()) {
    return Fail(ErrorCode::InvalidSubscript, "invalid subscript '" + member + "'");
  }
  return Swizzle(value, member);
}

Evaluated SelectElement(const ConstantValue& value, long long index) {
  const std::string outOfRange = "array index " + std::to_string(index) + " out of bounds";
  // Array elements are laid out back to back, so element i starts at i times the per-element slot
  // counts.
  if (value.type.elements > 0) {
    if (index < 0 || index >= value.type.elements) {
      return Fail(ErrorCode::InvalidSubscript, outOfRange);
    }
    const Type element = ElementType(value.type);
    std::size_t numbers = 0;
    std::size_t strings = 0;
    CountSlots(element, numbers, strings);
    const auto at = static_cast<std::size_t>(index);
    return Ok(Slice(value, element, at * numbers, at * strings));
  }
  // Scalars and non-numeric non-arrays cannot be indexed.
  if (!IsNumericValue(value) || value.type.typeClass == TypeClass::Scalar) {
    return Fail(ErrorCode::InvalidSubscript, "invalid subscript on '" + TypeName(value.type) + "'");
  }
  if (IsMatrix(value.type)) {
    // Indexing a matrix yields a whole row as a vector of its column count; m[1] of a 3x4 copies
    // indices 4 to 7.
    if (index < 0 || index >= value.type.rows) return Fail(ErrorCode::InvalidSubscript, outOfRange);
    ConstantValue row;
    row.type = NumericType(value.type.base, TypeClass::Vector, 1, value.type.columns);
    const auto start = static_cast<std::size_t>(index * value.type.columns);
    row.value.scalars.assign(value.value.scalars.begin() + static_cast<std::ptrdiff_t>(start),
                             value.value.scalars.begin() +
                                 static_cast<std::ptrdiff_t>(start + value.type.columns));
    return Ok(row);
  }
  // A vector index yields one component as a scalar of the same base.
  if (index < 0 || index >= Count(value)) return Fail(ErrorCode::InvalidSubscript, outOfRange);
  ConstantValue component;
  component.type = NumericType(value.type.base, TypeClass::Scalar, 1, 1);
  component.value.scalars.push_back(value.value.scalars[static_cast<std::size_t>(index)]);
  return Ok(component);
}

bool IsIntrinsic(const std::string& name) {
  // True for the whole-vector intrinsics as well as every name in the table.
  if (IsVectorIntrinsic(name)) return true;
  for (const Intrinsic& intrinsic : Intrinsics()) {
    if (name == intrinsic.name) return true;
  }
  return false;
}

Evaluated CallIntrinsic(const std::string& name, const std::vector<ConstantValue>& arguments) {
  // Whole-vector intrinsics are checked first and bypass the table.
  if (IsVectorIntrinsic(name)) return CallVectorIntrinsic(name, arguments);
  for (const Intrinsic& intrinsic : Intrinsics()) {
    if (name != intrinsic.name) continue;
    if (static_cast<int>(arguments.size()) != intrinsic.arity) {
      return Fail(ErrorCode::NoMatchingFunction,
                  "'" + name + "': no matching " + std::to_string(arguments.size()) +
                      " parameter intrinsic function");
    }
    std::vector<const ConstantValue*> operands;
    // Folds WiderBase over the arguments, starting from Bool.
    BaseType base = BaseType::Bool;
    for (const ConstantValue& argument : arguments) {
      if (!IsNumericValue(argument)) return Fail(ErrorCode::TypeMismatch, "type mismatch");
      operands.push_back(&argument);
      base = WiderBase(base, argument.type.base);
    }
    // Only keepsInt entries keep the common base; the rest, and any call whose base is still Bool,
    // compute in Float. So abs of an int stays Int, while sqrt of an int gives Float.
    if (!intrinsic.keepsInt || base == BaseType::Bool) base = BaseType::Float;
    // Table functions never reject a component, so the only failure left here is a shape mismatch.
    return Componentwise(operands, base, [&intrinsic](const std::vector<double>& a) {
      return std::optional<double>(intrinsic.f(a));
    });
  }
  // Reached only when the name is neither a whole-vector intrinsic nor in the table.
  return Fail(ErrorCode::UndeclaredIdentifier, "undeclared identifier '" + name + "'");
}

}  // namespace winsim::fx
