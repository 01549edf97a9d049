// Vertex and pixel shaders as lane code: a register bytecode whose every instruction works on one
// component of 16 lanes (vertices or pixels) at once, with execution masks for branches, loops,
// returns and discard. CompileStageShader builds it once from an effect file's function; a
// LaneMachine runs it over batch after batch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Diagnostic.h"
#include "Effect.h"
#include "Interpreter.h"
#include "InterpreterAst.h"
#include "StageIntrinsics.h"

namespace winsim::fx::lane {

constexpr int kLanes = 16;
using Mask = std::uint32_t;
constexpr Mask kAllLanes = (Mask{1} << kLanes) - 1;

// One component of every lane.
struct alignas(64) Register {
  float v[kLanes];
};

enum class Op : std::uint8_t {
  // d = f(a, b, c), lane by lane
  Mov, MovMasked, Select, Add, Sub, Mul, Div, Mad, Min, Max, Neg, Abs, Floor, Ceil, Frac, Trunc, Round, Sqrt,
  Rsqrt, Rcp, Exp, Exp2, Log, Log2, Log10, Pow, Sin, Cos, Tan, Asin, Acos, Atan, Atan2, Sinh, Cosh, Tanh, Fmod,
  Saturate, Sign, Lt, Le, Gt, Ge, Eq, Ne, Not, And, Or, IsNan, IsInf, IsFinite, ToInt, ToBool, IntDiv, IntMod,
  Ddx, Ddy,
  Noise,    // d = noise of operands[extra .. extra + aux)
  Gather,   // d = register (b + clamp(a) * extra) of aux elements
  Scatter,  // register (b + clamp(d) * extra) of aux elements = a where active
  Sample,   // samples[extra]
  Kill,     // lanes where a is not zero are discarded
  // control: extra is a jump target, landing on the instruction it names
  If,          // push the control mask; keep lanes where a is not zero; none left: jump (Else/EndIf)
  Else,        // the lanes of the enclosing mask where a is zero; none left: jump (EndIf)
  EndIf,       // pop
  LoopBegin,   // keep the break and continue masks the loop starts with
  LoopTest,    // lanes where a is zero leave the loop; none left: jump (LoopEnd)
  Break, Continue,
  LoopRejoin,  // the lanes that continued come back for the step
  LoopBack,    // count an iteration (aux: the loop's site); lanes left: jump back
  LoopEnd,     // the masks the loop started with
  CallBegin,   // keep the returned mask the inlined function starts with
  Return,
  CallEnd,
};

struct Instruction {
  Op op = Op::Mov;
  std::uint16_t aux = 0;  // a count, or a loop's site
  std::uint32_t d = 0, a = 0, b = 0, c = 0;
  std::uint32_t extra = 0;
};

// A texture read of the program's sampler `sampler` (its s# register).
struct SampleOp {
  int sampler = 0;
  int dimension = 1;  // 0 1D, 1 2D, 2 3D, 3 CUBE
  interp::SampleMode mode = interp::SampleMode::Plain;
  std::uint32_t coord[4] = {};  // bias, lod and proj modes have four coordinates
  int coordCount = 0;
  std::uint32_t ddx[3] = {}, ddy[3] = {};  // Grad
  std::uint32_t out[4] = {};
};

// A stage input or output: its semantic and the registers of its components.
struct StageRegisters {
  interp::Semantic semantic;
  std::uint32_t regs[4] = {};
  int count = 0;
};

// An effect parameter the shader reads, and the constant registers it is given: the float4
// registers [first, first + count) in the packing of D3D9 shaders (see PackedRegisters).
struct ConstantBinding {
  std::string name;
  int first = 0;
  int count = 0;
};

// A sampler the shader reads, at its s# register: the one its register(sN) names, or the lowest
// free one in the order of first use. Registers no sampler takes have an empty name.
struct SamplerBinding {
  std::string name;
  interp::SamplerDimension dimension = interp::SamplerDimension::Any;
};

struct Program {
  interp::ShaderKind kind = interp::ShaderKind::Pixel;
  std::string entry;
  std::vector<Instruction> code;
  int registerCount = 0;
  std::vector<std::pair<std::uint32_t, float>> literals;  // registers that always hold a value
  struct ConstantRead {
    std::uint32_t reg;
    std::uint16_t constant;   // the float4 register c#
    std::uint8_t component;
  };
  std::vector<ConstantRead> constantReads;
  std::vector<ConstantBinding> constants;
  std::vector<SamplerBinding> samplers;
  std::vector<StageRegisters> inputs, outputs;
  std::vector<SampleOp> samples;
  std::vector<std::uint32_t> operands;
  std::vector<std::string> sites;  // where each loop is, for the messages of runs that pass a limit
  bool discards = false;           // the shader has discard or clip
};

// Float4 registers one element of a value of this type takes, packed as D3D9 shaders pack their
// constants: a scalar or vector one; a column-major RxC matrix C (one per column), a row-major
// one R (one per row); a struct its members' in turn; an array its elements'.
int PackedRegisters(const Type& type);

struct CompileLimits {
  int constantRegisters = 224;  // ps_3_0; vertex shaders have 256
  int samplers = 16;            // vertex shaders have 4
};

// Compiles `function` of the source as the vertex or pixel shader of profile `profile` with the
// compile statement's arguments. Null with the reasons (in the compiler's form) in `errors`.
// Never throws.
std::shared_ptr<const Program> CompileStageShader(const ShaderSource& source, interp::ShaderKind kind,
                                                  const std::vector<CompileArgument>& arguments,
                                                  std::vector<Diagnostic>& errors);

// The textures a running shader reads.
struct SampleInput {
  const SampleOp* op = nullptr;
  const float* coord[4] = {};
  const float* ddx[3] = {};
  const float* ddy[3] = {};
  bool quads = false;  // pixel lanes in 2x2 quads: implicit derivatives come from them
};
class TextureUnit {
 public:
  virtual void Sample(const SampleInput& input, Mask active, float* out[4]) = 0;

 protected:
  ~TextureUnit() = default;
};

// The runner of one program, one batch after another; one per thread. Inputs are written into
// InputRegisters before Run, outputs read from OutputRegisters after.
class LaneMachine {
 public:
  LaneMachine();
  ~LaneMachine();

  // Prepares for `program` (literal registers) if it is not the one in hand; then the constant
  // registers `constants` (float4 each, `count` of them) reach the registers that read them.
  void Load(const std::shared_ptr<const Program>& program, const float (*constants)[4], int count);
  float* Reg(std::uint32_t index) { return registers_[index].v; }

  // Runs the program for the lanes of `valid` (pixels: 2x2 quads, lane 4q + 2y + x). False when
  // it ran past a limit, with Error() saying where; the draw is then given up.
  bool Run(Mask valid, TextureUnit* textures);
  // Lanes that were discarded in the last run.
  Mask Killed() const { return killed_; }
  const std::string& Error() const { return error_; }

 private:
  std::shared_ptr<const Program> program_;
  std::vector<Register> registers_;
  std::vector<Mask> controlStack_, returnStack_, loopStack_;  // loops keep two masks each
  Mask killed_ = 0;
  std::string error_;
};

}  // namespace winsim::fx::lane
