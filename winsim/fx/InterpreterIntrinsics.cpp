// One table of intrinsics with the rule that shapes each one's call, and their arithmetic, done
// in float as a shader does.
#include "InterpreterIntrinsics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace winsim::fx::interp {
namespace {

// Each rule decides two things. ResolveIntrinsic uses it to pick the shapes the arguments are
// converted to and the shape of the result. EvaluateIntrinsic uses it to pick the loop that
// computes the value.
enum class Rule {
  Float,         // component-wise, in float
  KeepInt,       // component-wise, int stays int (abs, min, max, clamp)
  Sign,          // component-wise, int result
  Test,          // component-wise, bool result (isnan, ...)
  Dot,           // two vectors of one size: a scalar
  Cross,         // two float3: a float3
  Length,        // one vector: a float
  Distance,      // two vectors: a float
  Mul,           // matrix and vector products
  Transpose,     // a matrix turned
  Determinant,   // a square matrix: a float
  Noise,         // a vector of 1 to 4: a float
  AllAny,        // anything: a bool
};

// The order must match the rows of kIntrinsics, because IntrinsicName, ResolveIntrinsic and
// EvaluateIntrinsic all index that table with these values.
enum Id {
  kAbs, kAcos, kAll, kAny, kAsin, kAtan, kAtan2, kCeil, kClamp, kCos, kCosh, kCross, kDegrees,
  kDeterminant, kDistance, kDot, kExp, kExp2, kFloor, kFmod, kFrac, kIsFinite, kIsInf, kIsNan,
  kLdexp, kLength, kLerp, kLog, kLog10, kLog2, kMax, kMin, kMul, kNoise, kNormalize, kPow,
  kRadians, kReflect, kRound, kRsqrt, kSaturate, kSign, kSin, kSinh, kSmoothstep, kSqrt, kStep,
  kTan, kTanh, kTranspose, kTrunc,
};

// `arguments` is the exact count a call must pass. ResolveIntrinsic rejects any other count before
// looking at shapes.
struct Intrinsic {
  const char* name;
  int arguments;
  Rule rule;
};

// Indexed by Id.
constexpr Intrinsic kIntrinsics[] = {
    {"abs", 1, Rule::KeepInt},       {"acos", 1, Rule::Float},      {"all", 1, Rule::AllAny},
    {"any", 1, Rule::AllAny},        {"asin", 1, Rule::Float},      {"atan", 1, Rule::Float},
    {"atan2", 2, Rule::Float},       {"ceil", 1, Rule::Float},      {"clamp", 3, Rule::KeepInt},
    {"cos", 1, Rule::Float},         {"cosh", 1, Rule::Float},      {"cross", 2, Rule::Cross},
    {"degrees", 1, Rule::Float},     {"determinant", 1, Rule::Determinant},
    {"distance", 2, Rule::Distance}, {"dot", 2, Rule::Dot},         {"exp", 1, Rule::Float},
    {"exp2", 1, Rule::Float},        {"floor", 1, Rule::Float},     {"fmod", 2, Rule::Float},
    {"frac", 1, Rule::Float},        {"isfinite", 1, Rule::Test},   {"isinf", 1, Rule::Test},
    {"isnan", 1, Rule::Test},        {"ldexp", 2, Rule::Float},     {"length", 1, Rule::Length},
    {"lerp", 3, Rule::Float},        {"log", 1, Rule::Float},       {"log10", 1, Rule::Float},
    {"log2", 1, Rule::Float},        {"max", 2, Rule::KeepInt},     {"min", 2, Rule::KeepInt},
    {"mul", 2, Rule::Mul},           {"noise", 1, Rule::Noise},     {"normalize", 1, Rule::Float},
    {"pow", 2, Rule::Float},         {"radians", 1, Rule::Float},   {"reflect", 2, Rule::Float},
    {"round", 1, Rule::Float},       {"rsqrt", 1, Rule::Float},     {"saturate", 1, Rule::Float},
    {"sign", 1, Rule::Sign},         {"sin", 1, Rule::Float},       {"sinh", 1, Rule::Float},
    {"smoothstep", 3, Rule::Float},  {"sqrt", 1, Rule::Float},      {"step", 2, Rule::Float},
    {"tan", 1, Rule::Float},         {"tanh", 1, Rule::Float},      {"transpose", 1, Rule::Transpose},
    {"trunc", 1, Rule::Float},
};

// Intrinsics of pixel shaders that a texture shader has no use for or winsim cannot run.
constexpr const char* kUnsupported[] = {
    "tex1D", "tex2D", "tex3D", "texCUBE", "tex1Dbias", "tex2Dbias", "tex3Dbias", "texCUBEbias",
    "tex1Dgrad", "tex2Dgrad", "tex3Dgrad", "texCUBEgrad", "tex1Dlod", "tex2Dlod", "tex3Dlod",
    "texCUBElod", "tex1Dproj", "tex2Dproj", "tex3Dproj", "texCUBEproj", "ddx", "ddy", "fwidth",
    "clip", "sincos", "modf", "frexp", "lit", "faceforward", "refract", "D3DCOLORtoUBYTE4",
};

// Plural(1) gives "1 parameter" and Plural(3) gives "3 parameters". It words the
// no-matching-function messages.
std::string Plural(int n) { return std::to_string(n) + (n == 1 ? " parameter" : " parameters"); }

// Returns the largest Base among the arguments, by the enum's own order. A call whose arguments
// are all bool yields Int, so this never returns Bool.
Base Promote(const std::vector<Shape>& shapes) {
  Base base = Base::Bool;
  for (const Shape& shape : shapes) base = std::max(base, shape.base);
  return base == Base::Bool ? Base::Int : base;
}

// Each double component is narrowed to float before arithmetic, so results round as a shader's
// float math does.
float F(double value) { return float(value); }

// Covers the one-argument ids that reach the float path; any other id yields 0. Normalize never
// gets here, since EvaluateIntrinsic handles it first.
float Unary(int id, float x) {
  switch (id) {
    case kAbs: return std::fabs(x);
    case kAcos: return std::acos(x);
    case kAsin: return std::asin(x);
    case kAtan: return std::atan(x);
    case kCeil: return std::ceil(x);
    case kCos: return std::cos(x);
    case kCosh: return std::cosh(x);
    case kDegrees: return x * (180.0f / 3.14159265358979f);
    case kExp: return std::exp(x);
    case kExp2: return std::exp2(x);
    case kFloor: return std::floor(x);
    // Subtracts the floor rather than truncating, so frac(-1.25) = -1.25 - (-2) = 0.75.
    case kFrac: return x - std::floor(x);
    case kLog: return std::log(x);
    case kLog10: return std::log10(x);
    case kLog2: return std::log2(x);
    case kRadians: return x * (3.14159265358979f / 180.0f);
    case kRound: return std::round(x);
    case kRsqrt: return 1.0f / std::sqrt(x);
    // NaN is tested first because std::clamp would pass a NaN through unchanged. saturate(NaN) is
    // 0.
    case kSaturate: return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    case kSin: return std::sin(x);
    case kSinh: return std::sinh(x);
    case kSqrt: return std::sqrt(x);
    case kTan: return std::tan(x);
    case kTanh: return std::tanh(x);
    case kTrunc: return std::trunc(x);
    default: return 0;
  }
}

// a, b and c are the call's arguments in order. Two-argument ids get c as 0 and ignore it.
float Ternary(int id, float a, float b, float c) {
  switch (id) {
    case kAtan2: return std::atan2(a, b);
    case kFmod: return std::fmod(a, b);
    // b is used as given, not rounded to a whole number. ldexp(3, 2) = 3 * 4 = 12.
    case kLdexp: return a * std::exp2(b);
    case kPow: return std::pow(a, b);
    // Returns 1 when the second argument is at least the first, so step(0.5, 0.5) = 1.
    case kStep: return b >= a ? 1.0f : 0.0f;
    case kMin: return std::fmin(a, b);
    case kMax: return std::fmax(a, b);
    // Applies the lower bound, then the upper. fmax/fmin return the non-NaN operand, so a NaN
    // value gives the lower bound. When the lower bound exceeds the upper, the result is the
    // upper.
    case kClamp: return std::fmin(std::fmax(a, b), c);
    // lerp(2, 6, 0.25) = 2 + 0.25 * 4 = 3.
    case kLerp: return a + c * (b - a);
    case kSmoothstep: {
      // smoothstep(0, 2, 1): t = 0.5, result 0.25 * (3 - 1) = 0.5. When a == b, the 0/0 NaN passes
      // through std::clamp, so it is mapped to 0 below.
      const float t = std::clamp((c - a) / (b - a), 0.0f, 1.0f);
      return std::isnan(t) ? 0.0f : t * t * (3.0f - 2.0f * t);
    }
    default: return 0;
  }
}

// Used when the result base is Int. Components stay doubles holding whole numbers, so min, max and
// clamp compare them exactly.
double IntComponent(int id, double a, double b, double c) {
  switch (id) {
    // The negated value goes through ConvertComponent to Base::Int before it is returned.
    case kAbs: return a < 0 ? ConvertComponent(-a, Base::Int) : a;
    case kMin: return std::min(a, b);
    case kMax: return std::max(a, b);
    case kClamp: return std::min(std::max(a, b), c);
    default: return 0;
  }
}

// Iterates over a's component count and reads b at the same indices. Each product and the running
// sum are float.
float Dot(const Value& a, const Value& b) {
  float sum = 0;
  for (int i = 0; i < a.shape.Count(); ++i) sum += F(a.c[i]) * F(b.c[i]);
  return sum;
}

// m is an n×n matrix in row-major order. Each minor packs the rows below the first, minus one
// column, again row-major. Its size is at most 3×3 = 9 when n is 4.
float Determinant(const double* m, int n) {
  if (n == 1) return F(m[0]);
  if (n == 2) return F(m[0]) * F(m[3]) - F(m[1]) * F(m[2]);
  // Expansion along the first row; n is at most 4, so this nests twice at most.
  float sum = 0;
  for (int column = 0; column < n; ++column) {
    double minor[9];
    int k = 0;
    for (int r = 1; r < n; ++r)
      for (int c = 0; c < n; ++c)
        if (c != column) minor[k++] = m[r * n + c];
    const float term = F(m[column]) * Determinant(minor, n - 1);
    // Cofactor signs alternate along the first row: +, -, +, -.
    sum += (column % 2 == 0) ? term : -term;
  }
  return sum;
}

// Scrambles all 32 bits with xor-shifts and multiplies. Unsigned multiplication wraps modulo 2^32.
std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

}  // namespace

