// Running a texture shader's tree: a walk over expressions and statements with one frame of
// locals per call, loops and nesting counted so that no input can hang or exhaust the host.
#include <cmath>
#include <cstdint>

#include "Interpreter.h"
#include "InterpreterAst.h"
#include "InterpreterIntrinsics.h"

namespace winsim::fx {
namespace {

using namespace interp;

// Thrown by Stop after it records the message in error; Evaluate catches it and copies that
// message, so a failed texel unwinds out of any depth of nested calls.
struct RunFailure {};

// Truncates toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
std::int64_t Whole(double value) { return static_cast<std::int64_t>(value); }
// Keeps only the low 32 bits, read as signed. For example, 2147483647 + 1 = 2147483648 becomes
// -2147483648, which gives integer arithmetic its 32-bit wrap-around.
double Wrap(std::int64_t value) {
  return double(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value))));
}

interp::Value Zero(const Shape& shape) {
  interp::Value value;
  value.shape = shape;
  return value;
}

// Float operands are narrowed to float before the operation, so each result is rounded as a 32-bit
// float would be. Every base other than Float, Bool included, takes the integer path. Comparisons
// and logical operators skip both switches and compare the double values directly, giving 1 or 0.
double Arithmetic(Op op, Base base, double a, double b) {
  if (base == Base::Float) {
    const float x = float(a), y = float(b);
    switch (op) {
      case Op::Add: return x + y;
      case Op::Subtract: return x - y;
      case Op::Multiply: return x * y;
      case Op::Divide: return x / y;
      case Op::Modulo: return std::fmod(x, y);
      default: break;
    }
  } else {
    const std::int64_t x = Whole(a), y = Whole(b);
    switch (op) {
      case Op::Add: return Wrap(x + y);
      case Op::Subtract: return Wrap(x - y);
      case Op::Multiply: return Wrap(x * y);
      // Integer division truncates toward zero, so -7 / 2 gives -3, and -7 % 2 below gives -1.
      case Op::Divide: return y == 0 ? 0 : Wrap(x / y);  // a division by zero gives 0 here
      case Op::Modulo: return y == 0 ? 0 : Wrap(x % y);
      // Only the low five bits of the count are used, so 1 << 33 shifts by 1 and gives 2.
      case Op::ShiftLeft: return Wrap(std::int64_t(std::uint32_t(x) << (y & 31)));
      case Op::ShiftRight: return Wrap(std::int32_t(x) >> (y & 31));
      case Op::BitAnd: return Wrap(x & y);
      case Op::BitOr: return Wrap(x | y);
      case Op::BitXor: return Wrap(x ^ y);
      default: break;
    }
  }
  switch (op) {
    case Op::Less: return a < b;
    case Op::Greater: return a > b;
    case Op::LessEqual: return a <= b;
    case Op::GreaterEqual: return a >= b;
    case Op::Equal: return a == b;
    case Op::NotEqual: return a != b;
    case Op::LogicalAnd: return a != 0 && b != 0;
    case Op::LogicalOr: return a != 0 || b != 0;
    default: return 0;
  }
}

// Both operands already have the operation's shape (the builder converts them), so component i of
// a pairs with component i of b. The base is taken from a alone because b has the same base.
interp::Value Combine(Op op, const interp::Value& a, const interp::Value& b, const Shape& result) {
  interp::Value out;
  out.shape = result;
  const Base base = a.shape.base;
  for (int i = 0; i < result.Count(); ++i) out.c[i] = Arithmetic(op, base, a.c[i], b.c[i]);
  return out;
}

}  // namespace

// One evaluator per ShaderRun, reused for every texel. Initialize runs once, then Run once per
// texel. It keeps the globals, the current frame of locals and the counters for loops and depth.
class ShaderRun::Machine {
 public:
  using Value = interp::Value;

  explicit Machine(const Program& program) : program_(program) {}

  // Globals start at zero and are then initialized in globalOrder, so an initializer that reads an
  // earlier global sees its final value. The result is kept as the snapshot that every texel
  // starts from.
  void Initialize() {
    globals_.resize(program_.globals.size());
    for (std::size_t i = 0; i < globals_.size(); ++i) globals_[i] = Zero(program_.globals[i].shape);
    iterations_ = 0;
    for (int index : program_.globalOrder) {
      const GlobalCode& global = program_.globals[index];
      if (global.initializer) globals_[index] = Eval(*global.initializer);
    }
    initialGlobals_ = globals_;
  }

