// Lowering a vertex or pixel shader's tree to lane code: every value is a list of registers, one
// per component (swizzles, members and constructors only rearrange the list); functions are
// inlined at each call; branches and loops become mask instructions. Effect parameters become
// constant registers in the D3D9 packing, samplers s# registers in the order of first use.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "InterpreterIntrinsics.h"
#include "InterpreterParser.h"
#include "LaneProgram.h"

namespace winsim::fx::lane {
namespace {

using namespace interp;

// Registers are tagged by kind while compiling and laid out at the end: literals, constants,
// variables, temporaries.
constexpr std::uint32_t kTagShift = 30;
// Each register is tagged by kind in its top two bits and numbered within that kind in the low 30
// bits, and Finish turns the pair into a single index. The literal tag is zero, so an operand
// field left at 0 means literal number 0. Run creates Literal(0.0f) first, so that literal is
// always 0.0f.
constexpr std::uint32_t kLiteral = 0u << kTagShift, kConstant = 1u << kTagShift, kVariable = 2u << kTagShift,
                        kTemp = 3u << kTagShift, kIndexMask = (1u << kTagShift) - 1;

// Emit refuses to grow the code past 2^20 instructions. NewVariable and Temp cap each kind at 2^16
// while compiling, and Finish applies the same cap to all kinds together.
constexpr std::size_t kMaxInstructions = 1u << 20;
constexpr std::uint32_t kMaxRegisters = 1u << 16;

// Thrown only by Fail, after the diagnostic has been pushed. CompileStageShader catches it and
// returns nullptr without adding a second message.
struct CompileFailure {};

// One register per component, in the order the tree numbers components. A sampler value has no
// registers and carries its s# index instead, or -1 when it is not a sampler.
struct Val {
  std::vector<std::uint32_t> regs;
  int sampler = -1;  // a sampler's s# register
};

// One place a component of an assignment goes.
struct Write {
  // The index of the component, within the assigned value, that feeds this write. Target renumbers
  // it each time it peels off a swizzle, member or index, so at the top it counts from 0 across
  // the assignment's own components.
  int component = 0;
  std::uint32_t reg = 0;       // the register, or the first of an array's for a scatter
  bool scatter = false;        // an array element chosen at run time
  std::uint32_t index = 0;     // scatter: the index register
  int length = 0, stride = 0;  // scatter: the array's elements and components per element
  std::uint32_t condition = 0; // written only where this register is not zero
  bool conditional = false;
};

// One per inlined call. Its slot, sampler and result registers are fresh variables for this call
// only, so two calls of the same function never share registers.
struct Frame {
  const FunctionCode* function = nullptr;
  std::vector<std::vector<std::uint32_t>> slots;
  std::vector<int> samplers;
  std::vector<std::uint32_t> result;
  bool simple = true;  // returns only at its end: no mask needed for them
};

// Used once per shader: Run fills out_ and hands it back, and the counters are never reset.
class Compiler {
 public:
  Compiler(const interp::Program& tree, const ShaderSource& source, CompileLimits limits, std::vector<Diagnostic>& errors)
      : tree_(tree), source_(source), limits_(limits), errors_(errors) {}

  // The order matters. Literal 0 must exist before anything else, static initializers run before
  // the entry body, and Finish can lay out registers only once every kind has been counted.
  std::shared_ptr<lane::Program> Run() {
    out_ = std::make_shared<lane::Program>();
    out_->kind = tree_.kind;
    const FunctionCode& entry = tree_.functions[tree_.entry];
    out_->entry = entry.name;
    where_ = entry.where;
    Literal(0.0f);  // register 0 exists whatever the program holds
    globals_.assign(tree_.globals.size(), {});
    globalSamplers_.assign(tree_.globals.size(), -1);
    // Static globals take their initial values at the start of every run.
    for (int index : tree_.globalOrder) {
      if (!IsStatic(index)) continue;
      std::vector<std::uint32_t>& regs = GlobalRegisters(index);
      const GlobalCode& global = tree_.globals[index];
      // Temporaries used by the initializer are given back afterwards. The initialized value
      // itself stays in the global's variable registers.
      const std::size_t mark = temps_;
      if (global.initializer) {
        // The variable registers serve as the hint, so most initializers compute straight into
        // them. Store then emits nothing for components that are already in place.
        const Val value = Expr(*global.initializer, regs.data());
        Store(regs, value.regs, false);
      } else {
        for (std::uint32_t reg : regs) Emit(Op::Mov, reg, Literal(0.0f));
      }
      temps_ = mark;
    }
    CompileEntry(entry);
    return Finish();
  }

 private:
  // ---- registers ----
  std::uint32_t Literal(float value) {
    // Literals are keyed by their bit pattern, so 0.0f and -0.0f get separate entries. Indices
    // follow insertion order, which keeps them aligned with literalValues_. Calling Literal(1.0f)
    // twice returns the same register.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    auto [found, added] = literals_.emplace(bits, std::uint32_t(literals_.size()));
    if (added) literalValues_.push_back(value);
    return kLiteral | found->second;
  }
  // Variable registers are never given back. Each one belongs to a single variable, parameter or
  // result slot for the whole program.
  std::uint32_t NewVariable() {
    if (variables_ >= kMaxRegisters) Fail("the shader needs too many registers");
    return kVariable | std::uint32_t(variables_++);
  }
  std::vector<std::uint32_t> Variables(int count) {
    std::vector<std::uint32_t> regs;
    for (int i = 0; i < count; ++i) regs.push_back(NewVariable());
    return regs;
  }
  // Temporaries work like a stack: statements save temps_ and restore it afterwards. maxTemps_
  // keeps the high-water mark, which is what Finish reserves for the temporary area.
  std::uint32_t Temp() {
    if (temps_ >= kMaxRegisters) Fail("the shader needs too many registers");
    const std::uint32_t reg = kTemp | std::uint32_t(temps_++);
    maxTemps_ = std::max(maxTemps_, temps_);
    return reg;
  }
  static bool IsTemp(std::uint32_t reg) { return (reg & ~kIndexMask) == kTemp; }

  // The message is located at the entry function and prefixed with its name. The function never
  // returns, which lets callers such as SamplerOf end without a return value.
  [[noreturn]] void Fail(const std::string& message) {
    errors_.push_back({where_, ErrorCode::SyntaxError, "'" + out_->entry + "': " + message});
    throw CompileFailure{};
  }

  // The returned reference stays valid only until the next Emit, because push_back may reallocate.
  // Callers set aux on it right away.
  Instruction& Emit(Op op, std::uint32_t d, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0,
                    std::uint32_t extra = 0) {
    if (out_->code.size() >= kMaxInstructions) Fail("the shader is too large");
    Instruction in;
    in.op = op;
    in.d = d, in.a = a, in.b = b, in.c = c, in.extra = extra;
    out_->code.push_back(in);
    return out_->code.back();
  }
  // A computed component: into the hint when there is one, else a new temporary.
  std::uint32_t Compute(Op op, const std::uint32_t* hint, int k, std::uint32_t a, std::uint32_t b = 0,
                        std::uint32_t c = 0) {
    // With a hint, the k-th component goes into hint[k], so the hint must have at least one entry
    // per component the caller computes.
    const std::uint32_t d = hint ? hint[k] : Temp();
    Emit(op, d, a, b, c);
    return d;
  }
  // These helpers always write into a fresh temporary and ignore any hint.
  std::uint32_t Op1(Op op, std::uint32_t a) { return Compute(op, nullptr, 0, a); }
  std::uint32_t Op2(Op op, std::uint32_t a, std::uint32_t b) { return Compute(op, nullptr, 0, a, b); }
  std::uint32_t Op3(Op op, std::uint32_t a, std::uint32_t b, std::uint32_t c) { return Compute(op, nullptr, 0, a, b, c); }

  // Writes under the execution mask when inside control flow; plain moves elsewhere.
  bool Masked() const { return depth_ > 0; }
  // Components whose source already is the destination are skipped; this is how hinted results
  // avoid extra moves. A masked move writes only the active lanes.
  void Store(const std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from, bool masked) {
    for (std::size_t k = 0; k < to.size(); ++k)
      if (to[k] != from[k]) Emit(masked ? Op::MovMasked : Op::Mov, to[k], from[k]);
  }