// id must be a valid index into kIntrinsics, such as a non-negative result of FindIntrinsic.
const char* IntrinsicName(int id) { return kIntrinsics[id].name; }

// Matching is exact and case-sensitive. Supported names are searched first. The distinct -2 lets a
// caller report a known but unsupported intrinsic differently from an unknown name.
int FindIntrinsic(const std::string& name) {
  for (int id = 0; id < int(std::size(kIntrinsics)); ++id)
    if (name == kIntrinsics[id].name) return id;
  for (const char* other : kUnsupported)
    if (name == other) return -2;
  return -1;
}

// Checks run in order: argument count, then void arguments, then the common shape, then the rule's
// own shape checks. The first failure sets `message` and returns false.
bool ResolveIntrinsic(int id, const std::vector<Shape>& arguments, Shape& result, std::vector<Shape>& converted,
                      std::string& message) {
  const Intrinsic& intrinsic = kIntrinsics[id];
  const int count = int(arguments.size());
  const std::string name = intrinsic.name;
  if (count != intrinsic.arguments) {
    message = "'" + name + "': no matching " + Plural(count) + " intrinsic function";
    return false;
  }
  for (const Shape& shape : arguments) {
    if (shape.isVoid) {
      message = "'" + name + "': cannot take a void argument";
      return false;
    }
  }
  const std::string mismatch = "'" + name + "': no matching " + Plural(count) + " intrinsic function";
  // The shape all arguments of a component-wise call meet in.
  std::optional<Shape> common = arguments[0];
  for (const Shape& shape : arguments) common = common ? CommonShape(*common, shape) : std::nullopt;
  // Dot, Length and Distance count here too, because their arguments must also meet in one shape.
  // Cross, Mul, Transpose, Determinant, Noise and AllAny check shapes themselves.
  const bool componentWise = intrinsic.rule == Rule::Float || intrinsic.rule == Rule::KeepInt ||
                             intrinsic.rule == Rule::Sign || intrinsic.rule == Rule::Test ||
                             intrinsic.rule == Rule::Dot || intrinsic.rule == Rule::Length ||
                             intrinsic.rule == Rule::Distance;
  if (componentWise && !common) {
    message = mismatch;
    return false;
  }
  // Every argument defaults to the common shape, or to the first argument's shape when there is
  // none. The rules below overwrite this where they need to.
  converted.assign(count, common ? *common : arguments[0]);
  switch (intrinsic.rule) {
    case Rule::Float:
    case Rule::KeepInt:
    case Rule::Sign:
    case Rule::Test: {
      // Float and Test convert to float. KeepInt keeps the promoted base. Sign converts to Int
      // when the arguments promote to Int, otherwise to float, and its result is Int either way.
      Base base = intrinsic.rule == Rule::KeepInt ? Promote(arguments) : Base::Float;
      if (intrinsic.rule == Rule::Sign && Promote(arguments) == Base::Int) base = Base::Int;
      // Dereferencing common is sound here because every rule in this case is component-wise.
      // Matrices are rejected because evaluation treats these arguments as vectors through Dot.
      if ((id == kNormalize || id == kReflect) && common->matrix) {
        message = mismatch;
        return false;
      }
      for (Shape& shape : converted) shape.base = base;
      result = converted[0];
      if (intrinsic.rule == Rule::Sign) result.base = Base::Int;
      if (intrinsic.rule == Rule::Test) result.base = Base::Bool;
      return true;
    }
    case Rule::Dot:
    case Rule::Length:
    case Rule::Distance:
      if (common->matrix) {
        message = mismatch;
        return false;
      }
      // Dot keeps the promoted base, so int vectors give an int sum. Length and Distance always
      // convert to float. The result is a scalar of that base.
      for (Shape& shape : converted) shape.base = intrinsic.rule == Rule::Dot ? Promote(arguments) : Base::Float;
      result = ScalarShape(converted[0].base);
      return true;
    case Rule::Cross:
      // Both arguments become float3. A scalar passes the check below and is converted like any
      // other argument.
      converted.assign(2, VectorShape(Base::Float, 3));
      for (const Shape& shape : arguments) {
        if (shape.matrix || (shape.Count() != 3 && shape.Count() != 1)) {
          message = mismatch;
          return false;
        }
      }
      result = converted[0];
      return true;
    case Rule::AllAny:
      // all and any accept an argument of any shape unchanged.
      converted[0] = arguments[0];
      result = ScalarShape(Base::Bool);
      return true;
    case Rule::Noise:
      if (arguments[0].matrix) {
        message = mismatch;
        return false;
      }
      converted[0] = VectorShape(Base::Float, arguments[0].columns);
      result = ScalarShape(Base::Float);
      return true;
    case Rule::Transpose:
    case Rule::Determinant: {
      Shape m = arguments[0];
      // A scalar is treated as a 1×1 matrix. Transpose swaps the dimensions, so a 2×3 gives a 3×2.
      // Determinant also requires a square matrix.
      if (!m.matrix && m.Count() == 1) m = MatrixShape(m.base, 1, 1);
      if (!m.matrix || (intrinsic.rule == Rule::Determinant && m.rows != m.columns)) {
        message = mismatch;
        return false;
      }
      m.base = intrinsic.rule == Rule::Determinant ? Base::Float : m.base;
      converted[0] = m;
      result = intrinsic.rule == Rule::Determinant ? ScalarShape(Base::Float) : MatrixShape(m.base, m.columns, m.rows);
      return true;
    }
    case Rule::Mul: {
      // Bool arguments promote to Int, so the product is integer only when the promoted base is
      // Int. Otherwise it is float.
      const Base base = Promote(arguments) == Base::Int ? Base::Int : Base::Float;
      Shape a = arguments[0], b = arguments[1];
      a.base = b.base = base;
      converted = {a, b};
      // When either side has one component, the result takes the shape of the other side.
      if (a.Count() == 1 || b.Count() == 1) {
        // A scalar scales every component of the other side.
        result = a.Count() == 1 ? b : a;
        return true;
      }
      if (!a.matrix && !b.matrix) {
        // Two vectors of different lengths meet at the shorter one. A float3 and a float4 are both
        // converted to float3, and the result is their scalar dot product.
        converted.assign(2, VectorShape(base, std::min(a.columns, b.columns)));
        result = ScalarShape(base);
        return true;
      }
      const int aColumns = a.matrix ? a.columns : a.columns;
      // A vector on the right counts as a column, so its length must equal a's column count.
      const int bRows = b.matrix ? b.rows : b.columns;
      if (aColumns != bRows) {
        message = mismatch;
        return false;
      }
      // A float2x3 times a float3 gives a float2. A float2 times a float2x4 gives a float4.
      if (!a.matrix) result = VectorShape(base, b.columns);
      else if (!b.matrix) result = VectorShape(base, a.rows);
      else result = MatrixShape(base, a.rows, b.columns);
      return true;
    }
  }
  return false;
}

