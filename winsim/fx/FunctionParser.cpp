// Function declarations: the signature is parsed, the body only checked for balanced brackets
// and kept as text.
#include "Parser.h"
#include "TypeSystem.h"

namespace winsim::fx {
namespace {

// Only the parameter types count, each followed by a comma: (float2 a, int b) gives "float2,int,".
// Functions differing only in return type, parameter names or semantics therefore match.
std::string Signature(const Function& function) {
  std::string signature;
  for (const FunctionParameter& parameter : function.parameters) {
    signature += TypeName(parameter.type) + ",";
  }
  return signature;
}

}  // namespace

bool Parser::ParseFunction(const Type& returnType, const std::string& name,
                           const Location& where) {
  Function function;
  function.name = name;
  function.returnType = returnType;
  function.location = where;

  // The caller leaves the parser at the '(' after the name, which is consumed here.
  Next();  // (
  // "(void)" is read as an empty parameter list.
  if (At("void") && At(")", 1)) Next();
  if (!At(")")) {
    while (true) {
      if (!ParseParameter(function)) return false;
      if (!Accept(",")) break;
    }
  }
  if (!Expect(")") || !ParseSemantics(function.semantic, nullptr)) return false;

  bool defined = false;
  if (At("{")) {
    defined = true;
    if (!ParseBody(function.body)) return false;
  } else if (!Expect(";")) {
    return false;
  }

  // A name is one function with overloads; it may not also name anything else.
  auto symbol = globals_.find(name);
  // A name already used by something other than a function is reported, and this function is
  // dropped. Returning true lets parsing continue.
  if (symbol != globals_.end() && symbol->second.kind != SymbolKind::Function) {
    Error(where, ErrorCode::Redefinition, "redefinition of '" + name + "'");
    return true;
  }
  // The symbol only reserves the name; functionsByName_ holds the indices of its overloads.
  if (symbol == globals_.end()) globals_.emplace(name, Symbol{SymbolKind::Function, 0});

  std::vector<std::size_t>& overloads = functionsByName_[name];
  for (std::size_t index : overloads) {
    if (Signature(effect_.functions[index]) != Signature(function)) continue;
    // Of two definitions with one signature, the second is an error. A prototype that comes after
    // a definition or another prototype is ignored.
    if (defined && functionDefined_[index]) {
      Error(where, ErrorCode::Redefinition, "redefinition of '" + name + "'");
    } else if (defined) {
      // The entry is replaced in place, so the indices in functionsByName_ and the parallel
      // functionDefined_ stay valid.
      effect_.functions[index] = std::move(function);  // the definition of a prototype
      functionDefined_[index] = true;
    }
    return true;
  }
  // Each new signature gets an index into effect_.functions, and functionDefined_ grows with it at
  // the same index.
  overloads.push_back(effect_.functions.size());
  effect_.functions.push_back(std::move(function));
  functionDefined_.push_back(defined);
  return true;
}

bool Parser::ParseParameter(Function& function) {
  FunctionParameter parameter;
  Modifiers modifiers;
  ParseModifiers(modifiers, ModifierPlace::Parameter);
  parameter.direction = modifiers.direction;
  parameter.isUniform = (modifiers.storage & kStorageUniform) != 0;
  if (!ParseType(parameter.type, modifiers)) return false;
  parameter.location = Here();
  if (!ExpectName(parameter.name) || !ParseArraySuffix(parameter.type) ||
      !ParseSemantics(parameter.semantic, nullptr)) {
    return false;
  }
  // A default value is not evaluated. The tokens up to ',' or ')' are kept as text.
  if (Accept("=")) {
    const std::size_t start = position_;
    SkipTo({",", ")"});
    parameter.defaultValue = TextBetween(start, position_);
  }
  for (const FunctionParameter& other : function.parameters) {
    // A duplicate parameter name is reported, but the parameter is still added and parsing
    // continues.
    if (other.name == parameter.name) {
      Error(parameter.location, ErrorCode::Redefinition,
            "redefinition of '" + parameter.name + "'");
    }
  }
  function.parameters.push_back(std::move(parameter));
  return true;
}

bool Parser::SkipRestOfBody(const std::vector<char>& open) {
  // Only braces count now: the body ends where its '{' is closed.
  std::size_t depth = 0;
  // The depth starts at the number of braces still open. For "{ ( }", open holds '}' and ')', so
  // the depth is 1, and the mismatched '}' brings it to 0 and ends the body.
  for (char closer : open) depth += closer == '}' ? 1 : 0;
  while (!AtEnd()) {
    if (At("{")) ++depth;
    if (At("}") && --depth == 0) {
      Next();
      return true;
    }
    Next();
  }
  // Reaching the end of the tokens with braces still open fails the whole function.
  return false;
}

bool Parser::ParseBody(std::string& body) {
  // An explicit stack instead of recursion; brackets must match pairwise.
  std::vector<char> open;
  // The opening '{' is consumed without being added to the body text.
  Next();  // {
  open.push_back('}');
  const Token* previous = nullptr;
  while (true) {
    const Token& token = Peek();
    if (token.kind == TokenKind::End) {
      Unexpected(token);
      return false;
    }
    if (token.kind == TokenKind::Punctuator && token.text.size() == 1) {
      const char c = token.text[0];
      if (c == '{' || c == '(' || c == '[') {
        // Going past kMaxNesting is reported, and stopped_ is set so the parser stops.
        if (open.size() >= static_cast<std::size_t>(ParserLimits::kMaxNesting)) {
          Error(LocationOf(token), ErrorCode::NestingTooDeep,
                "nesting deeper than " + std::to_string(ParserLimits::kMaxNesting) + " levels");
          stopped_ = true;
          return false;
        }
        open.push_back(c == '{' ? '}' : (c == '(' ? ')' : ']'));
      } else if (c == '}' || c == ')' || c == ']') {
        if (c != open.back()) {
          Unexpected(token);
          // After a mismatch only braces are counted. A body with balanced braces still returns
          // true, with its error already recorded and its text incomplete.
          return SkipRestOfBody(open);
        }
        open.pop_back();
        // The closing '}' of the body is consumed but not added to the text.
        if (open.empty()) {
          Next();
          return true;
        }
      }
    }
    if (previous != nullptr) {
      // Tokens are joined by one space, or by a newline where the line or file changes. "a+b" is
      // therefore kept as "a + b".
      body += (previous->line != token.line || previous->file != token.file) ? '\n' : ' ';
    }
    body += token.text;
    previous = &token;
    Next();
  }
}

}  // namespace winsim::fx