  void Run(const float position[3], const float size[3], float rgba[4]) {
    // Restoring the snapshot keeps writes to globals by one texel from leaking into the next.
    globals_ = initialGlobals_;
    iterations_ = 0;
    const FunctionCode& entry = program_.functions[program_.entry];
    std::vector<Value> frame(entry.slotCount);
    // Entry parameters take the inputs in order, either position or size. Components past the
    // third are filled with 0, and each one is converted to the parameter's base.
    for (std::size_t i = 0; i < entry.parameters.size() && i < program_.inputs.size(); ++i) {
      const float* input = program_.inputs[i] == InputKind::Position ? position : size;
      Value& value = frame[i];
      value.shape = entry.parameters[i].shape;
      for (int k = 0; k < value.shape.Count(); ++k) value.c[k] = ConvertComponent(k < 3 ? input[k] : 0.0f, value.shape.base);
    }
    const Value result = Invoke(entry, frame);
    const int count = result.shape.Count();
    for (int k = 0; k < 4; ++k) {
      // A scalar result fills all four channels. Otherwise missing channels become 0 and a missing
      // alpha becomes 1. For example, float2(r, g) gives (r, g, 0, 1), and a result with no
      // components gives (0, 0, 0, 1).
      const double component = count == 1 ? result.c[0] : k < count ? result.c[k] : (k == 3 ? 1.0 : 0.0);
      rgba[k] = float(ConvertComponent(component, Base::Float));
    }
  }

  std::string error;
  bool ready = false;  // the globals have their initial values

 private:
  enum class Flow { Normal, Break, Continue, Return };

  // Where an assignment writes: components of one stored value.
  struct Ref {
    Value* target = nullptr;
    // Each entry is a component index within target, so one Ref can address up to 16 components,
    // as many as a 4x4 matrix holds.
    std::uint8_t map[16] = {};
    int count = 0;
  };

  // A scoped counter shared by Invoke, Eval, EvalRef and Exec. Every nested evaluation step counts
  // toward kMaxRunDepth, which bounds the host's stack use.
  class Depth {
   public:
    explicit Depth(Machine& machine) : machine_(machine) {
      if (++machine_.depth_ > InterpreterLimits::kMaxRunDepth) machine_.Stop("the shader nests too deeply");
    }
    ~Depth() { --machine_.depth_; }

   private:
    Machine& machine_;
  };

  [[noreturn]] void Stop(const std::string& why) {
    error = why;
    throw RunFailure{};
  }

  // The author learns which limit stopped the shader and in which function the loop stands.
  void Tick() {
    // The count covers all loops of one texel together, because Run resets it and no loop resets
    // it. The message names function_, the function running when the limit is crossed.
    if (++iterations_ > InterpreterLimits::kMaxLoopIterations)
      Stop("loops ran more than " + std::to_string(InterpreterLimits::kMaxLoopIterations) +
           " times for one texel in function '" + function_->name + "' (the interpreter's loop limit)");
  }

  // The caller owns frame, whose first slots hold the arguments. locals_ and function_ are saved
  // and restored around the body so the caller's frame is in use again afterwards. returned_
  // starts as zeros of the return shape, which is the result when the body ends without a return
  // statement.
  Value Invoke(const FunctionCode& function, std::vector<Value>& frame) {
    Depth depth(*this);
    Value* saved = locals_;
    const FunctionCode* savedFunction = function_;
    locals_ = frame.data();
    function_ = &function;
    returned_ = Zero(function.returnShape);
    Exec(*function.body);
    locals_ = saved;
    function_ = savedFunction;
    Value result = returned_;
    return result;
  }

  // Copies the addressed components into a value of the given shape. The count comes from the Ref,
  // not from the shape.
  Value Read(const Ref& ref, const Shape& shape) const {
    Value value;
    value.shape = shape;
    for (int i = 0; i < ref.count; ++i) value.c[i] = ref.target->c[ref.map[i]];
    return value;
  }

  // Each component is converted to the stored variable's base, so writing 2.7 into an int variable
  // stores 2.
  void Write(const Ref& ref, const Value& value) {
    const Base base = ref.target->shape.base;
    for (int i = 0; i < ref.count; ++i) ref.target->c[ref.map[i]] = ConvertComponent(value.c[i], base);
  }

