// The parser of the declaration level of effect files (types, parameters, functions, techniques),
// shared by the files that each parse one part of the grammar. Internal to the front end.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ConstantValue.h"
#include "Diagnostic.h"
#include "Effect.h"
#include "Token.h"

namespace winsim::fx {

struct ParserLimits {
  static constexpr int kMaxNesting = 128;  // parentheses, braces, unary operators, lists
  static constexpr std::size_t kMaxErrors = 50;
};

class Parser {
 public:
  Parser(const TokenList& tokens, bool rowMajorByDefault);

  // Parses the whole token list. Never throws.
  void Run();

  Effect& effect() { return effect_; }
  std::vector<Diagnostic>& errors() { return errors_; }

 private:
  // ---- Tokens and errors (Parser.cpp) ----
  const Token& Peek(std::size_t ahead = 0) const;
  const Token& Next();
  bool AtEnd() const { return Peek().kind == TokenKind::End; }
  bool At(const char* text, std::size_t ahead = 0) const;  // exact text of a word or punctuator
  bool AtWord(const char* lowerWord, std::size_t ahead = 0) const;  // a word, ignoring case
  bool Accept(const char* text);
  bool Expect(const char* text);
  bool ExpectName(std::string& name);
  Location Here() const { return LocationOf(Peek()); }
  Location LocationOf(const Token& token) const { return tokens_.LocationOf(token); }
  std::string TextBetween(std::size_t begin, std::size_t end) const;

  void Error(const Location& where, ErrorCode code, std::string message);
  void Unexpected(const Token& token);
  bool Stopped() const { return stopped_; }
  // Skips to one of stops at nesting level 0 (not consumed), or past an unmatched '}'.
  void SkipTo(std::initializer_list<const char*> stops);
  void RecoverDeclaration();

  // Guards recursion: false (with an error) when the input nests too deeply.
  bool EnterNesting();
  void LeaveNesting() { --nesting_; }

  // ---- Global names ----
  enum class SymbolKind { Variable, Function, Struct, Typedef };
  struct Symbol {
    SymbolKind kind;
    std::size_t index;  // into effect_.parameters, structs_ or typedefs_; unused for functions
  };
  bool Declare(const std::string& name, Symbol symbol, const Location& where);
  const Variable* FindVariable(const std::string& name) const;
  bool IsTypeName(const std::string& word) const;

  // ---- Types (TypeParser.cpp) ----
  struct Modifiers {
    unsigned storage = 0;
    bool rowMajor = false;
    bool columnMajor = false;
    bool isInline = false;
    ParameterDirection direction = ParameterDirection::In;
    std::vector<std::string> words;  // as written, for messages
  };
  enum class ModifierPlace { Global, Member, Parameter };
  void ParseModifiers(Modifiers& modifiers, ModifierPlace place);
  bool AtTypeStart() const;
  bool ParseType(Type& type, const Modifiers& modifiers);
  bool ParseStruct(Type& type);
  bool ParseTypedef();
  bool ParseArraySuffix(Type& type);
  bool DefaultRowMajor() const;

  // ---- Variables, annotations, initial values (DeclarationParser.cpp) ----
  void ParseGlobal();
  bool ParseGlobalDeclarators(const Modifiers& modifiers, const Type& type, std::string name,
                              Location where);
  bool ParseSemantics(std::string& semantic, std::string* registerBinding);
  bool ParseAnnotations(std::vector<Annotation>& annotations);
  bool ParseAnnotation(std::vector<Annotation>& annotations);
  bool ParseInitializer(Variable& variable, bool inAnnotation);
  // How an initial value is read: in an annotation ('>' ends it), and whether it may read
  // parameters (static variables; their value is then computed at run time and not kept).
  struct ValueContext {
    std::string name;
    bool inAnnotation = false;
    bool runtimeAllowed = false;
    bool runtime = false;  // set when the value read parameters
  };
  bool ParseValue(const Type& type, ValueContext& context, Value& value);
  bool ParseValueItems(std::vector<ConstantValue>& items, ValueContext& context);