  // ---- shapes ----
  const AggregateType* Aggregate(const Shape& shape) const {
    // Aggregate shapes index the tree's type table; plain shapes give nullptr.
    return shape.IsAggregate() ? &tree_.types[shape.aggregate] : nullptr;
  }
  bool IsSampler(const Shape& shape) const {
    const AggregateType* aggregate = Aggregate(shape);
    return aggregate && aggregate->kind == AggregateType::Kind::Sampler;
  }
  // Flattens a shape into one base per component, in tree component order. For example, struct {
  // float3 p; int i; } gives Float, Float, Float, Int. Samplers add nothing, matching their empty
  // register lists.
  void Bases(const Shape& shape, std::vector<Base>& out) const {
    const AggregateType* aggregate = Aggregate(shape);
    if (!aggregate) {
      out.insert(out.end(), std::size_t(shape.Count()), shape.base);
    } else if (aggregate->kind == AggregateType::Kind::Struct) {
      for (const AggregateType::Member& member : aggregate->members) Bases(member.shape, out);
    } else if (aggregate->kind == AggregateType::Kind::Array) {
      for (int i = 0; i < aggregate->length; ++i) Bases(aggregate->element, out);
    }
  }

  // Conversion to float returns the same register, because int and bool components are already
  // held as whole numbers or 0 and 1. Bool to int is also free. Otherwise ToInt or ToBool is
  // emitted.
  std::uint32_t ConvertBase(std::uint32_t reg, Base from, Base to) {
    if (from == to || to == Base::Float) return reg;
    if (to == Base::Int) return from == Base::Bool ? reg : Op1(Op::ToInt, reg);
    return Op1(Op::ToBool, reg);
  }

  // Uses the same component choice as interp::Convert. From float4x4 to float3x3, output component
  // 4 reads (4/3)*4 + 4%3 = 5. A scalar converted to an aggregate is copied into every flattened
  // component, each with that component's base.
  Val Convert(const Val& value, const Shape& from, const Shape& to) {
    if (IsSampler(to)) return value;
    Val out;
    if (to.IsAggregate()) {
      if (from.IsAggregate()) return value;
      std::vector<Base> bases;
      Bases(to, bases);
      for (Base base : bases) out.regs.push_back(ConvertBase(value.regs[0], from.base, base));
      return out;
    }
    const int count = to.Count();
    for (int i = 0; i < count; ++i) {
      int source;
      if (from.Count() == 1) source = 0;
      else if (from.matrix && to.matrix) source = (i / to.columns) * from.columns + i % to.columns;
      else source = i < from.Count() ? i : 0;
      out.regs.push_back(ConvertBase(value.regs[std::size_t(source)], from.base, to.base));
    }
    return out;
  }

  // ---- globals ----
  bool IsStatic(int global) const {
    // Only globals that come from the source and carry the static storage flag count as static.
    // Every other global is read as an effect parameter.
    const GlobalCode& code = tree_.globals[global];
    return code.source >= 0 && (source_.globals[code.source].storage & kStorageStatic) != 0;
  }

  // Registers are created on first use and cached. Shapes with no components stay empty and come
  // back here each time. Effect parameters take consecutive constant registers in the order they
  // are first read, so an unused parameter takes no constant space.
  std::vector<std::uint32_t>& GlobalRegisters(int global) {
    std::vector<std::uint32_t>& regs = globals_[global];
    if (!regs.empty() || tree_.globals[global].shape.Count() == 0) return regs;
    const GlobalCode& code = tree_.globals[global];
    if (IsStatic(global)) {
      regs = Variables(code.shape.Count());
      return regs;
    }
    // An effect parameter: read from constant registers, as many as its type packs into.
    const Type& type = source_.globals[code.source].type;
    const int first = nextConstant_;
    std::vector<std::pair<int, int>> places;
    Pack(type, first, places);
    // Whole registers per element times the element count, where a non-array counts as one
    // element. A float4x4 packed by rows in an array of 2 takes 4 * 2 = 8.
    const int count = PackedRegisters(type) * std::max(1, type.elements);
    if (first + count > limits_.constantRegisters)
      Fail("'" + code.name + "' does not fit: the parameters need more than " +
           std::to_string(limits_.constantRegisters) + " constant registers");
    nextConstant_ += count;
    out_->constants.push_back({code.name, first, count});
    for (const auto& [reg, component] : places) {
      // Each component gets its own constant register. constantReads records which register and
      // component it is loaded from, and Finish later renumbers the reg field.
      const std::uint32_t r = kConstant | std::uint32_t(constantRegs_++);
      out_->constantReads.push_back({r, std::uint16_t(reg), std::uint8_t(component)});
      regs.push_back(r);
    }
    return regs;
  }

  // The (register, component) of every component of a value of `type` packed from `first`, in
  // the order the tree numbers components.
  static void Pack(const Type& type, int first, std::vector<std::pair<int, int>>& places) {
    // Each array element starts PackedRegisters(element) registers after the last, and each struct
    // member starts on a fresh register. A column-major matrix puts component (r, c) in register
    // at + c, lane r. A row-major one uses register at + r, lane c. Scalars and vectors fill lanes
    // 0 and up of the single register at.
    Type element = type;
    element.elements = 0;
    const int each = PackedRegisters(element);
    for (int e = 0; e < std::max(1, type.elements); ++e) {
      const int at = first + e * each;
      if (element.typeClass == TypeClass::Struct) {
        int member = at;
        for (const fx::Variable& m : element.members) {
          Pack(m.type, member, places);
          member += PackedRegisters(m.type) * std::max(1, m.type.elements);
        }
      } else if (element.typeClass == TypeClass::MatrixColumns) {
        for (int r = 0; r < element.rows; ++r)
          for (int c = 0; c < element.columns; ++c) places.emplace_back(at + c, r);
      } else if (element.typeClass == TypeClass::MatrixRows) {
        for (int r = 0; r < element.rows; ++r)
          for (int c = 0; c < element.columns; ++c) places.emplace_back(at + r, c);
      } else {
        for (int c = 0; c < element.rows * element.columns; ++c) places.emplace_back(at, c);
      }
    }
  }

  // The s# register a sampler's register(sN) names, or -1.
  int ExplicitRegister(const ShaderGlobal& global) const {
    // Accepts 's' or 'S' followed by a number that strtol reads to the end of the string and that
    // lies in [0, limits_.samplers). With 16 samplers, "s12" gives 12, while "s1x" and "s16" give
    // -1.
    const std::string& binding = global.registerBinding;
    if (binding.size() < 2 || (binding[0] != 's' && binding[0] != 'S')) return -1;
    char* end = nullptr;
    const long index = std::strtol(binding.c_str() + 1, &end, 10);
    return end && *end == '\0' && index >= 0 && index < limits_.samplers ? int(index) : -1;
  }

  // Samplers with register(sN) take it; the others the lowest s# no sampler of the file names.
  int SamplerOfGlobal(int global) {
    // A sampler is assigned once and reused from then on. Explicit registers named anywhere in the
    // file are kept free even if their sampler is never read. If every register is taken, find
    // returns the end, index equals limits_.samplers, and the check below fails.
    if (globalSamplers_[global] >= 0) return globalSamplers_[global];
    const std::string& name = tree_.globals[global].name;
    int index = ExplicitRegister(source_.globals[tree_.globals[global].source]);
    if (index < 0) {
      std::vector<bool> taken(std::size_t(limits_.samplers), false);
      for (const ShaderGlobal& other : source_.globals)
        if (int reserved = ExplicitRegister(other); reserved >= 0) taken[std::size_t(reserved)] = true;
      for (std::size_t i = 0; i < out_->samplers.size(); ++i)
        if (!out_->samplers[i].name.empty()) taken[i] = true;
      index = int(std::find(taken.begin(), taken.end(), false) - taken.begin());
    }
    if (index >= limits_.samplers)
      Fail("'" + name + "' does not fit: the shader reads more than " + std::to_string(limits_.samplers) + " samplers");
    // Resizing leaves gaps with empty names, which the search above treats as free. The binding
    // records the global's name and the sampler state from its type.
    if (out_->samplers.size() <= std::size_t(index)) out_->samplers.resize(std::size_t(index) + 1);
    out_->samplers[std::size_t(index)] = SamplerBinding{name, Aggregate(tree_.globals[global].shape)->sampler};
    globalSamplers_[global] = index;
    return index;
  }

