// Conversions between the interpreter's shapes and bases.
#include "InterpreterValue.h"

#include <algorithm>
#include <cmath>

namespace winsim::fx::interp {

std::string ShapeName(const Shape& shape) {
  if (shape.isVoid) return "void";
  if (shape.IsAggregate()) return "aggregate";
  std::string name = shape.base == Base::Bool ? "bool" : shape.base == Base::Int ? "int" : "float";
  if (shape.matrix) return name + std::to_string(shape.rows) + "x" + std::to_string(shape.columns);
  if (shape.columns > 1) return name + std::to_string(shape.columns);
  return name;
}

double ConvertComponent(double value, Base to) {
  switch (to) {
    case Base::Bool:
      return value != 0 ? 1 : 0;
    case Base::Int:
      if (std::isnan(value)) return 0;
      if (value >= 2147483647.0) return 2147483647.0;
      if (value <= -2147483648.0) return -2147483648.0;
      return std::trunc(value);
    case Base::Float:
      break;
  }
  // Whole ints and bools are exact floats up to 2^24; larger ints round as a float would.
  return double(float(value));
}

bool CanConvert(const Shape& from, const Shape& to, bool cast) {
  if (from.isVoid || to.isVoid) return false;
  // An aggregate converts only to itself (any sampler to any other: rows 0 marks them); a cast
  // makes one of a scalar ((VS_OUT)0).
  if (from.IsAggregate() && to.IsAggregate() && from.rows == 0 && to.rows == 0) return true;
  if (from.IsAggregate() || to.IsAggregate()) return from == to || (cast && from.Count() == 1 && !from.IsAggregate());
  if (from.Count() == 1 || to.Count() == 1) return true;
  if (from.matrix && to.matrix) return to.rows <= from.rows && to.columns <= from.columns;
  if (!from.matrix && !to.matrix) return to.columns <= from.columns;
  // A vector and a matrix: same number of components, or a one-row/one-column matrix.
  if (from.Count() == to.Count()) return true;
  const Shape& matrix = from.matrix ? from : to;
  if (matrix.rows == 1 || matrix.columns == 1) return to.Count() <= from.Count();
  (void)cast;
  return false;
}

Value Convert(const Value& value, const Shape& to) {
  Value out;
  out.shape = to;
  const Shape& from = value.shape;
  const int count = to.Count();
  for (int i = 0; i < count; ++i) {
    double component;
    if (from.Count() == 1) {
      component = value.c[0];
    } else if (from.matrix && to.matrix) {
      component = value.c[(i / to.columns) * from.columns + i % to.columns];
    } else {
      component = value.c[i < from.Count() ? i : 0];
    }
    out.c[i] = from.base == to.base ? component : ConvertComponent(component, to.base);
  }
  return out;
}

std::optional<Shape> CommonShape(const Shape& a, const Shape& b) {
  if (a.isVoid || b.isVoid || a.IsAggregate() || b.IsAggregate()) return std::nullopt;
  if (a.Count() == 1 && b.Count() == 1) return a.matrix ? b : a;
  if (a.Count() == 1) return b;
  if (b.Count() == 1) return a;
  if (!a.matrix && !b.matrix) return VectorShape(a.base, std::min(a.columns, b.columns));
  if (a.matrix && b.matrix) return MatrixShape(a.base, std::min(a.rows, b.rows), std::min(a.columns, b.columns));
  // A vector against a one-row or one-column matrix works as two vectors.
  const Shape& matrix = a.matrix ? a : b;
  const Shape& vector = a.matrix ? b : a;
  if (matrix.rows == 1 || matrix.columns == 1) return VectorShape(a.base, std::min(matrix.Count(), vector.Count()));
  return std::nullopt;
}

Value MakeScalar(Base base, double number) {
  Value value;
  value.shape = ScalarShape(base);
  value.c[0] = ConvertComponent(number, base);
  return value;
}

}  // namespace winsim::fx::interp
