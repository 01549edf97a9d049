// Values of the HLSL function interpreter: scalars, vectors and matrices of bool, int and float,
// with the language's conversion and broadcast rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace winsim::fx::interp {

// Ordered by promotion: an operation on two bases works in the larger one.
enum class Base : std::uint8_t { Bool = 0, Int = 1, Float = 2 };

// A scalar is a 1x1 non-matrix; a vector has rows 1 and columns 1 to 4; a matrix rows x columns.
// Vertex and pixel shaders also have aggregates (structs, arrays and samplers): `aggregate`
// indexes the program's table of them and `components` counts their numeric components.
struct Shape {
  Base base = Base::Float;
  std::uint8_t rows = 1;
  std::uint8_t columns = 1;
  bool matrix = false;
  bool isVoid = false;  // the return shape of a void function
  std::int16_t aggregate = -1;
  std::uint16_t components = 0;

  int Count() const { return aggregate >= 0 ? components : rows * columns; }
  bool IsScalar() const { return aggregate < 0 && !matrix && columns == 1; }
  bool IsAggregate() const { return aggregate >= 0; }
  bool operator==(const Shape& other) const = default;
};

inline Shape ScalarShape(Base base) { return Shape{base, 1, 1, false, false}; }
inline Shape VectorShape(Base base, int n) { return Shape{base, 1, std::uint8_t(n), false, false}; }
inline Shape MatrixShape(Base base, int r, int c) { return Shape{base, std::uint8_t(r), std::uint8_t(c), true, false}; }

// "float", "int3", "float4x4", "bool".
std::string ShapeName(const Shape& shape);

// Components are held as doubles: an int component holds a whole int32, a float component a
// value a float represents exactly (float arithmetic happens in float), a bool 0 or 1.
struct Value {
  Shape shape;
  double c[16] = {};
};

// One component converted to a base: float to int truncates (NaN gives 0, out-of-range values
// clamp), anything to bool is "not zero".
double ConvertComponent(double value, Base to);

// Whether a value of `from` may be given where `to` is expected: a scalar goes anywhere,
// vectors and matrices may lose trailing components, and vectors and matrices of equal size
// convert into each other. Casts also allow size-1 sources to widen.
bool CanConvert(const Shape& from, const Shape& to, bool cast);

// The value converted to `to` (which CanConvert allowed).
Value Convert(const Value& value, const Shape& to);

// The shape two operands of a component-wise operation meet in (base not decided), or nothing
// when they do not fit together.
std::optional<Shape> CommonShape(const Shape& a, const Shape& b);

Value MakeScalar(Base base, double number);

}  // namespace winsim::fx::interp