  // Looks through conversions. A local works only when its slot was handed a sampler when the
  // function was inlined; anything else ends in Fail.
  int SamplerOf(const Expr& expr) {
    switch (expr.kind) {
      case ExprKind::Global: return SamplerOfGlobal(expr.index);
      case ExprKind::Local:
        if (frames_.back().samplers[expr.index] >= 0) return frames_.back().samplers[expr.index];
        break;
      case ExprKind::Convert: return SamplerOf(*expr.args[0]);
      default: break;
    }
    Fail("a sampler must be a global sampler or a parameter given one");
  }

  // ---- expressions ----
  Val Expr(const interp::Expr& e, const std::uint32_t* hint = nullptr) {
    // The hint is used only by the cases that compute new components: unary, binary, conditional
    // and the component-wise intrinsics. Locals, globals, swizzles, members and literal indices
    // return existing registers without copying, so the result can alias a variable.
    switch (e.kind) {
      case ExprKind::Literal: {
        Val out;
        // Every literal component is stored as a float register, whatever the literal's base.
        for (int k = 0; k < e.shape.Count(); ++k) out.regs.push_back(Literal(float(e.literal.c[k])));
        return out;
      }
      case ExprKind::Local: {
        Val out;
        out.regs = frames_.back().slots[e.index];
        out.sampler = frames_.back().samplers[e.index];
        return out;
      }
      case ExprKind::Global: {
        Val out;
        if (IsSampler(e.shape)) out.sampler = SamplerOfGlobal(e.index);
        else out.regs = GlobalRegisters(e.index);
        return out;
      }
      case ExprKind::Swizzle: {
        const Val inner = Expr(*e.args[0]);
        Val out;
        // No instruction is emitted; a swizzle only picks registers. For v.zx, the result is the
        // registers of components 2 and 0 of v.
        for (int k = 0; k < e.componentCount; ++k) out.regs.push_back(inner.regs[e.components[k]]);
        return out;
      }
      case ExprKind::Member: {
        const Val inner = Expr(*e.args[0]);
        Val out;
        // e.index is the member's first component in the flattened struct, so this takes a slice
        // of the struct's registers.
        out.regs.assign(inner.regs.begin() + e.index, inner.regs.begin() + e.index + e.shape.Count());
        return out;
      }
      case ExprKind::Index: return Index(e);
      case ExprKind::Unary: {
        const Val operand = Expr(*e.args[0]);
        Val out;
        for (int k = 0; k < e.shape.Count(); ++k) {
          const std::uint32_t a = operand.regs[k];
          switch (e.op) {
            case interp::Op::Negate: out.regs.push_back(Compute(Op::Neg, hint, k, a)); break;
            case interp::Op::Not: out.regs.push_back(Compute(Op::Not, hint, k, a)); break;
            default: out.regs.push_back(a); break;
          }
        }
        return out;
      }
      case ExprKind::Binary: {
        const Val a = Expr(*e.args[0]);
        const Val b = Expr(*e.args[1]);
        // The left operand's base decides between float and integer division or modulo. The other
        // operators map the same way for every base.
        const Base base = e.args[0]->shape.base;
        Val out;
        for (int k = 0; k < e.shape.Count(); ++k) out.regs.push_back(Compute(BinaryOp(e.op, base), hint, k, a.regs[k], b.regs[k]));
        return out;
      }
      case ExprKind::Assign: return Assign(e);
      case ExprKind::Increment: return Increment(e);
      case ExprKind::Conditional: {
        const Val test = Expr(*e.args[0]);
        const Val yes = Expr(*e.args[1]);
        const Val no = Expr(*e.args[2]);
        Val out;
        for (int k = 0; k < e.shape.Count(); ++k)
          out.regs.push_back(Compute(Op::Select, hint, k, test.regs[test.regs.size() == 1 ? 0 : k], yes.regs[k], no.regs[k]));
        return out;
      }
      case ExprKind::Construct: {
        std::vector<Base> bases;
        Bases(e.shape, bases);
        Val out;
        for (const auto& arg : e.args) {
          const Val part = Expr(*arg);
          std::vector<Base> partBases;
          Bases(arg->shape, partBases);
          // Components of each argument are converted to the base of the slot they fill, and
          // filling stops once the constructed shape is full. For float4(a.xy, 1, 2), the two
          // swizzled registers come first, then the literal registers.
          for (std::size_t k = 0; k < part.regs.size() && out.regs.size() < bases.size(); ++k)
            out.regs.push_back(ConvertBase(part.regs[k], partBases[k], bases[out.regs.size()]));
        }
        return out;
      }
      case ExprKind::Convert: return Convert(Expr(*e.args[0]), e.args[0]->shape, e.shape);
      case ExprKind::Call: return Call(e);
      case ExprKind::Intrinsic: return Intrinsic(e, hint);
      case ExprKind::Comma:
        // The left operand is compiled only for its instructions; its registers are dropped.
        Expr(*e.args[0]);
        return Expr(*e.args[1]);
    }
    // Reached only for a kind that the switch does not list.
    Fail("internal error: unknown expression");
  }

  static Op BinaryOp(interp::Op op, Base base) {
    switch (op) {
      case interp::Op::Add: return Op::Add;
      case interp::Op::Subtract: return Op::Sub;
      case interp::Op::Multiply: return Op::Mul;
      case interp::Op::Divide: return base == Base::Float ? Op::Div : Op::IntDiv;
      case interp::Op::Modulo: return base == Base::Float ? Op::Fmod : Op::IntMod;
      case interp::Op::Less: return Op::Lt;
      case interp::Op::Greater: return Op::Gt;
      case interp::Op::LessEqual: return Op::Le;
      case interp::Op::GreaterEqual: return Op::Ge;
      case interp::Op::Equal: return Op::Eq;
      case interp::Op::NotEqual: return Op::Ne;
      case interp::Op::LogicalAnd: return Op::And;
      case interp::Op::LogicalOr: return Op::Or;
      default: return Op::Mov;  // bitwise operators are refused for these shaders
    }
  }

  // A subscript's value as a literal when it is one.
  static bool LiteralIndex(const interp::Expr& e, int& index) {
    // Looks through conversions. A literal that is zero or negative gives 0, and fractions are
    // truncated: 2.7 gives 2 and -1 gives 0. The upper bound is left to the callers, which clamp
    // to count - 1.
    const interp::Expr* at = &e;
    while (at->kind == ExprKind::Convert) at = at->args[0].get();
    if (at->kind != ExprKind::Literal) return false;
    const double value = at->literal.c[0];
    index = value > 0 ? int(value) : 0;
    return true;
  }

  // The index clamped into [0, count) as a whole number, as a register.
  std::uint32_t ClampedIndex(std::uint32_t index, int count) {
    // With count 4, an index of 5.6 becomes ToInt 5, then max 5, then min 3.
    const std::uint32_t whole = Op1(Op::ToInt, index);
    return Op2(Op::Min, Op2(Op::Max, whole, Literal(0.0f)), Literal(float(count - 1)));
  }

  // Parts of a subscripted value: `count` elements of `each` components.
  void Parts(const Shape& shape, int& count, int& each) const {
    // An array has length elements of its element's component count. A matrix has rows elements of
    // columns components. A vector has one component per element.
    if (const AggregateType* array = Aggregate(shape)) {
      count = array->length;
      each = array->element.Count();
    } else if (shape.matrix) {
      count = shape.rows;
      each = shape.columns;
    } else {
      count = shape.Count();
      each = 1;
    }
  }

  Val Index(const interp::Expr& e) {
    const Val inner = Expr(*e.args[0]);
    int count, each;
    Parts(e.args[0]->shape, count, each);
    Val out;
    int literal;
    if (LiteralIndex(*e.args[1], literal)) {
      // A literal index past the end picks the last element: v[7] on a float4 reads component 3.
      const int at = std::min(literal, count - 1) * each;
      out.regs.assign(inner.regs.begin() + at, inner.regs.begin() + at + each);
      return out;
    }
    const std::uint32_t index = Expr(*e.args[1]).regs[0];
    if (Aggregate(e.args[0]->shape)) {
      // An array: gather from its registers, copied together first when they are not.
      std::vector<std::uint32_t> regs = inner.regs;
      if (!Contiguous(regs)) {
        const std::vector<std::uint32_t> block = Variables(int(regs.size()));
        Store(block, regs, false);
        regs = block;
      }
      for (int k = 0; k < each; ++k) {
        const std::uint32_t d = Temp();
        // One Gather per component of the element: the index register, the base register of that
        // component in element 0, the stride in extra and the element count in aux.
        Instruction& in = Emit(Op::Gather, d, index, regs[std::size_t(k)], 0, std::uint32_t(each));
        in.aux = std::uint16_t(count);
        out.regs.push_back(d);
      }
      return out;
    }
    // A vector component or matrix row: chosen by comparisons.
    const std::uint32_t clamped = ClampedIndex(index, count);
    for (int k = 0; k < each; ++k) {
      std::uint32_t value = inner.regs[std::size_t(k)];
      for (int part = 1; part < count; ++part)
        value = Op3(Op::Select, Op2(Op::Eq, clamped, Literal(float(part))), inner.regs[std::size_t(part * each + k)], value);
      out.regs.push_back(value);
    }
    return out;
  }

