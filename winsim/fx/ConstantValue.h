// Values computed while parsing (initializers, annotation values, state values, compile
// arguments) and the operators, casts, constructors and intrinsic functions applied to them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Diagnostic.h"
#include "Effect.h"

namespace winsim::fx {

// A typed value: a scalar, vector or matrix of one numeric base, a string, or (from a variable)
// an array or struct, flattened as in Value.
struct ConstantValue {
  Type type;
  Value value;
};

// Why an operation has no result.
struct EvaluationError {
  ErrorCode code = ErrorCode::TypeMismatch;
  std::string message;
};

// The result of an operation: a value, or the error to report.
struct Evaluated {
  std::optional<ConstantValue> value;
  EvaluationError error;
};

ConstantValue ScalarConstant(BaseType base, double number);
ConstantValue StringConstant(std::string text);

// Numeric literals as the lexer gives them: "12", "0x1F", "017", "3u", "1.5f", ".5", "2e3h".
std::optional<ConstantValue> ParseNumber(const std::string& text, bool isFloat);

// op is "-", "+", "!" or "~".
Evaluated ApplyUnary(const std::string& op, const ConstantValue& operand);

// op is one of * / % + - << >> < > <= >= == != & ^ | && ||.
Evaluated ApplyBinary(const std::string& op, const ConstantValue& left, const ConstantValue& right);

// condition ? whenTrue : whenFalse, with a scalar or per-component condition.
Evaluated ApplyConditional(const ConstantValue& condition, const ConstantValue& whenTrue,
                           const ConstantValue& whenFalse);

// (type)value: scalars spread, longer vectors and matrices are cut, numeric bases convert.
Evaluated CastTo(const Type& target, const ConstantValue& value);

// float4(a, b, ...): the arguments' components, which must be exactly as many as the type's.
Evaluated Construct(const Type& target, const std::vector<ConstantValue>& arguments);

// value.xyz, value.rgba, matrix._m01_m10, matrix._11, struct.member
Evaluated SelectMember(const ConstantValue& value, const std::string& member);

// value[index] of an array, vector or matrix.
Evaluated SelectElement(const ConstantValue& value, long long index);

// True when name is an intrinsic function that constants may use (sin, max, lerp, dot, ...).
bool IsIntrinsic(const std::string& name);
Evaluated CallIntrinsic(const std::string& name, const std::vector<ConstantValue>& arguments);

}  // namespace winsim::fx
