// The tree the interpreter runs: expressions and statements of HLSL function bodies with their
// shapes decided when parsed, so that running them needs no look-up and no type checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Diagnostic.h"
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
  Member,       // args[0] (a struct), index: the member's first component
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
  Discard,     // pixel shaders: the pixel is not written
};

struct Stmt {
  StmtKind kind = StmtKind::Block;
  Location where;  // loops: where they start, for the messages of runs past the limit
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
  Location where;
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
  int source = -1;                    // in ShaderSource::globals
};

// What the entry point's parameters receive.
enum class InputKind : std::uint8_t { Position, TexelSize };

// The kinds of shader a program is built for: texture shaders run on the tree walker and take
// only numbers; vertex and pixel shaders also take structs, arrays, samplers and the intrinsics
// of those stages, and run as lane code (LaneProgram.h).
enum class ShaderKind : std::uint8_t { Texture, Vertex, Pixel };

// What a sampler may be used as: sampler (any), sampler1D, sampler2D, sampler3D, samplerCUBE.
enum class SamplerDimension : std::uint8_t { Any, Tex1D, Tex2D, Tex3D, Cube };

// A struct, an array or a sampler. Components of a struct are its members' in order; those of an
// array its elements' in order. Samplers have no numeric components.
struct AggregateType {
  enum class Kind : std::uint8_t { Struct, Array, Sampler } kind = Kind::Struct;
  std::string name;  // the struct's name; "float4[3]" for arrays; "sampler2D"
  struct Member {
    std::string name;
    Shape shape;
    std::string semantic;
    int offset = 0;  // first component
  };
  std::vector<Member> members;  // Struct
  Shape element;                // Array
  int length = 0;               // Array
  SamplerDimension sampler = SamplerDimension::Any;
  int count = 0;                // components
};

// A vertex or pixel shader semantic: D3DDECLUSAGE values, and the pixel-shader-only ones.
enum class Usage : std::uint8_t {
  Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PSize = 4, TexCoord = 5, Tangent = 6,
  Binormal = 7, TessFactor = 8, PositionT = 9, Color = 10, Fog = 11, Depth = 12, Sample = 13,
  VPos = 14, VFace = 15,
};
struct Semantic {
  Usage usage = Usage::Position;
  int index = 0;
  bool operator==(const Semantic& other) const = default;
};
// "TEXCOORD3", "color", "POSITION": false for names no stage knows.
bool ParseSemantic(const std::string& text, Semantic& semantic);

// A part of the entry point's parameters (or its result) that a stage fills or reads: the
// components [offset, offset + count) of slot `slot` of the entry's frame (-1: the result).
struct StageValue {
  Semantic semantic;
  int slot = -1;
  int offset = 0;
  int count = 0;
};

// A uniform parameter of the entry point: a compile statement's constant argument, or a global
// it names; without an argument it is zero.
struct UniformArgument {
  int slot = 0;
  std::vector<double> value;  // constant components, converted to the parameter's base
  int global = -1;            // a global of the program whose value it takes
};

struct Program {
  std::vector<GlobalCode> globals;      // the ones the code reads
  std::vector<int> globalOrder;         // the order their initializers run in: as declared
  std::vector<FunctionCode> functions;  // the ones reachable from the entry
  int entry = 0;
  std::vector<InputKind> inputs;        // texture shaders: one per parameter of the entry
  ShaderKind kind = ShaderKind::Texture;
  std::vector<AggregateType> types;     // what Shape::aggregate indexes
  std::vector<StageValue> stageInputs;  // vertex and pixel shaders
  std::vector<StageValue> stageOutputs;
  std::vector<UniformArgument> uniforms;
};

}  // namespace winsim::fx::interp