// Components are read and written row-major in `c`. out.shape is the result shape ResolveIntrinsic
// chose.
Value EvaluateIntrinsic(int id, const Value* args, const Shape& result) {
  Value out;
  out.shape = result;
  const Intrinsic& intrinsic = kIntrinsics[id];
  switch (intrinsic.rule) {
    case Rule::Float:
      // The inverse length multiplies every component. A zero vector gives an infinite inverse, so
      // 0 times it is NaN.
      if (id == kNormalize) {
        const float inverse = 1.0f / std::sqrt(Dot(args[0], args[0]));
        for (int i = 0; i < result.Count(); ++i) out.c[i] = F(args[0].c[i]) * inverse;
        return out;
      }
      if (id == kReflect) {
        // Computes i - 2 * dot(i, n) * n, component by component, in float.
        const float twice = 2.0f * Dot(args[0], args[1]);
        for (int i = 0; i < result.Count(); ++i) out.c[i] = F(args[0].c[i]) - twice * F(args[1].c[i]);
        return out;
      }
      // The remaining float ids share the component loop below. Their result base is Float, so
      // each component goes to Unary or Ternary.
      [[fallthrough]];
    case Rule::KeepInt:
      for (int i = 0; i < result.Count(); ++i) {
        const double a = args[0].c[i];
        // Arguments a call does not have are read as 0.
        const double b = intrinsic.arguments > 1 ? args[1].c[i] : 0;
        const double c = intrinsic.arguments > 2 ? args[2].c[i] : 0;
        if (result.base == Base::Int) out.c[i] = IntComponent(id, a, b, c);
        else if (intrinsic.arguments == 1) out.c[i] = Unary(id, F(a));
        else out.c[i] = Ternary(id, F(a), F(b), F(c));
      }
      return out;
    case Rule::Sign:
      // A NaN component fails both comparisons and gives 0.
      for (int i = 0; i < result.Count(); ++i) out.c[i] = args[0].c[i] > 0 ? 1 : args[0].c[i] < 0 ? -1 : 0;
      return out;
    case Rule::Test:
      for (int i = 0; i < result.Count(); ++i) {
        const double x = args[0].c[i];
        // The bool result is stored as 1 or 0.
        out.c[i] = id == kIsNan ? std::isnan(x) : id == kIsInf ? std::isinf(x) : std::isfinite(x);
      }
      return out;
    case Rule::Dot:
      if (result.base == Base::Int) {
        double sum = 0;
        for (int i = 0; i < args[0].shape.Count(); ++i) sum += args[0].c[i] * args[1].c[i];
        // The sum is taken modulo 2^32 before ConvertComponent fits it to Base::Int.
        out.c[0] = ConvertComponent(std::fmod(sum, 4294967296.0), Base::Int);
      } else {
        out.c[0] = Dot(args[0], args[1]);
      }
      return out;
    case Rule::Length:
      out.c[0] = std::sqrt(Dot(args[0], args[0]));
      return out;
    case Rule::Distance: {
      float sum = 0;
      for (int i = 0; i < args[0].shape.Count(); ++i) {
        const float d = F(args[0].c[i]) - F(args[1].c[i]);
        sum += d * d;
      }
      out.c[0] = std::sqrt(sum);
      return out;
    }
    case Rule::Cross: {
      const double* a = args[0].c;
      const double* b = args[1].c;
      // (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
      out.c[0] = F(a[1]) * F(b[2]) - F(a[2]) * F(b[1]);
      out.c[1] = F(a[2]) * F(b[0]) - F(a[0]) * F(b[2]);
      out.c[2] = F(a[0]) * F(b[1]) - F(a[1]) * F(b[0]);
      return out;
    }
    case Rule::AllAny: {
      bool all = true, any = false;
      for (int i = 0; i < args[0].shape.Count(); ++i) {
        // Any non-zero component counts as true, NaN included.
        all = all && args[0].c[i] != 0;
        any = any || args[0].c[i] != 0;
      }
      out.c[0] = (id == kAll ? all : any) ? 1 : 0;
      return out;
    }
    case Rule::Noise: {
      float coordinates[4] = {};
      // At most four coordinates are passed. Unused slots stay 0.
      const int n = std::min(args[0].shape.Count(), 4);
      for (int i = 0; i < n; ++i) coordinates[i] = F(args[0].c[i]);
      out.c[0] = GradientNoise(coordinates, n);
      return out;
    }
    case Rule::Transpose:
      // For a 2×3 argument the result is 3×2, and out[r * 2 + c] reads the argument's [c * 3 + r].
      // Here result.rows equals the argument's column count.
      for (int r = 0; r < result.rows; ++r)
        for (int c = 0; c < result.columns; ++c) out.c[r * result.columns + c] = args[0].c[c * result.rows + r];
      return out;
    case Rule::Determinant:
      out.c[0] = Determinant(args[0].c, args[0].shape.rows);
      return out;
    case Rule::Mul: {
      const Value& a = args[0];
      const Value& b = args[1];
      const bool integer = result.base == Base::Int;
      // Integer products are taken exactly in double. Float products round each factor and the
      // product to float.
      auto product = [&](double x, double y) { return integer ? x * y : double(F(x) * F(y)); };
      auto finish = [&](double sum) { return integer ? ConvertComponent(std::fmod(sum, 4294967296.0), Base::Int) : sum; };
      // The scalar side is always read at index 0, so it scales every component of the other side.
      if (a.shape.Count() == 1 || b.shape.Count() == 1) {
        for (int i = 0; i < result.Count(); ++i)
          out.c[i] = finish(product(a.c[a.shape.Count() == 1 ? 0 : i], b.c[b.shape.Count() == 1 ? 0 : i]));
        return out;
      }
      if (!a.shape.matrix && !b.shape.matrix) {
        double sum = 0;
        // In float mode the running sum is rounded to float after every addition, as in Dot.
        for (int i = 0; i < a.shape.Count(); ++i) sum = integer ? sum + product(a.c[i], b.c[i]) : F(sum + product(a.c[i], b.c[i]));
        out.c[0] = finish(sum);
        return out;
      }
      // a is rows x inner (a vector is one row), b is inner x columns (a vector is one column).
      const int rows = a.shape.matrix ? a.shape.rows : 1;
      const int inner = a.shape.columns;
      const int columns = b.shape.matrix ? b.shape.columns : 1;
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          double sum = 0;
          for (int k = 0; k < inner; ++k) {
            const double term = product(a.c[r * inner + k], b.c[k * columns + c]);
            sum = integer ? sum + term : F(sum + term);
          }
          out.c[r * columns + c] = finish(sum);
        }
      }
      return out;
    }
  }
  return out;
}