  // Resolves an l-value to its variable and a map of components. Swizzles and indexes compose by
  // looking up the inner map. For a float4x4 m, m[2] maps to 8..11, and m[2].y then maps to 9.
  Ref EvalRef(const Expr& expr) {
    Depth depth(*this);
    Ref ref;
    switch (expr.kind) {
      case ExprKind::Local:
      case ExprKind::Global: {
        ref.target = expr.kind == ExprKind::Local ? &locals_[expr.index] : &globals_[expr.index];
        ref.count = expr.shape.Count();
        for (int i = 0; i < ref.count; ++i) ref.map[i] = std::uint8_t(i);
        return ref;
      }
      case ExprKind::Swizzle: {
        const Ref inner = EvalRef(*expr.args[0]);
        ref.target = inner.target;
        ref.count = expr.componentCount;
        // Components index into the inner map, not into the variable, so nested swizzles such as
        // v.zyx.x address v.z.
        for (int i = 0; i < ref.count; ++i) ref.map[i] = inner.map[expr.components[i]];
        return ref;
      }
      case ExprKind::Index: {
        const Ref inner = EvalRef(*expr.args[0]);
        const Shape& shape = expr.args[0]->shape;
        // The index expression is evaluated after the inner l-value is resolved. A matrix is
        // indexed by row and a vector by component.
        const int index = Clamp(Eval(*expr.args[1]).c[0], shape.matrix ? shape.rows : shape.Count());
        ref.target = inner.target;
        ref.count = expr.shape.Count();
        for (int i = 0; i < ref.count; ++i) ref.map[i] = inner.map[shape.matrix ? index * shape.columns + i : index];
        return ref;
      }
      default:
        Stop("internal error: not a variable");
    }
  }

  // An index out of range reads and writes the nearest element, never outside the value.
  static int Clamp(double index, int count) {
    // Negative or NaN indexes give 0. With 4 elements, 7.5 gives 3 and 2.9 gives 2.
    if (!(index > 0)) return 0;
    return index >= count - 1 ? count - 1 : int(index);
  }