  // Registers of one kind numbered one after another: what Gather and Scatter index.
  static bool Contiguous(const std::vector<std::uint32_t>& regs) {
    // An empty list counts as not contiguous. Tag bits are part of the comparison, so registers of
    // different kinds never count as consecutive.
    if (regs.empty()) return false;
    for (std::size_t k = 1; k < regs.size(); ++k)
      if (regs[k] != regs[0] + k) return false;
    return true;
  }

  // ---- assignments ----
  std::vector<Write> Target(const interp::Expr& e) {
    std::vector<Write> writes;
    switch (e.kind) {
      case ExprKind::Local:
      case ExprKind::Global: {
        const std::vector<std::uint32_t>& regs =
            e.kind == ExprKind::Local ? frames_.back().slots[e.index] : GlobalRegisters(e.index);
        for (std::size_t k = 0; k < regs.size(); ++k) writes.push_back({int(k), regs[k]});
        return writes;
      }
      case ExprKind::Swizzle: {
        // For each swizzle component, the matching inner write is renumbered to its place in the
        // swizzle. For v.zx, write 0 goes to v's component 2 and write 1 to component 0.
        const std::vector<Write> inner = Target(*e.args[0]);
        for (int k = 0; k < e.componentCount; ++k)
          for (Write w : inner)
            if (w.component == e.components[k]) w.component = k, writes.push_back(w);
        return writes;
      }
      case ExprKind::Member: {
        const int count = e.shape.Count();
        for (Write w : Target(*e.args[0]))
          if (w.component >= e.index && w.component < e.index + count) w.component -= e.index, writes.push_back(w);
        return writes;
      }
      case ExprKind::Index: {
        const std::vector<Write> inner = Target(*e.args[0]);
        int count, each;
        Parts(e.args[0]->shape, count, each);
        int literal;
        if (LiteralIndex(*e.args[1], literal)) {
          // A literal index keeps only the chosen element's writes, clamped to the last element
          // just as Index does.
          const int at = std::min(literal, count - 1) * each;
          for (Write w : inner)
            if (w.component >= at && w.component < at + each) w.component -= at, writes.push_back(w);
          return writes;
        }
        const std::uint32_t index = Expr(*e.args[1]).regs[0];
        for (const Write& w : inner)
          if (w.scatter) Fail("an element chosen at run time of an element chosen at run time cannot be written");
        if (Aggregate(e.args[0]->shape)) {
          std::vector<std::uint32_t> regs;
          for (const Write& w : inner) {
            if (w.conditional) Fail("this array element cannot be written");
            regs.push_back(w.reg);
          }
          if (!Contiguous(regs)) Fail("this array element cannot be written");
          // Everything after this point writes through the copy, so the Scatter always uses the
          // index as it was before the value was computed.
          const std::uint32_t kept = Temp();  // the index, kept apart from what the value may change
          Emit(Op::Mov, kept, index);
          for (int k = 0; k < each; ++k) {
            Write w;
            w.component = k;
            w.reg = regs[std::size_t(k)];
            w.scatter = true;
            w.index = kept;
            w.length = count;
            w.stride = each;
            writes.push_back(w);
          }
          return writes;
        }
        // Every part's writes become conditional on the clamped index equal to that part. An
        // existing condition is combined with And, so m[i][j] with both indices known only at run
        // time writes each component under (i==r) And (j==c).
        const std::uint32_t clamped = ClampedIndex(index, count);
        for (int part = 0; part < count; ++part) {
          const std::uint32_t chosen = Op2(Op::Eq, clamped, Literal(float(part)));
          for (Write w : inner) {
            if (w.component < part * each || w.component >= (part + 1) * each) continue;
            w.component -= part * each;
            w.condition = w.conditional ? Op2(Op::And, w.condition, chosen) : chosen;
            w.conditional = true;
            writes.push_back(w);
          }
        }
        return writes;
      }
      default:
        Fail("internal error: not an l-value");
    }
  }

  // A conditional write selects between the new value and the register's current value, then moves
  // the result, so only the chosen component changes. Plain writes are skipped when the value was
  // already computed into the register through the hint.
  void WriteTo(const std::vector<Write>& writes, const Val& value) {
    const bool masked = Masked();
    for (const Write& w : writes) {
      const std::uint32_t source = value.regs[std::size_t(w.component)];
      if (w.scatter) {
        // Scatter takes the index register in d, the source in a and the array's base in b, with
        // the stride in extra and the length in aux.
        Instruction& in = Emit(Op::Scatter, w.index, source, w.reg, 0, std::uint32_t(w.stride));
        in.aux = std::uint16_t(w.length);
      } else if (w.conditional) {
        Emit(masked ? Op::MovMasked : Op::Mov, w.reg, Op3(Op::Select, w.condition, source, w.reg));
      } else if (w.reg != source) {
        Emit(masked ? Op::MovMasked : Op::Mov, w.reg, source);
      }
    }
  }

  static bool StaticWrites(const std::vector<Write>& writes) {
    for (const Write& w : writes)
      if (w.scatter || w.conditional) return false;
    return true;
  }

  // Whether computing `e` straight into the registers of `root` is safe: it neither reads the
  // variable nor calls anything that might.
  static bool Independent(const interp::Expr& e, const interp::Expr& root) {
    if (e.kind == ExprKind::Call) return false;
    if ((e.kind == ExprKind::Local || e.kind == ExprKind::Global) && e.kind == root.kind && e.index == root.index) return false;
    for (const auto& arg : e.args)
      if (!Independent(*arg, root)) return false;
    return true;
  }
  static const interp::Expr& Root(const interp::Expr& e) {
    const interp::Expr* at = &e;
    while (at->kind == ExprKind::Swizzle || at->kind == ExprKind::Member || at->kind == ExprKind::Index) at = at->args[0].get();
    return *at;
  }

  // A plain assignment computes into the destination registers only when four things hold: no mask
  // is active (masked code must leave inactive lanes alone), every write is static, every
  // component is written, and the value does not read the target. A compound assignment reads the
  // target, converts it to the operation's shape, applies the operator component by component and
  // converts the result back.
  Val Assign(const interp::Expr& e) {
    const std::vector<Write> writes = Target(*e.args[0]);
    Val value;
    if (e.op == interp::Op::Assign) {
      std::vector<std::uint32_t> hint;
      if (!Masked() && StaticWrites(writes) && int(writes.size()) == e.shape.Count() && Independent(*e.args[1], Root(*e.args[0]))) {
        hint.resize(writes.size());
        for (const Write& w : writes) hint[std::size_t(w.component)] = w.reg;
      }
      value = Expr(*e.args[1], hint.empty() ? nullptr : hint.data());
    } else {
      const Val right = Expr(*e.args[1]);
      const Val current = Convert(Expr(*e.args[0]), e.shape, e.operation);
      Val result;
      for (int k = 0; k < e.operation.Count(); ++k)
        result.regs.push_back(Op2(BinaryOp(e.op, e.operation.base), current.regs[k], right.regs[k]));
      value = Convert(result, e.operation, e.shape);
    }
    WriteTo(writes, value);
    // For static writes, the destination registers are returned, so a chained assignment reads the
    // stored values. Scatter and conditional writes return the computed value instead.
    if (!StaticWrites(writes)) return value;
    Val out;
    out.regs.resize(writes.size());
    for (const Write& w : writes) out.regs[std::size_t(w.component)] = w.reg;
    return out;
  }

