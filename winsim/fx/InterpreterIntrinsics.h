// The intrinsic functions texture shaders may call: their names, the shapes they take and give,
// and their values.
#pragma once

#include <string>
#include <vector>

#include "InterpreterValue.h"

namespace winsim::fx::interp {

// The intrinsic called `name`, or -1. Names the interpreter knows but cannot run (texture
// sampling, derivatives) give -2.
int FindIntrinsic(const std::string& name);

// The name of intrinsic `id` ("abs").
const char* IntrinsicName(int id);

// Checks a call of intrinsic `id` with arguments of shapes `arguments`: on success sets the
// result's shape and the shapes the arguments are converted to before the call; otherwise
// returns false with a message in the compiler's words.
bool ResolveIntrinsic(int id, const std::vector<Shape>& arguments, Shape& result, std::vector<Shape>& converted,
                      std::string& message);

// The value of intrinsic `id` on arguments already converted as ResolveIntrinsic asked.
Value EvaluateIntrinsic(int id, const Value* arguments, const Shape& result);

// The gradient noise of the noise() intrinsic, for 1 to 4 coordinates: continuous, zero at whole
// coordinates, within about [-1, 1].
float GradientNoise(const float* coordinates, int count);

}  // namespace winsim::fx::interp