  Value Eval(const Expr& expr) {
    Depth depth(*this);
    switch (expr.kind) {
      case ExprKind::Literal:
        return expr.literal;
      case ExprKind::Local:
        return locals_[expr.index];
      case ExprKind::Global:
        return globals_[expr.index];
      case ExprKind::Swizzle: {
        const Value inner = Eval(*expr.args[0]);
        Value out;
        out.shape = expr.shape;
        for (int i = 0; i < expr.componentCount; ++i) out.c[i] = inner.c[expr.components[i]];
        return out;
      }
      case ExprKind::Index: {
        const Value inner = Eval(*expr.args[0]);
        const Shape& shape = inner.shape;
        const int index = Clamp(Eval(*expr.args[1]).c[0], shape.matrix ? shape.rows : shape.Count());
        Value out;
        out.shape = expr.shape;
        // A matrix index copies one row, component index * columns + i. A vector index copies one
        // component.
        for (int i = 0; i < expr.shape.Count(); ++i) out.c[i] = inner.c[shape.matrix ? index * shape.columns + i : index];
        return out;
      }
      case ExprKind::Unary: {
        Value out = Eval(*expr.args[0]);
        out.shape = expr.shape;
        for (int i = 0; i < out.shape.Count(); ++i) {
          double& c = out.c[i];
          switch (expr.op) {
            // Plus leaves the value unchanged through the default case. The builder never gives
            // these nodes a Bool base, except for Not.
            case Op::Negate: c = out.shape.base == Base::Float ? double(-float(c)) : Wrap(-Whole(c)); break;
            case Op::Not: c = c == 0 ? 1 : 0; break;
            case Op::BitNot: c = Wrap(~Whole(c)); break;
            default: break;
          }
        }
        return out;
      }
      case ExprKind::Binary: {
        const Value a = Eval(*expr.args[0]);
        const Value b = Eval(*expr.args[1]);
        return Combine(expr.op, a, b, expr.shape);
      }
      case ExprKind::Assign: {
        // The target is resolved first, then the right-hand side is evaluated. A compound
        // assignment reads the current value only after the right side has run, so side effects of
        // the right side on the target are seen.
        const Ref ref = EvalRef(*expr.args[0]);
        const Value value = Eval(*expr.args[1]);
        Value result = value;
        if (expr.op != Op::Assign) {
          // The current value is widened to the operation's shape and base, combined, then
          // converted back. For int i = 7, i /= 2.0 computes 7.0 / 2.0 = 3.5 and stores 3.
          const Value current = Convert(Read(ref, expr.shape), expr.operation);
          result = Convert(Combine(expr.op, current, value, expr.operation), expr.shape);
        }
        Write(ref, result);
        // The assignment's value is the stored, converted value, not the right-hand side.
        return Read(ref, expr.shape);
      }
      case ExprKind::Increment: {
        const Ref ref = EvalRef(*expr.args[0]);
        const Value before = Read(ref, expr.shape);
        Value after = before;
        const bool up = expr.op == Op::PreIncrement || expr.op == Op::PostIncrement;
        for (int i = 0; i < after.shape.Count(); ++i) {
          after.c[i] = after.shape.base == Base::Float ? double(float(after.c[i]) + (up ? 1.0f : -1.0f))
                                                       : Wrap(Whole(after.c[i]) + (up ? 1 : -1));
        }
        Write(ref, after);
        // With i = 5, i++ stores 6 and yields 5, while ++i stores 6 and yields 6.
        return expr.op == Op::PreIncrement || expr.op == Op::PreDecrement ? Read(ref, expr.shape) : before;
      }
      case ExprKind::Conditional: {
        // HLSL evaluates both sides and picks per component.
        const Value test = Eval(*expr.args[0]);
        const Value yes = Eval(*expr.args[1]);
        const Value no = Eval(*expr.args[2]);
        Value out;
        out.shape = expr.shape;
        for (int i = 0; i < out.shape.Count(); ++i)
          out.c[i] = test.c[test.shape.Count() == 1 ? 0 : i] != 0 ? yes.c[i] : no.c[i];
        return out;
      }
      case ExprKind::Construct: {
        Value out;
        out.shape = expr.shape;
        int at = 0;
        for (const auto& arg : expr.args) {
          const Value part = Eval(*arg);
          // Arguments are flattened in order into the result's components, each converted to the
          // result's base. Writing stops at 16 components.
          for (int i = 0; i < part.shape.Count() && at < 16; ++i) out.c[at++] = ConvertComponent(part.c[i], out.shape.base);
        }
        return out;
      }
      case ExprKind::Convert:
        return Convert(Eval(*expr.args[0]), expr.shape);
      case ExprKind::Call:
        return Call(expr);
      case ExprKind::Intrinsic: {
        Value args[3];
        // At most three arguments are evaluated. Any further arguments are ignored.
        for (std::size_t i = 0; i < expr.args.size() && i < 3; ++i) args[i] = Eval(*expr.args[i]);
        return EvaluateIntrinsic(expr.index, args, expr.shape);
      }
      case ExprKind::Comma:
        // The left side is evaluated only for its side effects.
        Eval(*expr.args[0]);
        return Eval(*expr.args[1]);
      case ExprKind::Member:  // texture shaders have no structs
        Stop("internal error: not a texture shader");
    }
    return Zero(expr.shape);
  }