  Val Increment(const interp::Expr& e) {
    const std::vector<Write> writes = Target(*e.args[0]);
    // These registers can be the variable's own, so Mov copies the old value before WriteTo
    // overwrites it. A post-increment returns that copy.
    const Val before = Expr(*e.args[0]);
    Val old, after;
    const bool up = e.op == interp::Op::PreIncrement || e.op == interp::Op::PostIncrement;
    for (std::uint32_t reg : before.regs) {
      old.regs.push_back(Op1(Op::Mov, reg));
      after.regs.push_back(Op2(up ? Op::Add : Op::Sub, reg, Literal(1.0f)));
    }
    WriteTo(writes, after);
    return e.op == interp::Op::PreIncrement || e.op == interp::Op::PreDecrement ? after : old;
  }

  // ---- calls ----
  static bool HasReturn(const Stmt& s) {
    // Searches the whole subtree, including nested blocks and loops.
    if (s.kind == StmtKind::Return) return true;
    for (const auto& child : s.children)
      if (child && HasReturn(*child)) return true;
    return false;
  }
  // A function whose only return is its last statement needs no returned mask.
  static bool Simple(const FunctionCode& function) {
    const std::vector<std::unique_ptr<Stmt>>& body = function.body->children;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (!body[i]) continue;
      const bool last = i + 1 == body.size();
      // A return that is the last top-level statement does not make a function complex, but a
      // return anywhere else does, even a trailing return nested inside an if.
      if (last && body[i]->kind == StmtKind::Return) continue;
      if (HasReturn(*body[i])) return false;
    }
    return true;
  }

  // Sampler slots get no registers; Call fills their s# index later. A void function has an empty
  // result list.
  Frame NewFrame(const FunctionCode& function) {
    Frame frame;
    frame.function = &function;
    frame.slots.resize(std::size_t(function.slotCount));
    frame.samplers.assign(std::size_t(function.slotCount), -1);
    for (int slot = 0; slot < function.slotCount; ++slot)
      if (!IsSampler(function.slotShapes[slot])) frame.slots[slot] = Variables(function.slotShapes[slot].Count());
    if (!function.returnShape.isVoid) frame.result = Variables(function.returnShape.Count());
    frame.simple = Simple(function);
    return frame;
  }

  // inlined_ counts every inlined body in the shader, so a function called 5000 times over fails
  // even with no recursion. A complex function is wrapped in CallBegin/CallEnd and raises depth_,
  // so its stores are masked after an early Return. The frame stays on frames_ for the caller to
  // pop.
  void Body(Frame frame) {
    const bool simple = frame.simple;
    frames_.push_back(std::move(frame));
    if (++inlined_ > 4096) Fail("functions are called too often to be inlined");
    if (!simple) {
      Emit(Op::CallBegin, 0);
      ++depth_;
    }
    Statement(*frames_.back().function->body);
    if (!simple) {
      --depth_;
      Emit(Op::CallEnd, 0);
    }
  }

  // Arguments are handled in parameter order. Sampler parameters take the argument's s# register.
  // In parameters are computed straight into the fresh slot registers, which belong to this call
  // alone, so unmasked moves are enough. Out and inout targets are resolved before the body, and
  // their values are written back after it, converted to each argument's shape.
  Val Call(const interp::Expr& e) {
    const FunctionCode& function = tree_.functions[e.index];
    Frame frame = NewFrame(function);
    struct Back {
      std::size_t parameter;
      std::vector<Write> writes;
    };
    std::vector<Back> backs;
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
      const ParameterCode& parameter = function.parameters[i];
      const interp::Expr& arg = *e.args[i];
      if (IsSampler(parameter.shape)) {
        frame.samplers[i] = SamplerOf(arg);
        continue;
      }
      if (parameter.direction == Direction::In) {
        const Val value = Expr(arg, frame.slots[i].data());
        Store(frame.slots[i], value.regs, false);
        continue;
      }
      backs.push_back({i, Target(arg)});
      if (parameter.direction == Direction::InOut) {
        Store(frame.slots[i], Convert(Expr(arg), arg.shape, parameter.shape).regs, false);
      } else {
        // An out parameter starts at zero, because the body may not write every component.
        for (std::uint32_t reg : frame.slots[i]) Emit(Op::Mov, reg, Literal(0.0f));
      }
    }
    Body(std::move(frame));
    // The frame is moved out before popping so its registers can still be read for the write-backs
    // and the result.
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    for (const Back& back : backs) {
      Val value;
      value.regs = done.slots[back.parameter];
      WriteTo(back.writes, Convert(value, function.parameters[back.parameter].shape, e.args[back.parameter]->shape));
    }
    Val out;
    // The result registers are returned directly; they are fresh variables of this call, so no
    // later call can overwrite them.
    out.regs = done.result;
    return out;
  }

  void CompileEntry(const FunctionCode& entry) {
    Frame frame = NewFrame(entry);
    // Uniform parameters: the compile statement's constants, or the globals they name.
    for (const UniformArgument& uniform : tree_.uniforms) {
      // A uniform bound to a global copies that global's registers, converted to the parameter's
      // shape. Otherwise each component is set from the compile statement's literal value.
      const std::vector<std::uint32_t>& regs = frame.slots[uniform.slot];
      if (uniform.global >= 0) {
        Val value;
        value.regs = GlobalRegisters(uniform.global);
        Store(regs, Convert(value, tree_.globals[uniform.global].shape, entry.parameters[uniform.slot].shape).regs, false);
      } else {
        for (std::size_t k = 0; k < regs.size(); ++k) Emit(Op::Mov, regs[k], Literal(float(uniform.value[k])));
      }
    }
    std::vector<std::uint32_t> inputs;
    for (const StageValue& value : tree_.stageInputs) {
      out_->inputs.push_back(Place(frame, value));
      // Input registers are collected so the output loop below can tell which registers are
      // shared.
      inputs.insert(inputs.end(), out_->inputs.back().regs, out_->inputs.back().regs + value.count);
    }
    for (const StageValue& value : tree_.stageOutputs) {
      // Outputs start at zero (a shader need not write every one), unless they are inputs too.
      const StageRegisters place = Place(frame, value);
      for (int k = 0; k < place.count; ++k)
        if (std::find(inputs.begin(), inputs.end(), place.regs[k]) == inputs.end()) Emit(Op::Mov, place.regs[k], Literal(0.0f));
      out_->outputs.push_back(place);
    }
    Body(std::move(frame));
    frames_.pop_back();
  }

  // A slot below zero means the function's return value. offset and count pick a run of that
  // slot's flattened registers.
  static StageRegisters Place(const Frame& frame, const StageValue& value) {
    StageRegisters place;
    place.semantic = value.semantic;
    place.count = value.count;
    const std::vector<std::uint32_t>& regs = value.slot < 0 ? frame.result : frame.slots[value.slot];
    for (int k = 0; k < value.count; ++k) place.regs[k] = regs[std::size_t(value.offset + k)];
    return place;
  }

  // ---- intrinsics ----
  std::uint32_t Dot(const Val& a, const Val& b, int count) {
    // A multiply followed by a chain of multiply-adds. For count 3: mad(a2, b2, mad(a1, b1,
    // mul(a0, b0))).
    std::uint32_t sum = Op2(Op::Mul, a.regs[0], b.regs[0]);
    for (int k = 1; k < count; ++k) sum = Op3(Op::Mad, a.regs[k], b.regs[k], sum);
    return sum;
  }

  // Cofactor expansion along the first row of a row-major n×n list, with signs alternating by
  // column. For 3×3: m0*det(M0) - m1*det(M1) + m2*det(M2), where each minor drops row 0 and that
  // column.
  std::uint32_t Determinant(const std::vector<std::uint32_t>& m, int n) {
    if (n == 1) return m[0];
    if (n == 2) return Op2(Op::Sub, Op2(Op::Mul, m[0], m[3]), Op2(Op::Mul, m[1], m[2]));
    std::uint32_t sum = 0;
    for (int column = 0; column < n; ++column) {
      std::vector<std::uint32_t> minor;
      for (int r = 1; r < n; ++r)
        for (int c = 0; c < n; ++c)
          if (c != column) minor.push_back(m[std::size_t(r * n + c)]);
      const std::uint32_t term = Op2(Op::Mul, m[std::size_t(column)], Determinant(minor, n - 1));
      if (column == 0) sum = term;
      else sum = Op2(column % 2 == 0 ? Op::Add : Op::Sub, sum, term);
    }
    return sum;
  }

