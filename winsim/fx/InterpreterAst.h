// The tree the interpreter runs: expressions and statements of HLSL function bodies with their
// shapes decided when parsed, so that running them needs no look-up and no type checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterValue.h"

namespace winsim::fx::interp {

enum class ExprKind : std::uint8_t {
  Literal,      // literal
  Local,        // index: the slot in the function's frame
  Global,       // index: the global
  Swizzle,      // args[0], components
  Index,        // args[0] (vector or matrix), args[1] (int scalar): a component or a row
  Unary,        // op, args[0] already of the operation's shape
  Binary,       // op, args[0] and args[1] already of one operation shape
  Assign,       // op (Assign or the arithmetic of a compound assignment), args[0] target,
                // args[1] the value in `operation` shape
  Increment,    // op, args[0] target
  Conditional,  // args[0] condition (bool, same count as the result or scalar), args[1], args[2]
  Construct,    // args: their components in order make the value
  Convert,      // args[0] to shape
  Call,         // index: the function; args in the parameters' shapes (out ones are targets)
  Intrinsic,    // index: the intrinsic; args converted as it asks
  Comma,        // args[0] then args[1]
};

enum class Op : std::uint8_t {
  Add, Subtract, Multiply, Divide, Modulo, ShiftLeft, ShiftRight, BitAnd, BitOr, BitXor,
  Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual, LogicalAnd, LogicalOr,
  Negate, Plus, Not, BitNot,
  PreIncrement, PreDecrement, PostIncrement, PostDecrement,
  Assign,
};

struct Expr {
  ExprKind kind = ExprKind::Literal;
  Op op = Op::Assign;
  Shape shape;
  Shape operation;  // Assign: the shape a compound assignment computes in
  int index = 0;
  int depth = 1;  // of the tree below, limited so that running it cannot nest without bound
  std::uint8_t components[16] = {};
  std::uint8_t componentCount = 0;
  Value literal;
  std::vector<std::unique_ptr<Expr>> args;
};

enum class StmtKind : std::uint8_t {
  Expression,  // expr
  Declare,     // slot = expr (converted), or zero without one
  Block,       // children in order
  If,          // expr; children[0] then, children[1] else (may be null)
  For,         // children[0] init (may be null), expr condition (may be null), step, children[1]
  While,       // expr, children[0]
  DoWhile,     // children[0], expr
  Break,
  Continue,
  Return,      // expr (null in void functions), already of the return shape
};

struct Stmt {
  StmtKind kind = StmtKind::Block;
  int slot = 0;
  Shape shape;
  std::unique_ptr<Expr> expr;
  std::unique_ptr<Expr> step;
  std::vector<std::unique_ptr<Stmt>> children;
};

enum class Direction : std::uint8_t { In, Out, InOut };

struct ParameterCode {
  std::string name;
  Shape shape;
  Direction direction = Direction::In;
};

struct FunctionCode {
  std::string name;
  Shape returnShape;
  std::vector<ParameterCode> parameters;  // slots 0..n-1 of the frame
  int slotCount = 0;
  std::vector<Shape> slotShapes;
  std::unique_ptr<Stmt> body;
  std::vector<int> callees;  // functions this one calls
};

struct GlobalCode {
  std::string name;
  Shape shape;
  bool readOnly = false;
  std::unique_ptr<Expr> initializer;  // null: zero
};

// What the entry point's parameters receive.
enum class InputKind : std::uint8_t { Position, TexelSize };

struct Program {
  std::vector<GlobalCode> globals;      // the ones the code reads
  std::vector<int> globalOrder;         // the order their initializers run in: as declared
  std::vector<FunctionCode> functions;  // the ones reachable from the entry
  int entry = 0;
  std::vector<InputKind> inputs;        // one per parameter of the entry
};

}  // namespace winsim::fx::interp
