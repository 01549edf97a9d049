// The builder of a shader's tree: parses the entry point's body and everything it reaches
// (functions, globals' initializers), deciding every expression's shape. Texture shaders take
// numbers only; vertex and pixel shaders also structs, arrays, samplers and their intrinsics.
// Internal to the interpreter; the first error ends the build.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "InterpreterAst.h"

namespace winsim::fx::interp {

class ProgramBuilder {
 public:
  // `arguments`: the compile statement's arguments, for vertex and pixel shaders.
  ProgramBuilder(const ShaderSource& source, std::vector<Diagnostic>& errors, ShaderKind kind = ShaderKind::Texture,
                 const std::vector<CompileArgument>* arguments = nullptr);
  std::unique_ptr<Program> Build();

 private:
  using ExprPtr = std::unique_ptr<Expr>;
  using StmtPtr = std::unique_ptr<Stmt>;

  // ---- Program level (InterpreterProgram.cpp) ----
  void BindEntry();
  int UseGlobal(int sourceIndex);
  int UseFunction(int sourceIndex, const Location& where);
  void ParseFunctionBody(int programIndex);
  void ParseGlobalInitializer(int programIndex);
  void CheckCalls();
  std::optional<Shape> ShapeOf(const Type& type);

  // ---- Vertex and pixel shaders (InterpreterStage.cpp) ----
  bool Stage() const { return kind_ != ShaderKind::Texture; }
  // " in texture shaders", " in pixel shaders": where a construct is not supported.
  std::string In() const;
  std::string TypeText(const Shape& shape) const;
  std::optional<Shape> StructShape(const Type& type);
  std::optional<Shape> ArrayShape(const Shape& element, int length);
  Shape SamplerShape(SamplerDimension dimension);
  const AggregateType* Aggregate(const Shape& shape) const;
  bool IsSampler(const Shape& shape) const { return shape.IsAggregate() && shape.rows == 0; }
  void BindStageEntry();
  void BindStageValue(const Shape& shape, const std::string& semantic, int slot, int offset, bool output,
                      const Location& where, const std::string& name);
  void BindUniform(const ParameterCode& parameter, int slot, const CompileArgument* argument, const Location& where);
  ExprPtr ParseMember(ExprPtr operand, const std::string& name, const Location& where);
  ExprPtr ParseStageIntrinsic(int id, const std::string& name, std::vector<ExprPtr> args, const Location& where);
  ExprPtr ParseSinCos(std::vector<ExprPtr> args, const Location& where);
  int ParseArraySize();

  // ---- Tokens and errors ----
  [[noreturn]] void Fail(const Location& where, ErrorCode code, const std::string& message);
  [[noreturn]] void Unexpected();
  const Token& Peek(std::size_t ahead = 0) const;
  const Token& Next();
  bool At(const char* text, std::size_t ahead = 0) const;
  bool Accept(const char* text);
  void Expect(const char* text);
  Location Here() const;
  void Enter();
  void Leave() { --nesting_; }
  void Start(const std::vector<Token>& tokens);

  // ---- Types ----
  bool AtType(std::size_t ahead = 0) const;
  Shape ParseType();

  // ---- Expressions (InterpreterExpressions.cpp) ----
  ExprPtr ParseExpression();   // with the comma operator
  ExprPtr ParseAssignment();
  ExprPtr ParseConditional();
  ExprPtr ParseBinary(int minimumPrecedence);
  ExprPtr ParseUnary();
  ExprPtr ParsePostfix(ExprPtr operand);
  ExprPtr ParsePrimary();
  ExprPtr ParseName();
  ExprPtr ParseConstructor(const Shape& shape, const Location& where);
  ExprPtr ParseCall(const std::string& name, const Location& where);
  std::vector<ExprPtr> ParseArguments();
  ExprPtr ParseSwizzle(ExprPtr operand, const std::string& text, const Location& where);
  ExprPtr ParseLiteral();
  ExprPtr ParseInitializer(const Shape& shape);  // an expression or a { list }

  ExprPtr Node(ExprKind kind, const Shape& shape, std::vector<ExprPtr> args, const Location& where);
  ExprPtr Converted(ExprPtr value, const Shape& to, const Location& where, bool cast = false);
  ExprPtr MakeBinary(Op op, ExprPtr left, ExprPtr right, const Location& where);
  ExprPtr MakeUnary(Op op, ExprPtr operand, const Location& where);
  ExprPtr MakeAssign(Op op, ExprPtr target, ExprPtr value, const Location& where);
  void RequireTarget(const Expr& target, const Location& where);
  ExprPtr ToBool(ExprPtr value, const Location& where);

  // ---- Statements (InterpreterStatements.cpp) ----
  StmtPtr ParseStatement();
  StmtPtr ParseBlock();
  StmtPtr ParseDeclaration(bool loopInit);
  StmtPtr ParseScopedStatement();
  StmtPtr ParseLoopBody();
  StmtPtr ParseIf();
  StmtPtr ParseFor();
  StmtPtr ParseWhile();
  StmtPtr ParseDoWhile();
  StmtPtr ParseReturn();
  bool AtDeclaration() const;
  int DeclareLocal(const std::string& name, const Shape& shape, bool readOnly, bool mayShadow, const Location& where);

  struct Local {
    std::string name;
    int slot;
  };

  const ShaderSource& source_;
  std::vector<Diagnostic>& errors_;
  ShaderKind kind_;
  const std::vector<CompileArgument>* arguments_;
  std::unique_ptr<Program> program_;
  std::map<std::string, int> structsByName_;  // into source_.structs
  std::map<std::string, int> typeKeys_;       // into program_->types

  std::map<std::string, int> globalsByName_;                  // into source_.globals
  std::map<std::string, std::vector<int>> functionsByName_;   // into source_.functions
  std::vector<int> globalOfSource_;                           // program index or -1
  std::vector<int> functionOfSource_;
  std::vector<int> sourceOfFunction_;                         // the other way
  std::vector<int> sourceOfGlobal_;
  std::vector<bool> globalReadOnly_;

  // Where parsing is.
  const std::vector<Token>* tokens_ = nullptr;
  std::size_t position_ = 0;
  int nesting_ = 0;
  int function_ = -1;                       // the function being parsed; -1 in a global's initializer
  FunctionCode& Current() { return program_->functions[function_]; }
  int visibleGlobals_ = 0;                  // globals declared before the code being parsed
  std::vector<std::vector<Local>> scopes_;
  std::vector<bool> slotReadOnly_;
  int loops_ = 0;
};

}  // namespace winsim::fx::interp