  Val Intrinsic(const interp::Expr& e, const std::uint32_t* hint) {
    // Stage intrinsics such as sampling, derivatives and clip are numbered from
    // kStageIntrinsicBase and handled separately.
    if (e.index >= kStageIntrinsicBase) return StageIntrinsicCall(e);
    const std::string name = IntrinsicName(e.index);
    std::vector<Val> args;
    // Every argument is compiled before the intrinsic is chosen.
    for (const auto& arg : e.args) args.push_back(Expr(*arg));
    const int count = e.shape.Count();
    Val out;
    static const std::map<std::string, Op> kUnary = {
        {"abs", Op::Abs},     {"acos", Op::Acos},   {"asin", Op::Asin},   {"atan", Op::Atan},     {"ceil", Op::Ceil},
        {"cos", Op::Cos},     {"cosh", Op::Cosh},   {"exp", Op::Exp},     {"exp2", Op::Exp2},     {"floor", Op::Floor},
        {"frac", Op::Frac},   {"log", Op::Log},     {"log10", Op::Log10}, {"log2", Op::Log2},     {"round", Op::Round},
        {"rsqrt", Op::Rsqrt}, {"saturate", Op::Saturate}, {"sin", Op::Sin}, {"sinh", Op::Sinh},   {"sqrt", Op::Sqrt},
        {"tan", Op::Tan},     {"tanh", Op::Tanh},   {"trunc", Op::Trunc}, {"isnan", Op::IsNan},   {"isinf", Op::IsInf},
        {"isfinite", Op::IsFinite}, {"sign", Op::Sign},
    };
    static const std::map<std::string, Op> kBinary = {
        {"atan2", Op::Atan2}, {"fmod", Op::Fmod}, {"pow", Op::Pow}, {"min", Op::Min}, {"max", Op::Max},
    };
    // The component-wise intrinsics pass the hint through, so their results can land in an
    // assignment's destination.
    if (auto unary = kUnary.find(name); unary != kUnary.end()) {
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(unary->second, hint, k, args[0].regs[k]));
      return out;
    }
    if (auto binary = kBinary.find(name); binary != kBinary.end()) {
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(binary->second, hint, k, args[0].regs[k], args[1].regs[k]));
      return out;
    }
    if (name == "degrees" || name == "radians") {
      const float scale = name == "degrees" ? 180.0f / 3.14159265358979f : 3.14159265358979f / 180.0f;
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(Op::Mul, hint, k, args[0].regs[k], Literal(scale)));
      return out;
    }
    if (name == "ldexp") {
      // Computes x * exp2(e) per component.
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(Op::Mul, hint, k, args[0].regs[k], Op1(Op::Exp2, args[1].regs[k])));
      return out;
    }
    if (name == "step") {
      // 1 where the second argument is at least the first, else 0.
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(Op::Ge, hint, k, args[1].regs[k], args[0].regs[k]));
      return out;
    }
    if (name == "clamp") {
      for (int k = 0; k < count; ++k)
        out.regs.push_back(Compute(Op::Min, hint, k, Op2(Op::Max, args[0].regs[k], args[1].regs[k]), args[2].regs[k]));
      return out;
    }
    if (name == "lerp") {
      for (int k = 0; k < count; ++k)
        out.regs.push_back(Compute(Op::Mad, hint, k, args[2].regs[k], Op2(Op::Sub, args[1].regs[k], args[0].regs[k]), args[0].regs[k]));
      return out;
    }
    if (name == "smoothstep") {
      for (int k = 0; k < count; ++k) {
        // t = saturate((x - a) / (b - a)) and the result is t*t*(3 - 2t). For a = 0, b = 1, x =
        // 0.5: t = 0.5 and the result is 0.25 * 2 = 0.5.
        const std::uint32_t t = Op1(Op::Saturate, Op2(Op::Div, Op2(Op::Sub, args[2].regs[k], args[0].regs[k]),
                                                      Op2(Op::Sub, args[1].regs[k], args[0].regs[k])));
        const std::uint32_t shape = Op3(Op::Mad, Literal(-2.0f), t, Literal(3.0f));
        out.regs.push_back(Compute(Op::Mul, hint, k, Op2(Op::Mul, t, t), shape));
      }
      return out;
    }
    if (name == "dot") {
      // Uses the first argument's component count; the result is a single register.
      out.regs.push_back(Dot(args[0], args[1], e.args[0]->shape.Count()));
      return out;
    }
    if (name == "length" || name == "distance") {
      Val v = args[0];
      if (name == "distance")
        for (std::size_t k = 0; k < v.regs.size(); ++k) v.regs[k] = Op2(Op::Sub, args[0].regs[k], args[1].regs[k]);
      // distance first replaces the vector with the difference of the two arguments, then both
      // take the square root of its dot product with itself.
      out.regs.push_back(Op1(Op::Sqrt, Dot(v, v, int(v.regs.size()))));
      return out;
    }
    if (name == "normalize") {
      // Multiplies every component by the reciprocal square root of the squared length.
      const std::uint32_t inverse = Op1(Op::Rsqrt, Dot(args[0], args[0], count));
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(Op::Mul, hint, k, args[0].regs[k], inverse));
      return out;
    }
    if (name == "reflect") {
      // twice = -2 dot(i, n), so each component is mad(twice, n, i) = i - 2 dot(i, n) n.
      const std::uint32_t twice = Op2(Op::Mul, Dot(args[0], args[1], count), Literal(-2.0f));
      for (int k = 0; k < count; ++k) out.regs.push_back(Compute(Op::Mad, hint, k, twice, args[1].regs[k], args[0].regs[k]));
      return out;
    }
    if (name == "cross") {
      const auto& a = args[0].regs;
      const auto& b = args[1].regs;
      for (int k = 0; k < 3; ++k) {
        // Cyclic indices: component 0 is a.y*b.z - a.z*b.y, and so on.
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        out.regs.push_back(Compute(Op::Sub, hint, k, Op2(Op::Mul, a[i], b[j]), Op2(Op::Mul, a[j], b[i])));
      }
      return out;
    }
    if (name == "all" || name == "any") {
      const bool all = name == "all";
      // The first component is made a bool, and the remaining components are folded in with And
      // for all or Or for any.
      std::uint32_t result = Op1(Op::ToBool, args[0].regs[0]);
      for (std::size_t k = 1; k < args[0].regs.size(); ++k) result = Op2(all ? Op::And : Op::Or, result, args[0].regs[k]);
      out.regs.push_back(result);
      return out;
    }
    if (name == "transpose") {
      const Shape& m = e.args[0]->shape;
      for (int r = 0; r < e.shape.rows; ++r)
        for (int c = 0; c < e.shape.columns; ++c) out.regs.push_back(args[0].regs[std::size_t(c * m.columns + r)]);
      return out;
    }
    if (name == "determinant") {
      out.regs.push_back(Determinant(args[0].regs, e.args[0]->shape.rows));
      return out;
    }
    if (name == "noise") {
      // noise takes a variable number of operands. They go into the shared operands list, which
      // Finish remaps, and the instruction keeps the start in extra and the count in aux.
      const std::uint32_t at = std::uint32_t(out_->operands.size());
      for (std::uint32_t reg : args[0].regs) out_->operands.push_back(reg);
      const std::uint32_t d = Temp();
      Instruction& in = Emit(Op::Noise, d, 0, 0, 0, at);
      in.aux = std::uint16_t(args[0].regs.size());
      out.regs.push_back(d);
      return out;
    }
    if (name == "mul") return Mul(e, args);
    Fail("'" + name + "': not supported" + std::string(tree_.kind == ShaderKind::Vertex ? " in vertex shaders" : " in pixel shaders"));
  }

  // A scalar on either side multiplies component-wise with broadcast, and two vectors give their
  // dot product. Otherwise a vector acts as a single row on the left or a single column on the
  // right. For mul(v, M) with a float4x4 M, rows is 1, inner 4 and columns 4, so out[c] = sum over
  // k of v[k] * M[k*4 + c].
  Val Mul(const interp::Expr& e, const std::vector<Val>& args) {
    const Shape& a = e.args[0]->shape;
    const Shape& b = e.args[1]->shape;
    Val out;
    if (a.Count() == 1 || b.Count() == 1) {
      for (int k = 0; k < e.shape.Count(); ++k)
        out.regs.push_back(Op2(Op::Mul, args[0].regs[a.Count() == 1 ? 0 : k], args[1].regs[b.Count() == 1 ? 0 : k]));
      return out;
    }
    if (!a.matrix && !b.matrix) {
      out.regs.push_back(Dot(args[0], args[1], a.Count()));
      return out;
    }
    const int rows = a.matrix ? a.rows : 1;
    const int inner = a.columns;
    const int columns = b.matrix ? b.columns : 1;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        std::uint32_t sum = Op2(Op::Mul, args[0].regs[std::size_t(r * inner)], args[1].regs[std::size_t(c)]);
        for (int k = 1; k < inner; ++k)
          sum = Op3(Op::Mad, args[0].regs[std::size_t(r * inner + k)], args[1].regs[std::size_t(k * columns + c)], sum);
        out.regs.push_back(sum);
      }
    }
    return out;
  }

  Val StageIntrinsicCall(const interp::Expr& e) {
    Val out;
    // A sample is stored in out_->samples and the Sample instruction points to it through extra.
    // Its four result components are fresh temporaries.
    if (IsSample(e.index)) {
      SampleOp op;
      op.sampler = SamplerOf(*e.args[0]);
      op.dimension = SampleDimension(e.index);
      op.mode = SampleModeOf(e.index);
      const Val coord = Expr(*e.args[1]);
      op.coordCount = int(coord.regs.size());
      for (int k = 0; k < op.coordCount; ++k) op.coord[k] = coord.regs[std::size_t(k)];
      if (op.mode == SampleMode::Grad) {
        const Val dx = Expr(*e.args[2]);
        const Val dy = Expr(*e.args[3]);
        for (int k = 0; k < 3; ++k) {
          // Gradient registers are padded to three with literal zero, whatever the coordinate
          // count.
          op.ddx[k] = k < int(dx.regs.size()) ? dx.regs[std::size_t(k)] : Literal(0.0f);
          op.ddy[k] = k < int(dy.regs.size()) ? dy.regs[std::size_t(k)] : Literal(0.0f);
        }
      }
      for (int k = 0; k < 4; ++k) out.regs.push_back(op.out[k] = Temp());
      const std::uint32_t at = std::uint32_t(out_->samples.size());
      out_->samples.push_back(op);
      Emit(Op::Sample, 0, 0, 0, 0, at);
      return out;
    }
    std::vector<Val> args;
    for (const auto& arg : e.args) args.push_back(Expr(*arg));
    // A void intrinsic such as clip has no result components.
    const int count = e.shape.isVoid ? 0 : e.shape.Count();
    switch (e.index) {
      case kDdx:
      case kDdy:
        for (int k = 0; k < count; ++k) out.regs.push_back(Op1(e.index == kDdx ? Op::Ddx : Op::Ddy, args[0].regs[k]));
        return out;
      case kFwidth:
        for (int k = 0; k < count; ++k)
          out.regs.push_back(Op2(Op::Add, Op1(Op::Abs, Op1(Op::Ddx, args[0].regs[k])), Op1(Op::Abs, Op1(Op::Ddy, args[0].regs[k]))));
        return out;
      case kClip: {
        // Kill is given one condition: any component below zero. discards marks the program as
        // able to drop pixels.
        std::uint32_t negative = Op2(Op::Lt, args[0].regs[0], Literal(0.0f));
        for (std::size_t k = 1; k < args[0].regs.size(); ++k)
          negative = Op2(Op::Or, negative, Op2(Op::Lt, args[0].regs[k], Literal(0.0f)));
        Emit(Op::Kill, 0, negative);
        out_->discards = true;
        return out;
      }
      case kLit: {
        // Result is (1, max(n.l, 0), 0 when n.l or n.h is negative else pow(n.h, m), 1).
        const std::uint32_t nl = args[0].regs[0], nh = args[1].regs[0], m = args[2].regs[0];
        const std::uint32_t lit = Op2(Op::Or, Op2(Op::Lt, nl, Literal(0.0f)), Op2(Op::Lt, nh, Literal(0.0f)));
        out.regs = {Literal(1.0f), Op2(Op::Max, nl, Literal(0.0f)),
                    Op3(Op::Select, lit, Literal(0.0f), Op2(Op::Pow, nh, m)), Literal(1.0f)};
        return out;
      }
      case kFaceforward: {
        // Keeps n where dot(ng, i) is negative, and takes -n otherwise.
        const std::uint32_t facing = Op2(Op::Lt, Dot(args[2], args[1], count), Literal(0.0f));
        for (int k = 0; k < count; ++k)
          out.regs.push_back(Op3(Op::Select, facing, args[0].regs[k], Op1(Op::Neg, args[0].regs[k])));
        return out;
      }
      case kRefract: {
        const std::uint32_t eta = args[2].regs[0];
        // cosine = dot(n, i). The result is eta*i - (eta*cosine + sqrt(k)) n. Clamping k at zero
        // keeps the sqrt defined in the lanes whose result is then replaced by zero.
        const std::uint32_t cosine = Dot(args[1], args[0], count);
        // k = 1 - eta^2 (1 - (n.i)^2); no refraction when k < 0.
        const std::uint32_t k2 = Op2(Op::Sub, Literal(1.0f),
                                     Op2(Op::Mul, Op2(Op::Mul, eta, eta), Op2(Op::Sub, Literal(1.0f), Op2(Op::Mul, cosine, cosine))));
        const std::uint32_t along = Op3(Op::Mad, eta, cosine, Op1(Op::Sqrt, Op2(Op::Max, k2, Literal(0.0f))));
        const std::uint32_t none = Op2(Op::Lt, k2, Literal(0.0f));
        for (int k = 0; k < count; ++k) {
          const std::uint32_t value = Op2(Op::Sub, Op2(Op::Mul, eta, args[0].regs[k]), Op2(Op::Mul, along, args[1].regs[k]));
          out.regs.push_back(Op3(Op::Select, none, Literal(0.0f), value));
        }
        return out;
      }
      case kColorToUByte4: {
        // Output components take input z, y, x, w in that order, each scaled by the literal before
        // ToInt.
        static const int kOrder[4] = {2, 1, 0, 3};
        for (int k = 0; k < 4; ++k)
          out.regs.push_back(Op1(Op::ToInt, Op2(Op::Mul, args[0].regs[std::size_t(kOrder[k])], Literal(255.001953f))));
        return out;
      }
      default:
        Fail("internal error: unknown intrinsic");
    }
  }

  // ---- statements ----
  void Statement(const Stmt& s) {
    // Temporaries are given back after every statement, so a temporary never holds a value across
    // statements. Anything that must last is kept in variable registers.
    const std::size_t mark = temps_;
    switch (s.kind) {
      case StmtKind::Expression:
        Expr(*s.expr);
        break;
      case StmtKind::Declare: {
        const std::vector<std::uint32_t>& regs = frames_.back().slots[s.slot];
        if (s.expr) {
          // A new variable: its lanes outside the mask hold nothing yet, so plain writes do.
          const Val value = Expr(*s.expr, regs.data());
          Store(regs, value.regs, false);
        } else {
          for (std::uint32_t reg : regs) Emit(Op::Mov, reg, Literal(0.0f));
        }
        break;
      }
      case StmtKind::Block:
        for (const auto& child : s.children)
          if (child) Statement(*child);
        break;
      case StmtKind::If: {
        // If's extra is patched to the Else instruction, or to EndIf when there is no else. Else's
        // extra is patched to EndIf. depth_ is raised so that stores inside the branches are
        // masked.
        const std::uint32_t test = Op1(Op::ToBool, Expr(*s.expr).regs[0]);
        const std::size_t branch = out_->code.size();
        Emit(Op::If, 0, test);
        ++depth_;
        Statement(*s.children[0]);
        if (s.children[1]) {
          // Else is the next instruction, so its position is the current code size.
          out_->code[branch].extra = std::uint32_t(out_->code.size());
          const std::size_t other = out_->code.size();
          Emit(Op::Else, 0, test);
          Statement(*s.children[1]);
          out_->code[other].extra = std::uint32_t(out_->code.size());
        } else {
          out_->code[branch].extra = std::uint32_t(out_->code.size());
        }
        Emit(Op::EndIf, 0);
        --depth_;
        break;
      }
      case StmtKind::For:
      case StmtKind::While:
      case StmtKind::DoWhile:
        Loop(s);
        break;
      case StmtKind::Break:
        // Break and Continue carry no target; they belong to the innermost loop being run.
        Emit(Op::Break, 0);
        break;
      case StmtKind::Continue:
        Emit(Op::Continue, 0);
        break;
      case StmtKind::Return: {
        Frame& frame = frames_.back();
        if (s.expr) {
          // Only a simple frame outside control flow computes straight into the result registers.
          // Anywhere else the result is stored under the mask, so lanes that have already returned
          // keep their value.
          const Val value = Expr(*s.expr, frame.simple && !Masked() ? frame.result.data() : nullptr);
          Store(frame.result, value.regs, Masked());
        }
        // A Return instruction is emitted only inside CallBegin/CallEnd; a simple function falls
        // off its end.
        if (!frame.simple) Emit(Op::Return, 0);
        break;
      }
      case StmtKind::Discard:
        // The condition is literal 1, so every active lane is discarded.
        Emit(Op::Kill, 0, Literal(1.0f));
        out_->discards = true;
        break;
    }
    temps_ = mark;
  }

  void Loop(const Stmt& s) {
    // The site names the function and the loop's source position. Its index goes into LoopBack's
    // aux.
    const int site = int(out_->sites.size());
    out_->sites.push_back("'" + frames_.back().function->name + "' (" + s.where.file + "(" + std::to_string(s.where.line) +
                          "," + std::to_string(s.where.column) + "))");
    // A for loop's initializer runs once, before LoopBegin.
    if (s.kind == StmtKind::For && s.children[0]) Statement(*s.children[0]);
    Emit(Op::LoopBegin, 0);
    ++depth_;
    // head is the first instruction after LoopBegin, which is where LoopBack returns.
    const std::size_t head = out_->code.size();
    std::vector<std::size_t> tests;
    auto test = [&] {
      if (!s.expr) return;
      const std::size_t mark = temps_;
      const std::uint32_t condition = Expr(*s.expr).regs[0];
      tests.push_back(out_->code.size());
      Emit(Op::LoopTest, 0, condition);
      temps_ = mark;
    };
    const Stmt& body = *s.children[s.kind == StmtKind::For ? 1 : 0];
    // for and while loops test before the body; a do-while tests after the body.
    if (s.kind != StmtKind::DoWhile) test();
    Statement(body);
    Emit(Op::LoopRejoin, 0);
    if (s.kind == StmtKind::For && s.step) {
      const std::size_t mark = temps_;
      Expr(*s.step);
      temps_ = mark;
    }
    if (s.kind == StmtKind::DoWhile) test();
    // LoopBack's extra holds head and its aux holds the site.
    Instruction& back = Emit(Op::LoopBack, 0, 0, 0, 0, std::uint32_t(head));
    back.aux = std::uint16_t(site);
    // Every LoopTest is patched to point at the LoopEnd that follows.
    for (std::size_t at : tests) out_->code[at].extra = std::uint32_t(out_->code.size());
    Emit(Op::LoopEnd, 0);
    --depth_;
  }

  // ---- layout ----
  std::shared_ptr<lane::Program> Finish() {
    // Registers are laid out as literals, then constants, then variables, then temporaries. With 3
    // literals, 4 constants, 10 variables and at most 5 temporaries live at once, constants are
    // 3–6, variables 7–16, temporaries 17–21, and the total is 22.
    const std::uint32_t literalCount = std::uint32_t(literalValues_.size());
    const std::uint32_t constantBase = literalCount;
    const std::uint32_t variableBase = constantBase + std::uint32_t(constantRegs_);
    const std::uint32_t tempBase = variableBase + std::uint32_t(variables_);
    const std::uint32_t total = tempBase + std::uint32_t(maxTemps_);
    if (total > kMaxRegisters) Fail("the shader needs too many registers");
    auto place = [&](std::uint32_t reg) {
      const std::uint32_t index = reg & kIndexMask;
      switch (reg & ~kIndexMask) {
        case kLiteral: return index;
        case kConstant: return constantBase + index;
        case kVariable: return variableBase + index;
        default: return tempBase + index;
      }
    };
    // Operands that are not registers live in aux and extra; unused register fields are 0 and
    // land on literal 0.
    for (Instruction& in : out_->code) in.d = place(in.d), in.a = place(in.a), in.b = place(in.b), in.c = place(in.c);
    // Sample operands are kept outside the instructions, so they need the same remapping.
    for (SampleOp& op : out_->samples) {
      for (std::uint32_t& reg : op.coord) reg = place(reg);
      for (std::uint32_t& reg : op.ddx) reg = place(reg);
      for (std::uint32_t& reg : op.ddy) reg = place(reg);
      for (std::uint32_t& reg : op.out) reg = place(reg);
    }
    // Every register reference is remapped, so no tagged register number is left in the program.
    for (std::uint32_t& reg : out_->operands) reg = place(reg);
    for (Program::ConstantRead& read : out_->constantReads) read.reg = place(read.reg);
    for (auto* list : {&out_->inputs, &out_->outputs})
      for (StageRegisters& value : *list)
        for (std::uint32_t& reg : value.regs) reg = place(reg);
    // Literals keep their compile-time indices, which are also their final register numbers.
    for (std::uint32_t i = 0; i < literalCount; ++i) out_->literals.emplace_back(i, literalValues_[i]);
    out_->registerCount = int(total);
    return out_;
  }

  const interp::Program& tree_;
  const ShaderSource& source_;
  CompileLimits limits_;
  std::vector<Diagnostic>& errors_;
  std::shared_ptr<lane::Program> out_;
  Location where_;
  // Maps each literal's float bits to its literal index.
  std::map<std::uint32_t, std::uint32_t> literals_;
  std::vector<float> literalValues_;
  // Counters of variable and temporary registers. temps_ rises and falls with statements, while
  // maxTemps_ only grows.
  std::size_t variables_ = 0, temps_ = 0, maxTemps_ = 0;
  // Constant component registers created so far, which is not the same as the D3D9 constant
  // registers used.
  int constantRegs_ = 0;
  // The next free D3D9 constant register, checked against limits_.constantRegisters.
  int nextConstant_ = 0;
  // Registers of each global, indexed like tree_.globals and filled on first use.
  std::vector<std::vector<std::uint32_t>> globals_;
  // s# register of each sampler global, or -1 until it is first used.
  std::vector<int> globalSamplers_;
  // A deque: inlining a call pushes a frame while the caller still holds a reference to its own.
  std::deque<Frame> frames_;
  // Depth of control flow and complex calls. Any value above zero makes writes masked.
  int depth_ = 0;
  // Total bodies inlined so far, limited to 4096.
  int inlined_ = 0;
};

}  // namespace

