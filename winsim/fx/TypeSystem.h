// The built-in types of effect files and what the front end needs to know about any type: its
// name as the compiler prints it, and the flat list of component slots its values fill.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Effect.h"

namespace winsim::fx {

// The type a built-in type word stands for ("float4x3", "half", "texture2D", "sampler",
// "VertexShader", "string", "vector", "matrix", "void"). Texture, sampler and shader words are
// matched ignoring case, the numeric ones exactly. Matrices come out column-major.
std::optional<Type> BuiltinType(const std::string& word);

// A scalar (rows = columns = 1), vector (rows = 1) or matrix type of base Bool, Int or Float,
// named like "float", "int3" or "float4x4". The name family ("half", "uint") may be given.
Type NumericType(BaseType base, TypeClass typeClass, int rows, int columns,
                 const std::string& family = std::string());

bool IsNumeric(BaseType base);
bool IsNumericType(const Type& type);     // scalar, vector or matrix, not an array
bool IsMatrix(const Type& type);

// "float4", "float4x4[2]", "texture2D", "Light"
std::string TypeName(const Type& type);

// Number of components of one scalar, vector or matrix (rows * columns).
int ComponentCount(const Type& type);

// The slots a value of this type fills, in declaration order: one per numeric component (its
// base type), one per string, one per object (its base type), through arrays and members.
void AppendSlots(const Type& type, std::vector<BaseType>& slots);

// The type of one element of an array type.
Type ElementType(const Type& type);

// value rounded to single precision; values beyond its range become infinities.
double RoundToFloat(double value);

// A scalar converted to another numeric base: bools become 0 or 1, ints are truncated toward
// zero and wrapped to 32 bits, floats are rounded to single precision.
Scalar ConvertScalar(const Scalar& scalar, BaseType target);

// The wider of two numeric bases (Bool < Int < Float).
BaseType WiderBase(BaseType a, BaseType b);

}  // namespace winsim::fx