  // ---- Expressions (ExpressionParser.cpp) ----
  struct Operand {
    std::optional<ConstantValue> value;  // known at compile time
    bool failed = false;                 // an error was reported inside
    bool readsParameter = false;         // reads a variable that is neither static nor const
    enum class Form { Other, Name, Variable } form = Form::Other;
    std::string name;                    // Name: the word; Variable: the variable
    std::string index;                   // Variable with a subscript: the subscript as written
  };
  struct ExpressionOptions {
    bool allowNames = false;    // unknown words are state value names, not errors
    bool stopAtGreater = false; // '>' ends the expression (annotation blocks, <name>)
  };
  std::optional<Operand> ParseExpression(const ExpressionOptions& options);
  std::optional<Operand> ParseConditional(const ExpressionOptions& options);
  std::optional<Operand> ParseBinary(int minimumPrecedence, const ExpressionOptions& options);
  std::optional<Operand> ParseUnary(const ExpressionOptions& options);
  std::optional<Operand> ParsePrimary(const ExpressionOptions& options);
  std::optional<Operand> ParsePostfix(Operand operand, const ExpressionOptions& options);
  bool ParseArguments(std::vector<Operand>& arguments, const ExpressionOptions& options);
  Operand Evaluate(const Location& where, const std::vector<const Operand*>& inputs,
                   const std::function<Evaluated(const std::vector<ConstantValue>&)>& operation);
  int BinaryPrecedence(const Token& token, const ExpressionOptions& options) const;
  std::optional<long long> ParseConstantInteger(const char* what);
  std::string ParseStringLiterals();

  // ---- Functions (FunctionParser.cpp) ----
  bool ParseFunction(const Type& returnType, const std::string& name, const Location& where);
  bool ParseParameter(Function& function);
  bool ParseBody(std::string& body);
  bool SkipRestOfBody(const std::vector<char>& open);

  // ---- Techniques, passes, states, shaders (TechniqueParser.cpp) ----
  bool AtTechniqueKeyword() const;
  bool ParseTechnique();
  bool ParsePass(Technique& technique);
  bool ParseStateBlock(std::vector<StateAssignment>& states);
  bool ParseStateAssignment(std::vector<StateAssignment>& states);
  bool ParseStateValue(StateValue& value, const std::string& stateName);
  bool ParseCompile(StateValue& value, const std::string& target, bool dx10Form);
  bool ParseAssembly(StateValue& value);
  void CheckCompileReferences();
  bool ParseSamplerInitializer(Variable& variable);
  bool ParseShaderInitializer(Variable& variable);
  bool ParseElementInitializers(const Variable& variable, const Location& where,
                                const std::function<bool()>& parseOne,
                                const std::function<std::size_t()>& parsedCount);

  const TokenList& tokens_;
  std::size_t position_ = 0;
  // Token positions where #pragma pack_matrix changes the default, in order.
  std::vector<std::pair<std::size_t, bool>> packMatrix_;
  bool rowMajorByDefault_ = false;
  std::vector<std::size_t> significant_;  // indices of tokens other than pragmas

  Effect effect_;
  std::vector<Diagnostic> errors_;
  bool stopped_ = false;
  int nesting_ = 0;
  int parenthesisDepth_ = 0;  // '>' is an operator again inside parentheses

  std::map<std::string, Symbol> globals_;
  std::vector<Type> structs_;
  std::vector<Type> typedefs_;
  std::map<std::string, std::vector<std::size_t>> functionsByName_;
  std::vector<bool> functionDefined_;

  // The functions compile statements name, checked once the whole file is read.
  struct CompileReference {
    std::string function;
    std::size_t arguments;
    bool argumentsFailed;
    Location where;
    std::size_t errorsBefore;  // errors reported before the statement
  };
  std::vector<CompileReference> compileReferences_;
};

}  // namespace winsim::fx
