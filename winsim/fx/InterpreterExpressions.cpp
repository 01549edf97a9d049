// Expressions of function bodies: precedence climbing over the tokens, with HLSL's rules for the
// shape and base of every operator, constructor, swizzle and call.
#include <climits>
#include <cstdlib>

#include "InterpreterIntrinsics.h"
#include "InterpreterParser.h"
#include "StageIntrinsics.h"

namespace winsim::fx::interp {
namespace {

// Expression trees may be twice as deep as the parser's nesting limit. Node enforces this so the
// recursive evaluator's depth stays bounded.
constexpr int kMaxTreeDepth = 2 * InterpreterLimits::kMaxNesting;

// Codes the compiler gives these two mistakes; the front end has no names for them.
constexpr ErrorCode kConstTarget = static_cast<ErrorCode>(3025);
constexpr ErrorCode kIntRequired = static_cast<ErrorCode>(3082);
constexpr ErrorCode kLegacyBitwise = static_cast<ErrorCode>(3535);

// One binary operator. A higher precedence binds tighter, and operators with equal precedence
// associate to the left.
struct BinaryOperator {
  const char* text;
  int precedence;
  Op op;
};

constexpr BinaryOperator kBinary[] = {
    {"||", 1, Op::LogicalOr},   {"&&", 2, Op::LogicalAnd},  {"|", 3, Op::BitOr},
    {"^", 4, Op::BitXor},       {"&", 5, Op::BitAnd},       {"==", 6, Op::Equal},
    {"!=", 6, Op::NotEqual},    {"<", 7, Op::Less},         {">", 7, Op::Greater},
    {"<=", 7, Op::LessEqual},   {">=", 7, Op::GreaterEqual}, {"<<", 8, Op::ShiftLeft},
    {">>", 8, Op::ShiftRight},  {"+", 9, Op::Add},          {"-", 9, Op::Subtract},
    {"*", 10, Op::Multiply},    {"/", 10, Op::Divide},      {"%", 10, Op::Modulo},
};

struct AssignOperator {
  const char* text;
  Op op;
};

// Each compound form maps to the arithmetic Op that MakeAssign applies. Plain = is Op::Assign.
constexpr AssignOperator kAssign[] = {
    {"=", Op::Assign},        {"+=", Op::Add},         {"-=", Op::Subtract},   {"*=", Op::Multiply},
    {"/=", Op::Divide},       {"%=", Op::Modulo},      {"<<=", Op::ShiftLeft}, {">>=", Op::ShiftRight},
    {"&=", Op::BitAnd},       {"|=", Op::BitOr},       {"^=", Op::BitXor},
};

// These three ranges depend on the declared order of Op: comparisons from Less to NotEqual, and
// bitwise from ShiftLeft to BitXor. A new Op must keep these runs contiguous.
bool IsComparison(Op op) { return op >= Op::Less && op <= Op::NotEqual; }
bool IsLogical(Op op) { return op == Op::LogicalAnd || op == Op::LogicalOr; }
bool IsBitwise(Op op) { return op >= Op::ShiftLeft && op <= Op::BitXor; }

Shape WithBase(Shape shape, Base base) {
  shape.base = base;
  return shape;
}

}  // namespace

ProgramBuilder::ExprPtr ProgramBuilder::Node(ExprKind kind, const Shape& shape, std::vector<ExprPtr> args,
                                             const Location& where) {
  auto node = std::make_unique<Expr>();
  node->kind = kind;
  node->shape = shape;
  // A node's depth is one more than its deepest argument. For a leaf the loop does not run and the
  // node keeps its initial depth.
  for (const ExprPtr& arg : args) node->depth = std::max(node->depth, arg->depth + 1);
  if (node->depth > kMaxTreeDepth)
    Fail(where, ErrorCode::NestingTooDeep, "expression nests deeper than " + std::to_string(kMaxTreeDepth) + " levels");
  node->args = std::move(args);
  return node;
}

ProgramBuilder::ExprPtr ProgramBuilder::Converted(ExprPtr value, const Shape& to, const Location& where, bool cast) {
  // An expression that already has the target shape is returned as it is, so no Convert node is
  // added. cast selects the explicit conversion rules and message.
  if (value->shape == to) return value;
  if (!CanConvert(value->shape, to, cast)) {
    Fail(where, ErrorCode::CannotConvert,
         std::string(cast ? "cannot convert from '" : "cannot implicitly convert from '") + TypeText(value->shape) +
             "' to '" + TypeText(to) + "'");
  }
  std::vector<ExprPtr> args;
  args.push_back(std::move(value));
  return Node(ExprKind::Convert, to, std::move(args), where);
}

ProgramBuilder::ExprPtr ProgramBuilder::ToBool(ExprPtr value, const Location& where) {
  const Shape shape = WithBase(value->shape, Base::Bool);
  return Converted(std::move(value), shape, where);
}

// Both operands are converted to a common shape whose base is the larger of the two bases, taken
// in the order of the Base enum. bool + bool is done as int. Comparisons give bool of the common
// shape, and logical operators convert both sides to bool first.
ProgramBuilder::ExprPtr ProgramBuilder::MakeBinary(Op op, ExprPtr left, ExprPtr right, const Location& where) {
  const std::optional<Shape> common = CommonShape(left->shape, right->shape);
  if (!common) {
    Fail(where, ErrorCode::TypeMismatch,
         "type mismatch between '" + TypeText(left->shape) + "' and '" + TypeText(right->shape) + "'");
  }
  Base base = std::max(left->shape.base, right->shape.base);
  Shape result;
  if (IsLogical(op)) {
    base = Base::Bool;
    result = WithBase(*common, Base::Bool);
  } else if (IsComparison(op)) {
    result = WithBase(*common, Base::Bool);
  } else {
    if (base == Base::Bool) base = Base::Int;
    if (IsBitwise(op) && base == Base::Float)
      Fail(where, kIntRequired, "int or unsigned int type required");
    // Whenever Stage() is nonzero, bitwise operators are rejected, even on integer operands.
    if (IsBitwise(op) && Stage()) Fail(where, kLegacyBitwise, "Bitwise operations not supported on legacy targets");
    result = WithBase(*common, base);
  }
  const Shape operation = WithBase(*common, base);
  std::vector<ExprPtr> args;
  args.push_back(Converted(std::move(left), operation, where));
  args.push_back(Converted(std::move(right), operation, where));
  ExprPtr node = Node(ExprKind::Binary, result, std::move(args), where);
  node->op = op;
  return node;
}

// Not always yields bool, and the other operators turn bool into int. The operand is converted to
// that shape, so the evaluator's Negate and BitNot see int or float only.
ProgramBuilder::ExprPtr ProgramBuilder::MakeUnary(Op op, ExprPtr operand, const Location& where) {
  if (operand->shape.isVoid) Fail(where, ErrorCode::TypeMismatch, "void value used in an expression");
  if (operand->shape.IsAggregate())
    Fail(where, ErrorCode::TypeMismatch, "'" + TypeText(operand->shape) + "' cannot be used in an operation");
  Shape shape = operand->shape;
  if (op == Op::Not) shape.base = Base::Bool;
  else if (shape.base == Base::Bool) shape.base = Base::Int;
  if (op == Op::BitNot && shape.base == Base::Float) Fail(where, kIntRequired, "int or unsigned int type required");
  if (op == Op::BitNot && Stage()) Fail(where, kLegacyBitwise, "Bitwise operations not supported on legacy targets");
  std::vector<ExprPtr> args;
  args.push_back(Converted(std::move(operand), shape, where));
  ExprPtr node = Node(ExprKind::Unary, shape, std::move(args), where);
  node->op = op;
  return node;
}

// Walks through swizzles, indexes and members down to the root variable and rejects it if it is
// const. Repeated components such as v.xx are rejected at any level. Index values are not checked
// here, because the evaluator clamps them.
void ProgramBuilder::RequireTarget(const Expr& target, const Location& where) {
  const Expr* at = &target;
  while (true) {
    switch (at->kind) {
      case ExprKind::Local:
        if (slotReadOnly_[at->index]) Fail(where, kConstTarget, "l-value specifies const object");
        return;
      case ExprKind::Global:
        if (program_->globals[at->index].readOnly) Fail(where, kConstTarget, "l-value specifies const object");
        return;
      case ExprKind::Swizzle:
        for (int i = 0; i < at->componentCount; ++i)
          for (int j = 0; j < i; ++j)
            if (at->components[i] == at->components[j])
              Fail(where, ErrorCode::InvalidSubscript, "l-value specifies a component more than once");
        at = at->args[0].get();
        break;
      case ExprKind::Index:
      case ExprKind::Member:
        at = at->args[0].get();
        break;
      default:
        Fail(where, ErrorCode::SyntaxError, "not an l-value");
    }
  }
}

ProgramBuilder::ExprPtr ProgramBuilder::MakeAssign(Op op, ExprPtr target, ExprPtr value, const Location& where) {
  RequireTarget(*target, where);
  const Shape shape = target->shape;
  Shape operation = shape;
  // For compound assignment, the value is converted to the operation's shape, and the target is
  // kept as it is. The operation's result must convert back implicitly: int i; i += 1.5 runs in
  // float and then converts to int.
  if (op != Op::Assign) {
    // a op= b computes a op b in the operation's shape and converts back to a.
    const std::optional<Shape> common = CommonShape(shape, value->shape);
    if (!common) Fail(where, ErrorCode::TypeMismatch, "type mismatch");
    Base base = std::max(shape.base, value->shape.base);
    if (base == Base::Bool) base = Base::Int;
    if (IsBitwise(op) && base == Base::Float) Fail(where, kIntRequired, "int or unsigned int type required");
    if (IsBitwise(op) && Stage()) Fail(where, kLegacyBitwise, "Bitwise operations not supported on legacy targets");
    operation = WithBase(*common, base);
    if (!CanConvert(operation, shape, false))
      Fail(where, ErrorCode::CannotConvert,
           "cannot implicitly convert from '" + TypeText(operation) + "' to '" + TypeText(shape) + "'");
  }
  std::vector<ExprPtr> args;
  args.push_back(std::move(target));
  args.push_back(Converted(std::move(value), operation, where));
  ExprPtr node = Node(ExprKind::Assign, shape, std::move(args), where);
  node->op = op;
  node->operation = operation;
  return node;
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseExpression() {
  const Location where = Here();
  ExprPtr left = ParseAssignment();
  // The comma operator is left-associative and takes the shape of its rightmost operand.
  while (Accept(",")) {
    ExprPtr right = ParseAssignment();
    const Shape shape = right->shape;
    std::vector<ExprPtr> args;
    args.push_back(std::move(left));
    args.push_back(std::move(right));
    left = Node(ExprKind::Comma, shape, std::move(args), where);
  }
  return left;
}

// Recursing on the right side makes assignment right-associative, so a = b = c assigns c to b and
// then b to a. A left side that is not an l-value is rejected by RequireTarget inside MakeAssign.
ProgramBuilder::ExprPtr ProgramBuilder::ParseAssignment() {
  Enter();
  ExprPtr left = ParseConditional();
  for (const AssignOperator& assign : kAssign) {
    if (!At(assign.text)) continue;
    const Location where = Here();
    Next();
    ExprPtr right = ParseAssignment();
    left = MakeAssign(assign.op, std::move(left), std::move(right), where);
    break;
  }
  Leave();
  return left;
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseConditional() {
  ExprPtr condition = ParseBinary(1);
  if (!At("?")) return condition;
  const Location where = Here();
  Next();
  Enter();
  ExprPtr yes = ParseAssignment();
  Expect(":");
  ExprPtr no = ParseAssignment();
  Leave();
  const std::optional<Shape> common = CommonShape(yes->shape, no->shape);
  if (!common) Fail(where, ErrorCode::TypeMismatch, "type mismatch between the two sides of '?:'");
  const Shape shape = WithBase(*common, std::max(yes->shape.base, no->shape.base));
  // A scalar condition stays a bool scalar. Any other condition becomes bool in the result's
  // shape, so the choice is made per component.
  const Shape test = WithBase(condition->shape.Count() == 1 ? condition->shape : shape, Base::Bool);
  std::vector<ExprPtr> args;
  args.push_back(Converted(std::move(condition), test, where));
  args.push_back(Converted(std::move(yes), shape, where));
  args.push_back(Converted(std::move(no), shape, where));
  return Node(ExprKind::Conditional, shape, std::move(args), where);
}

// Precedence climbing: the right side is parsed with precedence + 1, so a - b - c becomes (a - b)
// - c, while a + b * c binds b * c first.
ProgramBuilder::ExprPtr ProgramBuilder::ParseBinary(int minimumPrecedence) {
  ExprPtr left = ParseUnary();
  while (true) {
    const BinaryOperator* found = nullptr;
    for (const BinaryOperator& candidate : kBinary)
      if (Peek().kind == TokenKind::Punctuator && At(candidate.text)) found = &candidate;
    if (!found || found->precedence < minimumPrecedence) return left;
    const Location where = Here();
    Next();
    Enter();
    ExprPtr right = ParseBinary(found->precedence + 1);
    Leave();
    left = MakeBinary(found->op, std::move(left), std::move(right), where);
  }
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseUnary() {
  const Location where = Here();
  static const std::pair<const char*, Op> kPrefix[] = {
      {"-", Op::Negate}, {"+", Op::Plus}, {"!", Op::Not}, {"~", Op::BitNot},
      {"++", Op::PreIncrement}, {"--", Op::PreDecrement},
  };
  for (const auto& [text, op] : kPrefix) {
    // The kind check makes sure the matched text is a punctuator token.
    if (!At(text) || Peek().kind != TokenKind::Punctuator) continue;
    Next();
    Enter();
    ExprPtr operand = ParseUnary();
    Leave();
    // Increment nodes keep the operand's own shape and skip MakeUnary, so a bool keeps its base.
    if (op == Op::PreIncrement || op == Op::PreDecrement) {
      RequireTarget(*operand, where);
      const Shape shape = operand->shape;
      std::vector<ExprPtr> args;
      args.push_back(std::move(operand));
      ExprPtr node = Node(ExprKind::Increment, shape, std::move(args), where);
      node->op = op;
      return node;
    }
    return MakeUnary(op, std::move(operand), where);
  }
  // A cast: (type) operand.
  if (At("(")) {
    // It is a cast only when a type follows "(" and is closed by ")" right after, or when that
    // type is vector or matrix. (float)x is a cast, while (float3(1, 2, 3)) is parsed as a
    // parenthesized constructor.
    const bool cast = AtType(1) && (At(")", 2) || Peek(1).text == "vector" || Peek(1).text == "matrix");
    if (cast) {
      Next();
      const Shape shape = ParseType();
      Expect(")");
      Enter();
      ExprPtr operand = ParseUnary();
      Leave();
      return Converted(std::move(operand), shape, where, true);
    }
  }
  return ParsePostfix(ParsePrimary());
}

ProgramBuilder::ExprPtr ProgramBuilder::ParsePostfix(ExprPtr operand) {
  while (true) {
    const Location where = Here();
    if (Accept(".")) {
      const Token& name = Peek();
      if (name.kind != TokenKind::Identifier) Unexpected();
      Next();
      if (operand->shape.IsAggregate()) operand = ParseMember(std::move(operand), name.text, where);
      else operand = ParseSwizzle(std::move(operand), name.text, where);
    } else if (At("[")) {
      Next();
      Enter();
      ExprPtr index = ParseExpression();
      Expect("]");
      Leave();
      const Shape shape = operand->shape;
      const AggregateType* array = Aggregate(shape);
      if (array && array->kind != AggregateType::Kind::Array) Fail(where, ErrorCode::InvalidSubscript, "invalid subscript");
      if (!array && shape.Count() == 1 && !shape.matrix) Fail(where, ErrorCode::InvalidSubscript, "invalid subscript on a scalar");
      if (shape.isVoid) Fail(where, ErrorCode::InvalidSubscript, "invalid subscript");
      // Arrays give their element type, matrices give one row (for a float3x4 m, m[1] is float4),
      // and vectors give one scalar component.
      const Shape result = array          ? array->element
                           : shape.matrix ? VectorShape(shape.base, shape.columns)
                                          : ScalarShape(shape.base);
      std::vector<ExprPtr> args;
      args.push_back(std::move(operand));
      // The index expression is implicitly converted to int.
      args.push_back(Converted(std::move(index), ScalarShape(Base::Int), where));
      operand = Node(ExprKind::Index, result, std::move(args), where);
    } else if (At("++") || At("--")) {
      const Op op = At("++") ? Op::PostIncrement : Op::PostDecrement;
      Next();
      RequireTarget(*operand, where);
      const Shape shape = operand->shape;
      std::vector<ExprPtr> args;
      args.push_back(std::move(operand));
      operand = Node(ExprKind::Increment, shape, std::move(args), where);
      operand->op = op;
    } else {
      return operand;
    }
  }
}

// The result is a scalar for one component and a vector of the component count otherwise. Even a
// scalar accepts .x or .xx, because its Count is 1.
ProgramBuilder::ExprPtr ProgramBuilder::ParseSwizzle(ExprPtr operand, const std::string& text, const Location& where) {
  const Shape shape = operand->shape;
  std::uint8_t components[4];
  int count = 0;
  auto invalid = [&] { Fail(where, ErrorCode::InvalidSubscript, "invalid subscript '" + text + "'"); };
  if (shape.isVoid) invalid();
  if (shape.matrix) {
    // _m00 (from zero) or _11 (from one), repeated.
    std::size_t at = 0;
    while (at < text.size()) {
      if (count == 4 || text[at] != '_') invalid();
      // Forms can be mixed per element. In a float3x3, _m21 and _32 both name row 2 column 1,
      // which is component 2 * 3 + 1 = 7.
      const bool fromZero = at + 1 < text.size() && text[at + 1] == 'm';
      const std::size_t digits = at + (fromZero ? 2 : 1);
      if (digits + 2 > text.size()) invalid();
      const int base = fromZero ? '0' : '1';
      const int row = text[digits] - base, column = text[digits + 1] - base;
      if (row < 0 || row >= shape.rows || column < 0 || column >= shape.columns) invalid();
      components[count++] = std::uint8_t(row * shape.columns + column);
      at = digits + 2;
    }
  } else {
    const std::string xyzw = "xyzw", rgba = "rgba";
    // The first letter picks the xyzw or rgba set, and the whole name must use that set. "xg" is
    // rejected, and so is "z" on a float2.
    const bool colour = !text.empty() && rgba.find(text[0]) != std::string::npos;
    const std::string& set = colour ? rgba : xyzw;
    for (char c : text) {
      const std::size_t component = set.find(c);
      if (count == 4 || component == std::string::npos || int(component) >= shape.Count()) invalid();
      components[count++] = std::uint8_t(component);
    }
  }
  if (count == 0) invalid();
  std::vector<ExprPtr> args;
  args.push_back(std::move(operand));
  ExprPtr node = Node(ExprKind::Swizzle, count == 1 ? ScalarShape(shape.base) : VectorShape(shape.base, count),
                      std::move(args), where);
  for (int i = 0; i < count; ++i) node->components[i] = components[i];
  node->componentCount = std::uint8_t(count);
  return node;
}

ProgramBuilder::ExprPtr ProgramBuilder::ParsePrimary() {
  const Location where = Here();
  const Token& token = Peek();
  if (token.kind == TokenKind::Integer || token.kind == TokenKind::Float) return ParseLiteral();
  if (token.kind == TokenKind::Identifier) {
    if (token.text == "true" || token.text == "false") {
      auto node = Node(ExprKind::Literal, ScalarShape(Base::Bool), {}, where);
      node->literal = MakeScalar(Base::Bool, token.text == "true" ? 1 : 0);
      Next();
      return node;
    }
    if (AtType()) {
      const Shape shape = ParseType();
      if (!At("(")) Fail(where, ErrorCode::SyntaxError, "syntax error: unexpected type name");
      return ParseConstructor(shape, where);
    }
    return ParseName();
  }
  if (At("(")) {
    Next();
    Enter();
    ExprPtr inner = ParseExpression();
    Expect(")");
    Leave();
    return inner;
  }
  Unexpected();
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseLiteral() {
  const Location where = Here();
  const Token& token = Next();
  if (token.kind == TokenKind::Float) {
    auto node = Node(ExprKind::Literal, ScalarShape(Base::Float), {}, where);
    node->literal = MakeScalar(Base::Float, std::strtof(token.text.c_str(), nullptr));
    return node;
  }
  std::string digits = token.text;
  // Suffixes are stripped, and base 0 in strtoull accepts hex with 0x and octal with a leading 0.
  // The low 32 bits are stored as a signed int, so 4294967295u becomes -1, and every integer
  // literal is typed int.
  while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' || digits.back() == 'l' || digits.back() == 'L'))
    digits.pop_back();
  const unsigned long long number = std::strtoull(digits.c_str(), nullptr, 0);
  auto node = Node(ExprKind::Literal, ScalarShape(Base::Int), {}, where);
  node->literal = MakeScalar(Base::Int, double(static_cast<std::int32_t>(static_cast<std::uint32_t>(number))));
  return node;
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseName() {
  const Location where = Here();
  const std::string name = Next().text;
  if (At("(")) return ParseCall(name, where);
  // Inner scopes are searched first, and within a scope the latest declaration is found first, so
  // a local shadows earlier locals and any global. A global is found only when its index is below
  // visibleGlobals_.
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
    for (auto local = scope->rbegin(); local != scope->rend(); ++local) {
      if (local->name != name) continue;
      auto node = Node(ExprKind::Local, Current().slotShapes[local->slot], {}, where);
      node->index = local->slot;
      return node;
    }
  }
  auto global = globalsByName_.find(name);
  if (global != globalsByName_.end() && global->second < visibleGlobals_) {
    const int index = UseGlobal(global->second);
    // The node refers to the index that UseGlobal returns, not to the name lookup's index.
    auto node = Node(ExprKind::Global, program_->globals[index].shape, {}, where);
    node->index = index;
    return node;
  }
  Fail(where, ErrorCode::UndeclaredIdentifier, "undeclared identifier '" + name + "'");
}

std::vector<ProgramBuilder::ExprPtr> ProgramBuilder::ParseArguments() {
  std::vector<ExprPtr> args;
  Expect("(");
  Enter();
  if (!At(")")) {
    do {
      // Arguments are parsed as assignments, so a comma separates arguments and is not a comma
      // operator.
      args.push_back(ParseAssignment());
    } while (Accept(","));
  }
  Expect(")");
  Leave();
  return args;
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseConstructor(const Shape& shape, const Location& where) {
  std::vector<ExprPtr> args = ParseArguments();
  int count = 0;
  for (const ExprPtr& arg : args) {
    if (arg->shape.isVoid) Fail(where, ErrorCode::TypeMismatch, "void value used in an expression");
    if (arg->shape.IsAggregate())
      Fail(where, ErrorCode::TypeMismatch, "'" + TypeText(arg->shape) + "' cannot be used in a constructor");
    count += arg->shape.Count();
  }
  // A single scalar argument is a cast to the whole shape. Otherwise the components must add up
  // exactly: float4(v.xy, 0, 1) supplies 2 + 1 + 1 = 4.
  if (args.size() == 1 && count == 1) return Converted(std::move(args[0]), shape, where, true);
  if (count != shape.Count())
    Fail(where, ErrorCode::ConstructorArguments, "incorrect number of arguments to numeric-type constructor");
  return Node(ExprKind::Construct, shape, std::move(args), where);
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseCall(const std::string& name, const Location& where) {
  std::vector<ExprPtr> args = ParseArguments();
  auto functions = functionsByName_.find(name);
  // User functions are looked up before intrinsics, so a user function with an intrinsic's name
  // takes over the name. FindIntrinsic returns -2 for a name that is known but unsupported, and
  // any other negative result for an unknown name.
  if (functions == functionsByName_.end()) {
    if (Stage()) {
      if (name == "sincos") return ParseSinCos(std::move(args), where);
      if (const int stage = FindStageIntrinsic(name); stage >= 0)
        return ParseStageIntrinsic(stage, name, std::move(args), where);
    }
    const int intrinsic = FindIntrinsic(name);
    if (intrinsic == -2) Fail(where, ErrorCode::SyntaxError, "'" + name + "': not supported" + In());
    for (const ExprPtr& arg : args)
      if (arg->shape.IsAggregate())
        Fail(where, ErrorCode::NoMatchingFunction, "'" + name + "': no matching " + std::to_string(args.size()) +
                                                       (args.size() == 1 ? " parameter" : " parameters") + " intrinsic function");
    if (intrinsic < 0) Fail(where, ErrorCode::UndeclaredIdentifier, "undeclared identifier '" + name + "'");
    std::vector<Shape> shapes, converted;
    for (const ExprPtr& arg : args) shapes.push_back(arg->shape);
    Shape result;
    std::string message;
    if (!ResolveIntrinsic(intrinsic, shapes, result, converted, message))
      Fail(where, ErrorCode::NoMatchingFunction, message);
    for (std::size_t i = 0; i < args.size(); ++i) args[i] = Converted(std::move(args[i]), converted[i], where);
    ExprPtr node = Node(ExprKind::Intrinsic, result, std::move(args), where);
    node->index = intrinsic;
    return node;
  }
  // Overloads: the one whose parameters take the arguments with the fewest conversions.
  int best = -1, bestCost = INT_MAX;
  for (int candidate : functions->second) {
    const Function& declaration = source_.functions[candidate].declaration;
    if (declaration.parameters.size() != args.size()) continue;
    int cost = 0;
    // Costs per argument: 0 for an exact match, 1 for the same component count in another shape,
    // and 2 for a different count. An argument that cannot be converted removes the candidate.
    // With f(int) and f(float), an int argument picks f(int) at cost 0.
    for (std::size_t i = 0; i < args.size() && cost < INT_MAX; ++i) {
      const std::optional<Shape> shape = ShapeOf(declaration.parameters[i].type);
      if (!shape || !CanConvert(args[i]->shape, *shape, false)) cost = INT_MAX;
      else if (!(*shape == args[i]->shape)) cost += shape->Count() == args[i]->shape.Count() ? 1 : 2;
    }
    // The comparison is strict, so among equal costs the candidate listed first wins.
    if (cost < bestCost) best = candidate, bestCost = cost;
  }
  if (best < 0) {
    Fail(where, ErrorCode::NoMatchingFunction,
         "'" + name + "': no matching " + std::to_string(args.size()) + " parameter function");
  }
  const int callee = UseFunction(best, where);
  const FunctionCode& code = program_->functions[callee];
  const Shape result = code.returnShape;
  const std::vector<ParameterCode> parameters = code.parameters;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (parameters[i].direction == Direction::In) {
      args[i] = Converted(std::move(args[i]), parameters[i].shape, where);
      continue;
    }
    // Out and inout arguments are not converted in the tree. They must be l-values, and the
    // parameter's shape must convert back to the argument's, since the evaluator converts on the
    // way in and on the way out.
    RequireTarget(*args[i], where);
    if (!CanConvert(parameters[i].shape, args[i]->shape, false))
      Fail(where, ErrorCode::CannotConvert,
           "cannot implicitly convert from '" + TypeText(parameters[i].shape) + "' to '" + TypeText(args[i]->shape) + "'");
  }
  // The callee is recorded only while a function body is being parsed, when function_ is not
  // negative.
  if (function_ >= 0) Current().callees.push_back(callee);
  ExprPtr node = Node(ExprKind::Call, result, std::move(args), where);
  node->index = callee;
  return node;
}

ProgramBuilder::ExprPtr ProgramBuilder::ParseInitializer(const Shape& shape) {
  const Location where = Here();
  // Without braces, the value is converted implicitly to the declared shape.
  if (!At("{")) return Converted(ParseAssignment(), shape, where);
  // { a, { b, c }, d }: the components of every item in order, braces only group.
  std::vector<ExprPtr> items;
  int depth = 0, count = 0;
  // depth counts open braces. After an inner closing brace a comma is optional, and the loop ends
  // when the outermost brace closes. float2x2 m = {{1, 2}, {3, 4}} gives four items.
  do {
    if (Accept("{")) {
      ++depth;
      continue;
    }
    if (At("}")) {
      Next();
      --depth;
      if (depth > 0) Accept(",");
      continue;
    }
    items.push_back(ParseAssignment());
    if (items.back()->shape.isVoid) Fail(where, ErrorCode::TypeMismatch, "void value used in an expression");
    count += items.back()->shape.Count();
    if (!At("}")) Expect(",");
  } while (depth > 0);
  if (count != shape.Count())
    Fail(where, ErrorCode::ConstructorArguments, "incorrect number of values in the initializer");
  // The items keep their own bases. The evaluator's Construct step converts each component to the
  // declared base.
  return Node(ExprKind::Construct, shape, std::move(items), where);
}

}  // namespace winsim::fx::interp