float GradientNoise(const float* coordinates, int count) {
  count = std::clamp(count, 1, 4);
  std::int32_t cell[4] = {};
  float offset[4] = {};
  float fade[4] = {};
  for (int k = 0; k < count; ++k) {
    // Infinite and NaN coordinates are treated as 0.
    const float x = std::isfinite(coordinates[k]) ? coordinates[k] : 0.0f;
    const float whole = std::floor(x);
    // A floor beyond ±2147483520 falls back to cell 0 instead of being converted to int32.
    cell[k] = whole >= 2147483520.0f || whole <= -2147483520.0f ? 0 : std::int32_t(whole);
    offset[k] = x - whole;
    const float f = offset[k];
    // 6f⁵ - 15f⁴ + 10f³ maps 0 to 0, 1 to 1 and 0.5 to 0.5, so blending is continuous across
    // cells.
    fade[k] = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  }
  // The value of each corner of the cell: its gradient (from a hash of the corner) dotted with
  // the way from the corner to the point; then blended by the fade curves.
  float corners[16];
  // Bit k of a corner's index chooses cell[k] or cell[k] + 1 along axis k. For example, count 3
  // gives 8 corners.
  const int cornerCount = 1 << count;
  for (int corner = 0; corner < cornerCount; ++corner) {
    // Each axis folds its corner coordinate and its axis index into the hash. Corners shared by
    // neighbouring cells therefore hash alike.
    std::uint32_t hash = 0x9E3779B9U;
    for (int k = 0; k < count; ++k) {
      const std::uint32_t bit = (corner >> k) & 1;
      hash = Mix(hash ^ ((static_cast<std::uint32_t>(cell[k]) + bit) * 0x85EBCA6BU + std::uint32_t(k)));
    }
    float value = 0;
    for (int k = 0; k < count; ++k) {
      // Byte k of the hash becomes axis k's gradient component: 0 maps to -1 and 255 maps to 1.
      const float gradient = float((hash >> (8 * k)) & 0xFF) / 127.5f - 1.0f;
      // offset minus the corner bit is the signed distance from that corner to the point along
      // axis k. It is zero at the corner itself.
      value += gradient * (offset[k] - float((corner >> k) & 1));
    }
    corners[corner] = value;
  }
  // Blends axis by axis, from the highest down. Corners with bit k set sit `half` entries above
  // their partners. With count 2, axis 1 blends 0 with 2 and 1 with 3, then axis 0 blends 0 with
  // 1.
  for (int k = count - 1; k >= 0; --k) {
    const int half = 1 << k;
    for (int corner = 0; corner < half; ++corner)
      corners[corner] = corners[corner] + fade[k] * (corners[corner + half] - corners[corner]);
  }
  return corners[0];
}

}  // namespace winsim::fx::interp
