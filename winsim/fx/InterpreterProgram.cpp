// Building a texture shader's program: the entry point and what it reaches, found through work
// lists rather than recursion; calls checked for recursion and depth; the public entry points.
#include <algorithm>
#include <cctype>
#include <new>

#include "InterpreterParser.h"

namespace winsim::fx {
namespace interp {
namespace {

// Thrown by Fail once its message is in errors_, so any parsing step can abandon the build at
// once. Build catches it and returns null without adding a second message.
struct BuildFailure {};

// "float3", "int2x2", "half", "uint": the shape a built-in type word names.
std::optional<Shape> TypeWord(const std::string& word) {
  // Each prefix is tried in turn, and the loop moves on when the rest is not a size. Example:
  // "int2x3" matches "int" with rest "2x3" and becomes an Int 2x3 matrix. "uint" fails the "int"
  // prefix at its first character and matches the "uint" entry instead.
  static const std::pair<const char*, Base> kBases[] = {
      {"bool", Base::Bool},        {"int", Base::Int},           {"uint", Base::Int},
      {"dword", Base::Int},        {"half", Base::Float},        {"float", Base::Float},
      {"double", Base::Float},     {"min16float", Base::Float},  {"min10float", Base::Float},
      {"min16int", Base::Int},     {"min12int", Base::Int},      {"min16uint", Base::Int},
  };
  for (const auto& [name, base] : kBases) {
    // A word shorter than the prefix compares unequal in the next step, so substr never starts
    // past its end.
    const std::size_t length = std::char_traits<char>::length(name);
    if (word.compare(0, length, name) != 0) continue;
    const std::string rest = word.substr(length);
    if (rest.empty()) return ScalarShape(base);
    auto digit = [](char c) { return c >= '1' && c <= '4'; };
    // Only one digit from 1 to 4 is a vector size, so "float0", "float5" and "float12" fall
    // through and end as nullopt.
    if (rest.size() == 1 && digit(rest[0])) return VectorShape(base, rest[0] - '0');
    if (rest.size() == 3 && digit(rest[0]) && rest[1] == 'x' && digit(rest[2]))
      return MatrixShape(base, rest[0] - '0', rest[2] - '0');
  }
  return std::nullopt;
}

}  // namespace

ProgramBuilder::ProgramBuilder(const ShaderSource& source, std::vector<Diagnostic>& errors, ShaderKind kind,
                               const std::vector<CompileArgument>* arguments)
    : source_(source), errors_(errors), kind_(kind), arguments_(arguments) {}

std::unique_ptr<Program> ProgramBuilder::Build() {
  try {
    program_ = std::make_unique<Program>();
    program_->kind = kind_;
    // Struct and global names map to one index each, and a repeated name keeps the last one.
    // Function names keep every overload in source order.
    for (int i = 0; i < int(source_.structs.size()); ++i) structsByName_[source_.structs[i].name] = i;
    for (int i = 0; i < int(source_.globals.size()); ++i) globalsByName_[source_.globals[i].name] = i;
    for (int i = 0; i < int(source_.functions.size()); ++i)
      functionsByName_[source_.functions[i].declaration.name].push_back(i);
    // -1 marks a source item not yet reached. UseGlobal and UseFunction fill these in as bodies
    // and initializers refer to them.
    globalOfSource_.assign(source_.globals.size(), -1);
    functionOfSource_.assign(source_.functions.size(), -1);
    if (Stage()) BindStageEntry();
    else BindEntry();
    // Bodies and initializers are parsed as they are reached; parsing one may reach more.
    std::size_t functionsDone = 0, globalsDone = 0;
    // Both lists grow while this loop runs, because parsing a body or initializer can append
    // functions and globals. Each counter only advances, so each reached item is parsed once.
    // Pending functions are always parsed before pending globals.
    while (functionsDone < program_->functions.size() || globalsDone < program_->globals.size()) {
      if (functionsDone < program_->functions.size()) ParseFunctionBody(int(functionsDone++));
      else ParseGlobalInitializer(int(globalsDone++));
    }
    // This runs after the loop, so every function reached from the entry point or a global
    // initializer is present.
    CheckCalls();
    // Globals sit in the order they were reached; this index list restores declaration order.
    // Example: if source global 5 is reached before source global 2, program globals are {5, 2}
    // and globalOrder becomes {1, 0}.
    program_->globalOrder.resize(program_->globals.size());
    for (int i = 0; i < int(program_->globals.size()); ++i) program_->globalOrder[i] = i;
    std::sort(program_->globalOrder.begin(), program_->globalOrder.end(),
              [this](int a, int b) { return sourceOfGlobal_[a] < sourceOfGlobal_[b]; });
    return std::move(program_);
  } catch (const BuildFailure&) {
  } catch (const std::bad_alloc&) {
    errors_.push_back({Location{source_.files.empty() ? std::string() : source_.files[0], 1, 1},
                       ErrorCode::SyntaxError, "out of memory"});
  }
  return nullptr;
}

std::optional<Shape> ProgramBuilder::ShapeOf(const Type& type) {
  // Arrays are allowed only for stage shaders. The element shape is computed with the count
  // cleared, and a void or sampler element rejects the array.
  if (type.elements != 0) {
    if (!Stage()) return std::nullopt;
    Type element = type;
    element.elements = 0;
    const std::optional<Shape> one = ShapeOf(element);
    if (!one || one->isVoid || IsSampler(*one)) return std::nullopt;
    return ArrayShape(*one, type.elements);
  }
  if (Stage() && type.typeClass == TypeClass::Struct) return StructShape(type);
  // This range test relies on every sampler kind lying between Sampler and SamplerCube in
  // BaseType. Kinds without a fixed dimension get Any.
  if (Stage() && type.base >= BaseType::Sampler && type.base <= BaseType::SamplerCube) {
    switch (type.base) {
      case BaseType::Sampler1D: return SamplerShape(SamplerDimension::Tex1D);
      case BaseType::Sampler2D: return SamplerShape(SamplerDimension::Tex2D);
      case BaseType::Sampler3D: return SamplerShape(SamplerDimension::Tex3D);
      case BaseType::SamplerCube: return SamplerShape(SamplerDimension::Cube);
      default: return SamplerShape(SamplerDimension::Any);
    }
  }
  Base base;
  switch (type.base) {
    case BaseType::Void: {
      Shape shape;
      shape.isVoid = true;
      return shape;
    }
    case BaseType::Bool: base = Base::Bool; break;
    case BaseType::Int: base = Base::Int; break;
    case BaseType::Float: base = Base::Float; break;
    default: return std::nullopt;
  }
  // Vector and matrix sizes from 1 to 4 are accepted; anything else, and any other base or class,
  // has no shape.
  auto size = [](int n) { return n >= 1 && n <= 4; };
  switch (type.typeClass) {
    case TypeClass::Scalar: return ScalarShape(base);
    case TypeClass::Vector: return size(type.columns) ? std::optional(VectorShape(base, type.columns)) : std::nullopt;
    case TypeClass::MatrixRows:
    case TypeClass::MatrixColumns:
      if (!size(type.rows) || !size(type.columns)) return std::nullopt;
      return MatrixShape(base, type.rows, type.columns);
    default: return std::nullopt;
  }
}

void ProgramBuilder::BindEntry() {
  // No token has been read yet, so errors point at the start of the first file.
  const Location start{source_.files.empty() ? std::string() : source_.files[0], 1, 1};
  auto found = functionsByName_.find(source_.entry);
  // Fail throws, so the lookup below is reached only when the name exists. The first overload in
  // source order becomes the entry point.
  if (found == functionsByName_.end()) Fail(start, ErrorCode::EntryPointNotFound, "'" + source_.entry + "': entrypoint not found");
  const ShaderFunction& entry = source_.functions[found->second.front()];
  const Function& declaration = entry.declaration;
  program_->entry = UseFunction(found->second.front(), declaration.location);
  const FunctionCode& code = program_->functions[program_->entry];
  // The entry point must return a colour, either a scalar or a vector. Void and matrix return
  // types fail here.
  if (code.returnShape.isVoid || code.returnShape.matrix)
    Fail(declaration.location, ErrorCode::SyntaxError,
         "'" + declaration.name + "': a texture shader returns a scalar or vector colour");
  for (const FunctionParameter& parameter : declaration.parameters) {
    std::string semantic;
    for (char c : parameter.semantic) semantic += char(std::toupper(static_cast<unsigned char>(c)));
    // An out, inout or uniform parameter loses its semantic, so it fails below whatever semantic
    // it names.
    if (parameter.direction != ParameterDirection::In || parameter.isUniform) semantic.clear();
    // The semantic is upper-cased first, so "position" or "Psize0" are accepted too. Inputs are
    // recorded in parameter order. For example, (float2 p : POSITION, float2 s : PSIZE) gives
    // {Position, TexelSize}.
    if (semantic == "POSITION" || semantic == "POSITION0") {
      program_->inputs.push_back(InputKind::Position);
    } else if (semantic == "PSIZE" || semantic == "PSIZE0") {
      program_->inputs.push_back(InputKind::TexelSize);
    } else {
      Fail(parameter.location, ErrorCode::SyntaxError,
           "'" + parameter.name + "': texture shader inputs are POSITION and PSIZE");
    }
  }
}

int ProgramBuilder::UseGlobal(int sourceIndex) {
  // Memoized: a global used many times gets one program slot.
  if (globalOfSource_[sourceIndex] >= 0) return globalOfSource_[sourceIndex];
  const ShaderGlobal& global = source_.globals[sourceIndex];
  const std::optional<Shape> shape = ShapeOf(global.type);
  if (!shape || shape->isVoid) {
    if (Stage()) Fail(Here(), ErrorCode::SyntaxError, "'" + global.name + "': type not supported" + In());
    Fail(Here(), ErrorCode::SyntaxError, "'" + global.name + "': arrays are not supported in texture shaders");
  }
  GlobalCode code;
  code.name = global.name;
  code.shape = *shape;
  code.source = sourceIndex;
  // Parameters cannot be written by a shader; static variables can unless const.
  code.readOnly = (global.storage & kStorageConst) != 0 || (global.storage & kStorageStatic) == 0;
  const int index = int(program_->globals.size());
  program_->globals.push_back(std::move(code));
  globalOfSource_[sourceIndex] = index;
  // sourceOfGlobal_ runs parallel to program_->globals and maps a program index back to its source
  // index.
  sourceOfGlobal_.push_back(sourceIndex);
  return index;
}

// `where` is the use site, so errors about unsupported types point at the call rather than the
// declaration.
int ProgramBuilder::UseFunction(int sourceIndex, const Location& where) {
  // The function is registered before its body is parsed. A call to itself therefore resolves to
  // this same index instead of reaching it again, and CheckCalls reports the recursion.
  if (functionOfSource_[sourceIndex] >= 0) return functionOfSource_[sourceIndex];
  const Function& declaration = source_.functions[sourceIndex].declaration;
  FunctionCode code;
  code.name = declaration.name;
  code.where = declaration.location;
  const std::optional<Shape> result = ShapeOf(declaration.returnType);
  // A void return type has a shape, so it passes here. Void parameters are rejected below.
  if (!result) Fail(where, ErrorCode::SyntaxError, "'" + declaration.name + "': return type not supported" + In());
  code.returnShape = *result;
  for (const FunctionParameter& parameter : declaration.parameters) {
    const std::optional<Shape> shape = ShapeOf(parameter.type);
    if (!shape || shape->isVoid)
      Fail(where, ErrorCode::SyntaxError, "'" + declaration.name + "': parameter type not supported" + In());
    ParameterCode p;
    p.name = parameter.name;
    p.shape = *shape;
    p.direction = parameter.direction == ParameterDirection::Out     ? Direction::Out
                  : parameter.direction == ParameterDirection::InOut ? Direction::InOut
                                                                     : Direction::In;
    code.parameters.push_back(std::move(p));
  }
  const int index = int(program_->functions.size());
  program_->functions.push_back(std::move(code));
  functionOfSource_[sourceIndex] = index;
  sourceOfFunction_.push_back(sourceIndex);
  return index;
}

void ProgramBuilder::ParseFunctionBody(int programIndex) {
  const ShaderFunction& function = source_.functions[sourceOfFunction_[programIndex]];
  // Per-function state is reset: the function being built, all globals visible, one empty outer
  // scope, no slots and no loop or nesting depth.
  function_ = programIndex;
  visibleGlobals_ = int(source_.globals.size());
  scopes_.assign(1, {});
  slotReadOnly_.clear();
  loops_ = 0;
  nesting_ = 0;
  Current().slotCount = 0;
  Start(function.body);
  const std::vector<ParameterCode> parameters = Current().parameters;
  for (const ParameterCode& parameter : parameters) {
    // Parameters are declared as the first locals of the outer scope, in declaration order, before
    // any statement of the body.
    DeclareLocal(parameter.name, parameter.shape, false, false, function.declaration.location);
  }
  auto body = std::make_unique<Stmt>();
  body->kind = StmtKind::Block;
  while (Peek().kind != TokenKind::End) body->children.push_back(ParseStatement());
  Current().body = std::move(body);
  // -1 marks that no function is being parsed, the same state an initializer is parsed in.
  function_ = -1;
}

void ProgramBuilder::ParseGlobalInitializer(int programIndex) {
  const int sourceIndex = sourceOfGlobal_[programIndex];
  const ShaderGlobal& global = source_.globals[sourceIndex];
  // A global without an initializer keeps a null initializer.
  if (global.initializer.empty()) return;
  function_ = -1;
  // Example: the initializer of source global 3 can name globals 0 to 2 only.
  visibleGlobals_ = sourceIndex;  // an initializer sees the globals declared before it
  scopes_.clear();
  nesting_ = 0;
  Start(global.initializer);
  const Shape shape = program_->globals[programIndex].shape;
  ExprPtr value = ParseInitializer(shape);
  // The whole token list must be the initializer, so trailing tokens are a syntax error.
  if (Peek().kind != TokenKind::End) Unexpected();
  program_->globals[programIndex].initializer = std::move(value);
}

void ProgramBuilder::CheckCalls() {
  // Depth-first over the call graph with an explicit stack: a function met again while it is on
  // the stack calls itself; the longest chain of calls must stay within the limit.
  // Every function is a root: globals' initializers call functions too.
  const int count = int(program_->functions.size());
  // A state of 1 means the function is on the DFS stack. Meeting such a callee again closes a
  // cycle.
  std::vector<int> state(count, 0);  // 0 new, 1 on the stack, 2 done
  // depth counts the functions on the longest call chain that starts at the function, itself
  // included. Example: if A calls B and B calls C, then C is 1, B is 2 and A is 3.
  std::vector<int> depth(count, 1);
  std::vector<std::pair<int, std::size_t>> stack;
  for (int root = 0; root < count; ++root) {
  if (state[root] != 0) continue;
  stack.push_back({root, 0});
  state[root] = 1;
  while (!stack.empty()) {
    // `function` and `next` refer into the stack. next is advanced before any push_back, and the
    // loop continues right after a push. This order matters because the push can reallocate the
    // stack and leave these references dangling.
    auto& [function, next] = stack.back();
    const std::vector<int>& callees = program_->functions[function].callees;
    if (next < callees.size()) {
      const int callee = callees[next++];
      if (state[callee] == 1) {
        const Function& declaration = source_.functions[sourceOfFunction_[callee]].declaration;
        Fail(declaration.location, ErrorCode::SyntaxError,
             "'" + declaration.name + "': recursive functions are not allowed");
      }
      // A callee already done (state 2) is not walked again; its stored depth is reused when its
      // caller finishes.
      if (state[callee] == 0) {
        state[callee] = 1;
        stack.push_back({callee, 0});
      }
      continue;
    }
    // All callees are finished by this point, so their depths are final.
    int deepest = 0;
    for (int callee : callees) deepest = std::max(deepest, depth[callee]);
    depth[function] = deepest + 1;
    state[function] = 2;
    stack.pop_back();
  }
  // Checking roots is enough. Every function reached from a root has a smaller depth than that
  // root, and a function not reached earlier becomes a root itself later.
  if (depth[root] > InterpreterLimits::kMaxCallDepth) {
    const Function& declaration = source_.functions[sourceOfFunction_[root]].declaration;
    Fail(declaration.location, ErrorCode::NestingTooDeep,
         "function calls nest deeper than " + std::to_string(InterpreterLimits::kMaxCallDepth) + " levels");
  }
  }
}

// ---- Tokens and errors ----

void ProgramBuilder::Fail(const Location& where, ErrorCode code, const std::string& message) {
  // Fail never returns, so code after a call to Fail may assume the failed condition did not hold.
  errors_.push_back({where, code, message});
  throw BuildFailure{};
}

void ProgramBuilder::Unexpected() {
  const Token& token = Peek();
  // Running out of tokens inside a statement is reported apart from a wrong token.
  if (token.kind == TokenKind::End) Fail(Here(), ErrorCode::SyntaxError, "syntax error: unexpected end of statement");
  Fail(Here(), ErrorCode::SyntaxError, "syntax error: unexpected token '" + token.text + "'");
}

void ProgramBuilder::Start(const std::vector<Token>& tokens) {
  tokens_ = &tokens;
  position_ = 0;
}

const Token& ProgramBuilder::Peek(std::size_t ahead) const {
  static const Token kNothing;  // before any code is read (binding the entry point): the end
  if (!tokens_ || tokens_->empty()) return kNothing;
  const std::vector<Token>& tokens = *tokens_;
  // The index is clamped to the last token, so looking past the end keeps returning the list's
  // final End token.
  const std::size_t at = std::min(position_ + ahead, tokens.size() - 1);
  return tokens[at];
}

const Token& ProgramBuilder::Next() {
  const Token& token = Peek();
  // Next never moves past End, so repeated calls at the end are harmless.
  if (token.kind != TokenKind::End) ++position_;
  return token;
}

bool ProgramBuilder::At(const char* text, std::size_t ahead) const {
  const Token& token = Peek(ahead);
  // String tokens never match, even when their text equals the wanted punctuation or word.
  return token.kind != TokenKind::End && token.kind != TokenKind::String && token.text == text;
}

bool ProgramBuilder::Accept(const char* text) {
  if (!At(text)) return false;
  Next();
  return true;
}

void ProgramBuilder::Expect(const char* text) {
  if (!Accept(text)) Unexpected();
}

Location ProgramBuilder::Here() const {
  const Token& token = Peek();
  Location where;
  // A token whose file index is outside the file list gives a location with an empty file name.
  if (token.file < source_.files.size()) where.file = source_.files[token.file];
  where.line = int(token.line);
  where.column = int(token.column);
  return where;
}

void ProgramBuilder::Enter() {
  // nesting_ is reset to 0 for each function body and each initializer, so the limit applies to
  // each one separately.
  if (++nesting_ > InterpreterLimits::kMaxNesting)
    Fail(Here(), ErrorCode::NestingTooDeep,
         "nesting deeper than " + std::to_string(InterpreterLimits::kMaxNesting) + " levels");
}

// ---- Types ----

bool ProgramBuilder::AtType(std::size_t ahead) const {
  const Token& token = Peek(ahead);
  if (token.kind != TokenKind::Identifier) return false;
  // Struct names count as types only for stage shaders.
  if (Stage() && structsByName_.count(token.text)) return true;
  return token.text == "vector" || token.text == "matrix" || TypeWord(token.text).has_value();
}

Shape ProgramBuilder::ParseType() {
  const Location where = Here();
  if (Stage()) {
    // Inside stage shaders a struct name is tried before the built-in words.
    if (auto found = structsByName_.find(Peek().text); found != structsByName_.end()) {
      Next();
      const std::optional<Shape> shape = StructShape(source_.structs[found->second]);
      if (!shape) Fail(where, ErrorCode::SyntaxError, "'" + found->first + "': type not supported" + In());
      return *shape;
    }
  }
  const std::string word = Next().text;
  // The dereference requires the word to be one that TypeWord knows. These words, together with
  // "vector" and "matrix", are exactly the set AtType accepts.
  if (word != "vector" && word != "matrix") return *TypeWord(word);
  const bool matrix = word == "matrix";
  // A bare "vector" is float4 and a bare "matrix" is float4x4.
  if (!Accept("<")) return matrix ? MatrixShape(Base::Float, 4, 4) : VectorShape(Base::Float, 4);
  const std::optional<Shape> element = TypeWord(Peek().text);
  // The element must be a scalar type word, so vector<float2, 2> is refused.
  if (!element || !element->IsScalar()) Unexpected();
  Next();
  int sizes[2] = {1, 1};
  for (int i = 0; i < (matrix ? 2 : 1); ++i) {
    Expect(",");
    const Token& size = Peek();
    // Only a single-digit integer token from 1 to 4 is a size, so "04" or "2u" fail. Example:
    // matrix<int, 2, 3> gives an Int matrix with 2 rows and 3 columns.
    if (size.kind != TokenKind::Integer || size.text.size() != 1 || size.text[0] < '1' || size.text[0] > '4')
      Fail(where, ErrorCode::SyntaxError, "vector and matrix sizes must be between 1 and 4");
    sizes[i] = size.text[0] - '0';
    Next();
  }
  Expect(">");
  return matrix ? MatrixShape(element->base, sizes[0], sizes[1]) : VectorShape(element->base, sizes[0]);
}

}  // namespace interp

ShaderProgram::ShaderProgram() = default;
ShaderProgram::~ShaderProgram() = default;

// A failure recorded by the builder returns null with its diagnostic already in errors.
std::shared_ptr<const ShaderProgram> CompileShaderProgram(const ShaderSource& source, std::vector<Diagnostic>& errors) {
  try {
    interp::ProgramBuilder builder(source, errors);
    std::unique_ptr<interp::Program> program = builder.Build();
    if (!program) return nullptr;
    std::shared_ptr<ShaderProgram> compiled(new ShaderProgram());
    compiled->program_ = std::move(program);
    return compiled;
  } catch (...) {
    errors.push_back({Location{}, ErrorCode::SyntaxError, "out of memory"});
    return nullptr;
  }
}

}  // namespace winsim::fx
