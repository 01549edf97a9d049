// Statements of function bodies: blocks with their scopes, local declarations, if/else, the three
// loops with break and continue, and return.
#include "InterpreterParser.h"

namespace winsim::fx::interp {
namespace {

// Cap on local slots per function, counted in FunctionCode::slotCount.
constexpr int kMaxLocals = 4096;

// Qualifiers skipped in front of a local declaration; ParseDeclaration gives only "const" any
// effect, making the variable read-only.
bool IsModifier(const Token& token) {
  static const char* const kModifiers[] = {"const", "static", "uniform", "volatile", "precise",
                                           "row_major", "column_major", "inline", "in"};
  if (token.kind != TokenKind::Identifier) return false;
  for (const char* modifier : kModifiers)
    if (token.text == modifier) return true;
  return false;
}

}  // namespace

// Redefinition is checked only in the innermost scope, so a name in an inner block may hide an
// outer one, and mayShadow skips even that check. Slots are numbered per function and never reused
// after their scope closes; slotShapes and slotReadOnly_ are appended in step with slotCount.
int ProgramBuilder::DeclareLocal(const std::string& name, const Shape& shape, bool readOnly, bool mayShadow,
                                 const Location& where) {
  if (!mayShadow) {
    for (const Local& local : scopes_.back())
      if (local.name == name) Fail(where, ErrorCode::Redefinition, "redefinition of '" + name + "'");
  }
  FunctionCode& function = Current();
  if (function.slotCount >= kMaxLocals) Fail(where, ErrorCode::SyntaxError, "too many local variables");
  const int slot = function.slotCount++;
  function.slotShapes.push_back(shape);
  slotReadOnly_.push_back(readOnly);
  scopes_.back().push_back({name, slot});
  return slot;
}

// Looks ahead without consuming. "float4 c = ..." is a declaration, "float4(1, 2, 3, 4).x;" an
// expression because "(" follows the type, "const x" a declaration because a modifier came first,
// and "Foo bar;" a declaration that ParseDeclaration then refuses as an unknown type.
bool ProgramBuilder::AtDeclaration() const {
  std::size_t ahead = 0;
  while (IsModifier(Peek(ahead))) ++ahead;
  const Token& token = Peek(ahead);
  if (token.kind != TokenKind::Identifier) return false;
  if (token.text == "struct" || token.text == "typedef") return true;
  if (ahead > 0) return true;
  // A type word starts a declaration unless it is a constructor call.
  if (AtType(ahead)) return !At("(", ahead + 1);
  // Two names in a row: a type winsim does not know, then the variable.
  return Peek(ahead + 1).kind == TokenKind::Identifier;
}

// Each statement is bracketed by Enter and Leave, and every branch must consume its own closing
// token.
ProgramBuilder::StmtPtr ProgramBuilder::ParseStatement() {
  Enter();
  // Attributes such as [unroll] or [loop(8)] only advise the compiler.
  while (At("[") && Peek(1).kind == TokenKind::Identifier) {
    Next();
    while (!At("]")) {
      if (Peek().kind == TokenKind::End) Unexpected();
      Next();
    }
    Next();
  }
  const Location where = Here();
  StmtPtr statement;
  if (At("{")) {
    statement = ParseBlock();
  } else if (Accept(";")) {
    statement = std::make_unique<Stmt>();
  } else if (At("if")) {
    statement = ParseIf();
  } else if (At("for")) {
    statement = ParseFor();
  } else if (At("while")) {
    statement = ParseWhile();
  } else if (At("do")) {
    statement = ParseDoWhile();
  } else if (At("return")) {
    statement = ParseReturn();
  } else if (At("break") || At("continue")) {
    const bool isBreak = At("break");
    Next();
    if (loops_ == 0) Fail(where, ErrorCode::SyntaxError, std::string(isBreak ? "break" : "continue") + " must be inside a loop");
    Expect(";");
    statement = std::make_unique<Stmt>();
    statement->kind = isBreak ? StmtKind::Break : StmtKind::Continue;
  } else if (At("discard") && kind_ == ShaderKind::Pixel) {
    Next();
    Expect(";");
    statement = std::make_unique<Stmt>();
    statement->kind = StmtKind::Discard;
  } else if (At("discard") || At("switch") || At("asm")) {
    Fail(where, ErrorCode::SyntaxError, "'" + Peek().text + "' is not supported" + In());
  } else if (AtDeclaration()) {
    statement = ParseDeclaration(false);
    Expect(";");
  } else {
    statement = std::make_unique<Stmt>();
    statement->kind = StmtKind::Expression;
    statement->expr = ParseExpression();
    Expect(";");
  }
  Leave();
  return statement;
}

// The block's scope is popped at "}", so its locals stop being visible, though their slots remain
// allocated.
ProgramBuilder::StmtPtr ProgramBuilder::ParseBlock() {
  Expect("{");
  scopes_.emplace_back();
  auto block = std::make_unique<Stmt>();
  block->kind = StmtKind::Block;
  while (!At("}")) {
    if (Peek().kind == TokenKind::End) Unexpected();
    block->children.push_back(ParseStatement());
  }
  Next();
  scopes_.pop_back();
  return block;
}

// Each name in "float a = 1, b[2];" becomes one Declare child of a Block sharing the base type,
// with b widened to an array; arrays are allowed only in vertex and pixel shaders. A const
// declaration needs an initializer, and loopInit lets a loop variable reuse a name from the same
// scope.
ProgramBuilder::StmtPtr ProgramBuilder::ParseDeclaration(bool loopInit) {
  bool readOnly = false;
  while (IsModifier(Peek())) readOnly = Next().text == "const" || readOnly;
  const Location where = Here();
  if (At("struct") || At("typedef"))
    Fail(where, ErrorCode::SyntaxError,
         Stage() ? "local type declarations are not supported" + In() : "structures are not supported in texture shaders");
  if (!AtType()) Fail(where, ErrorCode::SyntaxError, "'" + Peek().text + "': type not supported" + In());
  const Shape declared = ParseType();
  auto list = std::make_unique<Stmt>();
  list->kind = StmtKind::Block;
  do {
    const Location at = Here();
    if (Peek().kind != TokenKind::Identifier) Unexpected();
    const std::string name = Next().text;
    Shape shape = declared;
    if (At("[") && !Stage()) Fail(Here(), ErrorCode::SyntaxError, "arrays are not supported in texture shaders");
    if (At("[")) {
      const Location at = Here();
      const std::optional<Shape> array = ArrayShape(shape, ParseArraySize());
      if (!array) Fail(at, ErrorCode::SyntaxError, "'" + name + "': type not supported" + In());
      shape = *array;
    }
    if (At(":")) Fail(Here(), ErrorCode::SyntaxError, "local variables cannot have semantics");
    auto declare = std::make_unique<Stmt>();
    declare->kind = StmtKind::Declare;
    declare->shape = shape;
    if (Accept("=")) declare->expr = ParseInitializer(shape);
    else if (readOnly) Fail(at, ErrorCode::MissingValue, "'" + name + "': const variable needs an initial value");
    // The name is visible after its initializer; loop variables may hide one of the same scope.
    declare->slot = DeclareLocal(name, shape, readOnly, loopInit, at);
    list->children.push_back(std::move(declare));
  } while (Accept(","));
  return list;
}

// A statement that is the body of an if, else or loop has a scope of its own.
ProgramBuilder::StmtPtr ProgramBuilder::ParseScopedStatement() {
  scopes_.emplace_back();
  StmtPtr statement = ParseStatement();
  scopes_.pop_back();
  return statement;
}

// A loop body is where break and continue are allowed.
ProgramBuilder::StmtPtr ProgramBuilder::ParseLoopBody() {
  // A counter rather than a flag, so nested loops restore the outer state on exit.
  ++loops_;
  StmtPtr body = ParseScopedStatement();
  --loops_;
  return body;
}

// The condition is converted to bool, and children[1] is null when there is no else.
ProgramBuilder::StmtPtr ProgramBuilder::ParseIf() {
  const Location where = Here();
  Next();
  Expect("(");
  auto statement = std::make_unique<Stmt>();
  statement->kind = StmtKind::If;
  statement->expr = Converted(ParseExpression(), ScalarShape(Base::Bool), where);
  Expect(")");
  statement->children.push_back(ParseScopedStatement());
  if (Accept("else")) {
    statement->children.push_back(ParseScopedStatement());
  } else {
    statement->children.push_back(nullptr);
  }
  return statement;
}

// children[0] is the initializer or null, children[1] the body; the condition and step stay empty
// when omitted. The initializer is declared in the enclosing scope with mayShadow, so two loops in
// one block may both declare int i.
ProgramBuilder::StmtPtr ProgramBuilder::ParseFor() {
  const Location where = Here();
  Next();
  Expect("(");
  auto statement = std::make_unique<Stmt>();
  statement->kind = StmtKind::For;
  statement->where = where;
  // As the D3D9 compiler does, a variable declared here stays visible after the loop.
  if (Accept(";")) {
    statement->children.push_back(nullptr);
  } else if (AtDeclaration()) {
    statement->children.push_back(ParseDeclaration(true));
    Expect(";");
  } else {
    auto init = std::make_unique<Stmt>();
    init->kind = StmtKind::Expression;
    init->expr = ParseExpression();
    statement->children.push_back(std::move(init));
    Expect(";");
  }
  // The condition is converted to bool like those of while, do and if.
  if (!At(";")) statement->expr = Converted(ParseExpression(), ScalarShape(Base::Bool), where);
  Expect(";");
  if (!At(")")) statement->step = ParseExpression();
  Expect(")");
  statement->children.push_back(ParseLoopBody());
  return statement;
}

ProgramBuilder::StmtPtr ProgramBuilder::ParseWhile() {
  const Location where = Here();
  Next();
  Expect("(");
  auto statement = std::make_unique<Stmt>();
  statement->kind = StmtKind::While;
  statement->where = where;
  statement->expr = Converted(ParseExpression(), ScalarShape(Base::Bool), where);
  Expect(")");
  statement->children.push_back(ParseLoopBody());
  return statement;
}

ProgramBuilder::StmtPtr ProgramBuilder::ParseDoWhile() {
  const Location start = Here();
  Next();
  auto statement = std::make_unique<Stmt>();
  statement->kind = StmtKind::DoWhile;
  statement->where = start;
  statement->children.push_back(ParseLoopBody());
  // The condition's location is taken at "while", not at "do".
  const Location where = Here();
  Expect("while");
  Expect("(");
  statement->expr = Converted(ParseExpression(), ScalarShape(Base::Bool), where);
  Expect(")");
  Expect(";");
  return statement;
}

// A bare return is allowed only in void functions and a valued return only in non-void ones; the
// value is converted to the current function's return shape.
ProgramBuilder::StmtPtr ProgramBuilder::ParseReturn() {
  const Location where = Here();
  Next();
  auto statement = std::make_unique<Stmt>();
  statement->kind = StmtKind::Return;
  const Shape shape = Current().returnShape;
  if (Accept(";")) {
    if (!shape.isVoid) Fail(where, ErrorCode::SyntaxError, "'" + Current().name + "': function must return a value");
    return statement;
  }
  if (shape.isVoid) Fail(where, ErrorCode::SyntaxError, "void function returning a value");
  statement->expr = Converted(ParseExpression(), shape, where);
  Expect(";");
  return statement;
}

}  // namespace winsim::fx::interp