  // Arguments are handled left to right. An in parameter gets the argument's value. An out or
  // inout argument is resolved to a Ref before the call: inout starts from the current value
  // converted to the parameter's shape, and out starts at zero.
  Value Call(const Expr& expr) {
    const FunctionCode& function = program_.functions[expr.index];
    std::vector<Value> frame(function.slotCount);
    std::vector<Ref> targets(function.parameters.size());
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
      const ParameterCode& parameter = function.parameters[i];
      const Expr& arg = *expr.args[i];
      if (parameter.direction == Direction::In) {
        frame[i] = Eval(arg);
        continue;
      }
      targets[i] = EvalRef(arg);
      frame[i] = parameter.direction == Direction::InOut ? Convert(Read(targets[i], arg.shape), parameter.shape)
                                                         : Zero(parameter.shape);
    }
    const Value result = Invoke(function, frame);
    // After the call, out and inout parameters are copied back in parameter order, each converted
    // to its argument's shape. If two arguments name the same variable, the later one wins.
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
      if (function.parameters[i].direction != Direction::In)
        Write(targets[i], Convert(frame[i], expr.args[i]->shape));
    }
    return result;
  }

  Flow Exec(const Stmt& statement) {
    Depth depth(*this);
    switch (statement.kind) {
      case StmtKind::Expression:
        Eval(*statement.expr);
        return Flow::Normal;
      case StmtKind::Declare:
        // The slot is reset each time the declaration runs. A local declared in a loop body
        // therefore restarts on every pass.
        locals_[statement.slot] = statement.expr ? Eval(*statement.expr) : Zero(statement.shape);
        return Flow::Normal;
      case StmtKind::Block:
        for (const auto& child : statement.children) {
          if (!child) continue;
          const Flow flow = Exec(*child);
          // Break, Continue and Return end the block and pass outward to the enclosing loop or to
          // Invoke.
          if (flow != Flow::Normal) return flow;
        }
        return Flow::Normal;
      case StmtKind::If: {
        // children[0] is the then branch and children[1] the else branch. Either may be null, and
        // a null branch does nothing.
        const Stmt* branch = Eval(*statement.expr).c[0] != 0 ? statement.children[0].get() : statement.children[1].get();
        return branch ? Exec(*branch) : Flow::Normal;
      }
      case StmtKind::For:
        // The initializer runs once, before the first tick. A missing condition loops until a
        // break, a return or the loop limit.
        if (statement.children[0]) Exec(*statement.children[0]);
        while (true) {
          // The tick comes before the test, so a loop whose condition is false at once still
          // counts one iteration.
          Tick();
          if (statement.expr && Eval(*statement.expr).c[0] == 0) break;
          const Flow flow = Exec(*statement.children[1]);
          if (flow == Flow::Break) break;
          if (flow == Flow::Return) return flow;
          // Continue falls through to the step, just like Normal does.
          if (statement.step) Eval(*statement.step);
        }
        return Flow::Normal;
      case StmtKind::While:
        while (true) {
          Tick();
          if (Eval(*statement.expr).c[0] == 0) break;
          const Flow flow = Exec(*statement.children[0]);
          if (flow == Flow::Break) break;
          if (flow == Flow::Return) return flow;
        }
        return Flow::Normal;
      case StmtKind::DoWhile:
        while (true) {
          Tick();
          const Flow flow = Exec(*statement.children[0]);
          if (flow == Flow::Break) break;
          if (flow == Flow::Return) return flow;
          // The body runs before the first test, and a Continue still reaches the test.
          if (Eval(*statement.expr).c[0] == 0) break;
        }
        return Flow::Normal;
      case StmtKind::Break:
        return Flow::Break;
      case StmtKind::Continue:
        return Flow::Continue;
      case StmtKind::Return:
        // A return with no expression keeps returned_ as it is, which Invoke set to zeros.
        if (statement.expr) returned_ = Eval(*statement.expr);
        return Flow::Return;
      case StmtKind::Discard:
        Stop("internal error: not a texture shader");
    }
    return Flow::Normal;
  }

  const Program& program_;
  std::vector<Value> globals_;
  // The globals as they stand after Initialize, copied back into globals_ at the start of each
  // Run.
  std::vector<Value> initialGlobals_;
  // Points into the frame vector of the call that is running. It is valid only while Invoke for
  // that frame is active.
  Value* locals_ = nullptr;
  const FunctionCode* function_ = nullptr;  // the function whose body runs
  Value returned_;
  // Loop passes taken so far for the current texel, across all loops.
  long iterations_ = 0;
  // Number of nested evaluation steps active now, kept by Depth.
  int depth_ = 0;
};

ShaderRun::ShaderRun(std::shared_ptr<const ShaderProgram> program) : program_(std::move(program)) {}

ShaderRun::~ShaderRun() = default;

bool ShaderRun::Evaluate(const float position[3], const float size[3], float rgba[4]) {
  // The output is cleared first, so a failed texel is left as transparent black.
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
  if (!program_) {
    error_ = "no program";
    return false;
  }
  try {
    // The machine is built on first use and then kept. ready is set only after Initialize returns,
    // so a failing initializer is run again on the next call.
    if (!machine_) machine_ = std::make_unique<Machine>(program_->Code());
    if (!machine_->ready) {
      machine_->Initialize();
      machine_->ready = true;
    }
    machine_->Run(position, size, rgba);
    return true;
  } catch (const RunFailure&) {
    error_ = machine_->error;
  } catch (...) {
    // Any exception other than RunFailure, such as a failed allocation in a frame vector, is
    // reported with this message.
    error_ = "out of memory";
  }
  return false;
}

}  // namespace winsim::fx