// Whole registers one element takes, without its array count. A struct sums its members with their
// array counts. A column-major matrix takes one register per column, a row-major one per row, and
// anything else one. A struct { float3 a; float4x4 b; } with b row-major takes 1 + 4 = 5.
int PackedRegisters(const Type& type) {
  Type element = type;
  element.elements = 0;
  switch (element.typeClass) {
    case TypeClass::Struct: {
      int count = 0;
      for (const fx::Variable& member : element.members) count += PackedRegisters(member.type) * std::max(1, member.type.elements);
      return count;
    }
    case TypeClass::MatrixColumns: return element.columns;
    case TypeClass::MatrixRows: return element.rows;
    default: return 1;
  }
}

// Builds the tree, then lowers it to lane code. Vertex shaders get 256 constant registers and 4
// samplers; pixel shaders use the CompileLimits defaults. A CompileFailure has already recorded
// its diagnostic, while any other exception is reported as out of memory. Every failure returns
// nullptr.
std::shared_ptr<const Program> CompileStageShader(const ShaderSource& source, ShaderKind kind,
                                                  const std::vector<CompileArgument>& arguments,
                                                  std::vector<Diagnostic>& errors) {
  try {
    ProgramBuilder builder(source, errors, kind, &arguments);
    std::unique_ptr<interp::Program> tree = builder.Build();
    if (!tree) return nullptr;
    CompileLimits limits;
    if (kind == ShaderKind::Vertex) {
      limits.constantRegisters = 256;
      limits.samplers = 4;
    }
    return Compiler(*tree, source, limits, errors).Run();
  } catch (const CompileFailure&) {
  } catch (...) {
    errors.push_back({Location{}, ErrorCode::SyntaxError, "out of memory"});
  }
  return nullptr;
}

}  // namespace winsim::fx::lane
