// Running lane code: one pass over the instructions per batch, each instruction a loop over the
// lanes. Branches narrow an execution mask instead of jumping per lane; writes to variables
// under a partial mask keep the other lanes' values. Loops are counted so that no shader hangs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "InterpreterIntrinsics.h"
#include "LaneProgram.h"

namespace winsim::fx::lane {
namespace {

// Runs a compiled lane program over one batch of lanes, with every register holding one float per
// lane. Load binds the program, rebuilding and seeding registers only when the program changes,
// and refreshes constant reads on every call, so it must run before Run. Run treats each lane as
// live while it is in the control mask and not yet returned, broken, continued or killed. If, loop
// and call instructions push the outer masks on three stacks and restore them at their closing
// instruction. Only MovMasked, Scatter, Kill and the flow instructions look at the active mask;
// every other instruction writes all lanes.
constexpr long kMaxLoopIterations = InterpreterLimits::kMaxLoopIterations;

// Writes every lane, masked or not. Each lane reads its inputs before writing, so d may be the
// same register as a source.
template <class F>
inline void Map1(float* d, const float* a, F f) {
  for (int l = 0; l < kLanes; ++l) d[l] = f(a[l]);
}
template <class F>
inline void Map2(float* d, const float* a, const float* b, F f) {
  for (int l = 0; l < kLanes; ++l) d[l] = f(a[l], b[l]);
}
template <class F>
inline void Map3(float* d, const float* a, const float* b, const float* c, F f) {
  for (int l = 0; l < kLanes; ++l) d[l] = f(a[l], b[l], c[l]);
}

// Bit l is set when lane l is nonzero, and NaN counts as nonzero. For example, lanes {0, 2, NaN,
// 0, ...} give 0b110.
Mask NonZero(const float* a) {
  Mask mask = 0;
  for (int l = 0; l < kLanes; ++l) mask |= Mask(a[l] != 0.0f) << l;
  return mask;
}

// An index held in a float register, clamped into [0, count).
inline int Clamp(float index, std::uint32_t count) {
  // The negated comparison sends negatives and NaN to 0. With count 4, an index of 2.7 gives 2 and
  // 9 gives 3.
  if (!(index > 0.0f)) return 0;
  return index >= float(count - 1) ? int(count - 1) : int(index);
}

// NaN becomes 0 and out-of-range values saturate to the int32 limits; all other values truncate
// toward zero, so -2.7 gives -2.
inline float ToInt(float x) {
  if (std::isnan(x)) return 0.0f;
  if (x >= 2147483647.0f) return 2147483647.0f;
  if (x <= -2147483648.0f) return -2147483648.0f;
  return std::trunc(x);
}

}  // namespace

LaneMachine::LaneMachine() = default;
LaneMachine::~LaneMachine() = default;

// program must be non-null. Registers are rebuilt and literals refilled only for a different
// program; reloading the same program keeps the register contents.
void LaneMachine::Load(const std::shared_ptr<const Program>& program, const float (*constants)[4], int count) {
  if (program_ != program) {
    program_ = program;
    registers_.assign(std::size_t(program->registerCount), Register{});
    for (const auto& [reg, value] : program->literals) std::fill_n(registers_[reg].v, kLanes, value);
  }
  for (const Program::ConstantRead& read : program->constantReads) {
    // Constant indices at or past count read as 0 instead of indexing past the array.
    const float value = read.constant < count ? constants[read.constant][read.component] : 0.0f;
    std::fill_n(registers_[read.reg].v, kLanes, value);
  }
}

bool LaneMachine::Run(Mask valid, TextureUnit* textures) {
  const Program& program = *program_;
  Register* R = registers_.data();
  controlStack_.clear();
  returnStack_.clear();
  loopStack_.clear();
  // control holds the lanes whose enclosing If/Else conditions are true. returned, broke and
  // continued collect the lanes parked by Return, Break/LoopTest and Continue.
  Mask control = valid, returned = 0, broke = 0, continued = 0;
  killed_ = 0;
  Mask active = valid;
  // A single count covers every back edge of every loop in the batch, not one count per loop.
  long iterations = 0;
  // Must be called after any of the masks changes, because every masked op and every skip decision
  // reads active.
  auto update = [&] { active = control & ~returned & ~broke & ~continued & ~killed_; };
  const Instruction* code = program.code.data();
  const std::size_t size = program.code.size();
  for (std::size_t pc = 0; pc < size; ++pc) {
    const Instruction& in = code[pc];
    float* d = R[in.d].v;
    const float* a = R[in.a].v;
    const float* b = R[in.b].v;
    const float* c = R[in.c].v;
    switch (in.op) {
      case Op::Mov: std::memcpy(d, a, sizeof(Register)); break;
      case Op::MovMasked:
        // With no lane masked off, one whole-register copy replaces the per-lane loop.
        if (active == valid) {
          std::memcpy(d, a, sizeof(Register));
        } else {
          for (int l = 0; l < kLanes; ++l)
            if (active >> l & 1) d[l] = a[l];
        }
        break;
      case Op::Select: Map3(d, a, b, c, [](float x, float y, float z) { return x != 0.0f ? y : z; }); break;
      case Op::Add: Map2(d, a, b, [](float x, float y) { return x + y; }); break;
      case Op::Sub: Map2(d, a, b, [](float x, float y) { return x - y; }); break;
      case Op::Mul: Map2(d, a, b, [](float x, float y) { return x * y; }); break;
      case Op::Div: Map2(d, a, b, [](float x, float y) { return x / y; }); break;
      case Op::Mad: Map3(d, a, b, c, [](float x, float y, float z) { return x * y + z; }); break;
      // fmin and fmax return the non-NaN operand when only one operand is NaN.
      case Op::Min: Map2(d, a, b, [](float x, float y) { return std::fmin(x, y); }); break;
      case Op::Max: Map2(d, a, b, [](float x, float y) { return std::fmax(x, y); }); break;
      case Op::Neg: Map1(d, a, [](float x) { return -x; }); break;
      case Op::Abs: Map1(d, a, [](float x) { return std::fabs(x); }); break;
      case Op::Floor: Map1(d, a, [](float x) { return std::floor(x); }); break;
      case Op::Ceil: Map1(d, a, [](float x) { return std::ceil(x); }); break;
      // Uses floor, so -0.25 gives 0.75, not -0.25.
      case Op::Frac: Map1(d, a, [](float x) { return x - std::floor(x); }); break;
      case Op::Trunc: Map1(d, a, [](float x) { return std::trunc(x); }); break;
      case Op::Round: Map1(d, a, [](float x) { return std::round(x); }); break;
      case Op::Sqrt: Map1(d, a, [](float x) { return std::sqrt(x); }); break;
      case Op::Rsqrt: Map1(d, a, [](float x) { return 1.0f / std::sqrt(x); }); break;
      case Op::Rcp: Map1(d, a, [](float x) { return 1.0f / x; }); break;
      case Op::Exp: Map1(d, a, [](float x) { return std::exp(x); }); break;
      case Op::Exp2: Map1(d, a, [](float x) { return std::exp2(x); }); break;
      case Op::Log: Map1(d, a, [](float x) { return std::log(x); }); break;
      case Op::Log2: Map1(d, a, [](float x) { return std::log2(x); }); break;
      case Op::Log10: Map1(d, a, [](float x) { return std::log10(x); }); break;
      case Op::Pow: Map2(d, a, b, [](float x, float y) { return std::pow(x, y); }); break;
      case Op::Sin: Map1(d, a, [](float x) { return std::sin(x); }); break;
      case Op::Cos: Map1(d, a, [](float x) { return std::cos(x); }); break;
      case Op::Tan: Map1(d, a, [](float x) { return std::tan(x); }); break;
      case Op::Asin: Map1(d, a, [](float x) { return std::asin(x); }); break;
      case Op::Acos: Map1(d, a, [](float x) { return std::acos(x); }); break;
      case Op::Atan: Map1(d, a, [](float x) { return std::atan(x); }); break;
      case Op::Atan2: Map2(d, a, b, [](float x, float y) { return std::atan2(x, y); }); break;
      case Op::Sinh: Map1(d, a, [](float x) { return std::sinh(x); }); break;
      case Op::Cosh: Map1(d, a, [](float x) { return std::cosh(x); }); break;
      case Op::Tanh: Map1(d, a, [](float x) { return std::tanh(x); }); break;
      case Op::Fmod: Map2(d, a, b, [](float x, float y) { return std::fmod(x, y); }); break;
      case Op::Saturate:
        Map1(d, a, [](float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); });
        break;
      // NaN fails both comparisons and gives 0.
      case Op::Sign: Map1(d, a, [](float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }); break;
      case Op::Lt: Map2(d, a, b, [](float x, float y) { return x < y ? 1.0f : 0.0f; }); break;
      case Op::Le: Map2(d, a, b, [](float x, float y) { return x <= y ? 1.0f : 0.0f; }); break;
      case Op::Gt: Map2(d, a, b, [](float x, float y) { return x > y ? 1.0f : 0.0f; }); break;
      case Op::Ge: Map2(d, a, b, [](float x, float y) { return x >= y ? 1.0f : 0.0f; }); break;
      case Op::Eq: Map2(d, a, b, [](float x, float y) { return x == y ? 1.0f : 0.0f; }); break;
      case Op::Ne: Map2(d, a, b, [](float x, float y) { return x != y ? 1.0f : 0.0f; }); break;
      case Op::Not: Map1(d, a, [](float x) { return x == 0.0f ? 1.0f : 0.0f; }); break;
      case Op::And: Map2(d, a, b, [](float x, float y) { return x != 0.0f && y != 0.0f ? 1.0f : 0.0f; }); break;
      case Op::Or: Map2(d, a, b, [](float x, float y) { return x != 0.0f || y != 0.0f ? 1.0f : 0.0f; }); break;
      case Op::IsNan: Map1(d, a, [](float x) { return std::isnan(x) ? 1.0f : 0.0f; }); break;
      case Op::IsInf: Map1(d, a, [](float x) { return std::isinf(x) ? 1.0f : 0.0f; }); break;
      case Op::IsFinite: Map1(d, a, [](float x) { return std::isfinite(x) ? 1.0f : 0.0f; }); break;
      case Op::ToInt: Map1(d, a, ToInt); break;
      case Op::ToBool: Map1(d, a, [](float x) { return x != 0.0f ? 1.0f : 0.0f; }); break;
      // A zero divisor gives 0. Otherwise the quotient truncates, so 7 / -2 gives -3. IntMod keeps
      // the sign of the dividend, so -7 mod 3 gives -1.
      case Op::IntDiv: Map2(d, a, b, [](float x, float y) { return y == 0.0f ? 0.0f : ToInt(x / y); }); break;
      case Op::IntMod: Map2(d, a, b, [](float x, float y) { return y == 0.0f ? 0.0f : std::fmod(x, y); }); break;
      case Op::Ddx:
        // Within each 2x2 quad (lanes 4q + 2y + x): the right pixel of the row minus the left.
        for (int l = 0; l < kLanes; ++l) {
          // Both lanes of a row get the same value. Lane 3 uses row 2 and computes a[3] - a[2].
          const int row = (l & ~1);
          d[l] = a[row + 1] - a[row];
        }
        break;
      case Op::Ddy:
        for (int l = 0; l < kLanes; ++l) {
          // The top pixel of the column is subtracted from the bottom one. Lane 6 uses column 4
          // and computes a[6] - a[4]. Indices stay in range only when kLanes is a multiple of 4.
          const int column = (l & ~3) + (l & 1);
          d[l] = a[column + 2] - a[column];
        }
        break;
      case Op::Noise: {
        float coordinates[4];
        float out[kLanes];
        for (int l = 0; l < kLanes; ++l) {
          // aux is the coordinate count, which fits the 4-slot buffer only when aux is at most 4.
          // The coordinate registers are listed in operands starting at extra.
          for (int k = 0; k < in.aux; ++k) coordinates[k] = R[program.operands[in.extra + k]].v[l];
          out[l] = interp::GradientNoise(coordinates, in.aux);
        }
        // Results are staged in out, so d may be one of the coordinate registers without changing
        // later lanes' inputs.
        std::memcpy(d, out, sizeof out);
        break;
      }
      case Op::Gather: {
        float out[kLanes];
        // A register array starts at register b, has aux elements and a stride of extra registers.
        // With b=10, extra=4, aux=3 and index 2.5, lane l reads register 18.
        for (int l = 0; l < kLanes; ++l) out[l] = R[in.b + std::uint32_t(Clamp(a[l], in.aux)) * in.extra].v[l];
        std::memcpy(d, out, sizeof out);
        break;
      }
      case Op::Scatter: {
        // Scatter takes its index from the d field and writes only active lanes, leaving the other
        // lanes' elements unchanged.
        const float* index = R[in.d].v;
        for (int l = 0; l < kLanes; ++l)
          if (active >> l & 1) R[in.b + std::uint32_t(Clamp(index[l], in.aux)) * in.extra].v[l] = a[l];
        break;
      }
      case Op::Sample: {
        const SampleOp& op = program.samples[in.extra];
        SampleInput input;
        input.op = &op;
        for (int k = 0; k < op.coordCount; ++k) input.coord[k] = R[op.coord[k]].v;
        if (op.mode == interp::SampleMode::Grad) {
          // Explicit gradients are wired up only in Grad mode, three per direction.
          for (int k = 0; k < 3; ++k) input.ddx[k] = R[op.ddx[k]].v, input.ddy[k] = R[op.ddy[k]].v;
        }
        input.quads = program.kind == interp::ShaderKind::Pixel;
        float* out[4] = {R[op.out[0]].v, R[op.out[1]].v, R[op.out[2]].v, R[op.out[3]].v};
        if (textures) {
          // Passes valid, not active, so every valid lane is sampled even inside a branch; the
          // quad-based sampling in pixel shaders may need all four pixels of each quad.
          textures->Sample(input, valid, out);
        } else {
          // With no texture unit bound, every output channel reads 0.
          for (float* channel : out) std::fill_n(channel, kLanes, 0.0f);
        }
        break;
      }
      case Op::Kill:
        // Only active lanes whose condition is nonzero are killed, and they stay killed for the
        // rest of the batch.
        killed_ |= active & NonZero(a);
        update();
        break;
      case Op::If:
        controlStack_.push_back(control);
        control &= NonZero(a);
        update();
        // When no lane remains, execution jumps to extra; the loop's ++pc makes it land exactly on
        // extra.
        if (!active) pc = in.extra - 1;
        break;
      case Op::Else:
        // Reads the mask saved by If without popping it, so EndIf can still restore it. Lanes with
        // a zero condition take this branch.
        control = controlStack_.back() & ~NonZero(a);
        update();
        if (!active) pc = in.extra - 1;
        break;
      case Op::EndIf:
        control = controlStack_.back();
        controlStack_.pop_back();
        update();
        break;
      case Op::LoopBegin:
        // The outer loop's masks are saved so a nested loop starts and ends without disturbing
        // them.
        loopStack_.push_back(broke);
        loopStack_.push_back(continued);
        break;
      case Op::LoopTest:
        // Active lanes whose condition is zero leave the loop by joining broke.
        broke |= active & ~NonZero(a);
        update();
        if (!active) pc = in.extra - 1;
        break;
      case Op::Break:
        broke |= active;
        update();
        break;
      case Op::Continue:
        continued |= active;
        update();
        break;
      case Op::LoopRejoin:
        // Restores continued to the outer value saved at LoopBegin, so lanes that continued take
        // part in the next iteration.
        continued = loopStack_.back();
        update();
        break;
      case Op::LoopBack:
        if (++iterations > kMaxLoopIterations) {
          // sites[aux] names the loop's source location. Returning false stops the batch midway,
          // leaving the registers partly written.
          error_ = program.sites[in.aux] + ": loops ran more than " + std::to_string(kMaxLoopIterations) +
                   " times for one batch";
          return false;
        }
        // Jumps back only while some lane is still active; otherwise execution falls through to
        // LoopEnd.
        if (active) pc = in.extra - 1;
        break;
      case Op::LoopEnd:
        // Pops in the reverse of LoopBegin's push order: continued first, then broke.
        continued = loopStack_.back();
        loopStack_.pop_back();
        broke = loopStack_.back();
        loopStack_.pop_back();
        update();
        break;
      case Op::CallBegin:
        // Saving the caller's returned mask lets a Return inside a call park lanes only until
        // CallEnd.
        returnStack_.push_back(returned);
        break;
      case Op::Return:
        returned |= active;
        update();
        break;
      case Op::CallEnd:
        returned = returnStack_.back();
        returnStack_.pop_back();
        update();
        break;
    }
  }
  return true;
}

}  // namespace winsim::fx::lane
