// The parser's token cursor, error reporting and recovery, global names, and the top level.
#include "Parser.h"

#include <cctype>

#include "TypeSystem.h"

namespace winsim::fx {

Parser::Parser(const TokenList& tokens, bool rowMajorByDefault)
    : tokens_(tokens), rowMajorByDefault_(rowMajorByDefault) {
  for (std::size_t i = 0; i < tokens_.tokens.size(); ++i) {
    const Token& token = tokens_.tokens[i];
    if (token.kind == TokenKind::PackMatrix) {
      packMatrix_.emplace_back(i, token.text == "row_major");
    } else {
      significant_.push_back(i);
    }
  }
  // The appended index is one past the token list, which Peek maps to its static empty Token. It
  // also keeps significant_ non-empty, so significant_.size() - 1 in Peek cannot wrap.
  if (significant_.empty() || tokens_.tokens[significant_.back()].kind != TokenKind::End) {
    // Token lists always end with End; this keeps Peek() safe if one does not.
    significant_.push_back(tokens_.tokens.size());
  }
}

// The loop ends early once Error or EnterNesting has set stopped_. The compile references gathered
// so far are still checked.
void Parser::Run() {
  while (!AtEnd() && !Stopped()) ParseGlobal();
  CheckCompileReferences();
}

const Token& Parser::Peek(std::size_t ahead) const {
  static const Token end;
  std::size_t at = position_ + ahead;
  // Lookahead past the end clamps to the last entry, so Peek(5) near the end returns End, not an
  // out-of-range token.
  if (at >= significant_.size()) at = significant_.size() - 1;
  const std::size_t index = significant_[at];
  return index < tokens_.tokens.size() ? tokens_.tokens[index] : end;
}

const Token& Parser::Next() {
  const Token& token = Peek();
  // Next never moves past the last entry. Repeated calls at the end keep returning End, so loops
  // that test AtEnd terminate.
  if (position_ + 1 < significant_.size()) ++position_;
  return token;
}

bool Parser::At(const char* text, std::size_t ahead) const {
  const Token& token = Peek(ahead);
  return (token.kind == TokenKind::Identifier || token.kind == TokenKind::Punctuator) &&
         token.text == text;
}

bool Parser::AtWord(const char* lowerWord, std::size_t ahead) const {
  const Token& token = Peek(ahead);
  if (token.kind != TokenKind::Identifier) return false;
  const std::string& text = token.text;
  std::size_t i = 0;
  // lowerWord must already be lowercase. "Technique" matches "technique", but "Tech" or
  // "techniques" fail, because both strings must end together.
  for (; i < text.size() && lowerWord[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerWord[i]) return false;
  }
  return i == text.size() && lowerWord[i] == '\0';
}

bool Parser::Accept(const char* text) {
  if (!At(text)) return false;
  Next();
  return true;
}

bool Parser::Expect(const char* text) {
  if (Accept(text)) return true;
  Unexpected(Peek());
  return false;
}

bool Parser::ExpectName(std::string& name) {
  if (Peek().kind != TokenKind::Identifier) {
    Unexpected(Peek());
    return false;
  }
  name = Next().text;
  return true;
}

// begin and end are positions in significant_, not raw token indices. Words are joined by single
// spaces, and the text stops at End.
std::string Parser::TextBetween(std::size_t begin, std::size_t end) const {
  std::string text;
  for (std::size_t i = begin; i < end && i < significant_.size(); ++i) {
    const std::size_t index = significant_[i];
    if (index >= tokens_.tokens.size() || tokens_.tokens[index].kind == TokenKind::End) break;
    if (!text.empty()) text += ' ';
    text += tokens_.tokens[index].text;
  }
  return text;
}

void Parser::Error(const Location& where, ErrorCode code, std::string message) {
  if (stopped_) return;
  // With kMaxErrors at 50, the 50th report becomes the TooManyErrors note. errors_ then holds at
  // most 50 entries, and stopped_ silences later calls.
  if (errors_.size() + 1 >= ParserLimits::kMaxErrors) {
    errors_.push_back(Diagnostic{where, ErrorCode::TooManyErrors,
                                 "too many errors, compilation stopped"});
    stopped_ = true;
    return;
  }
  errors_.push_back(Diagnostic{where, code, std::move(message)});
}

void Parser::Unexpected(const Token& token) {
  std::string message;
  switch (token.kind) {
    case TokenKind::End: message = "syntax error: unexpected end of file"; break;
    case TokenKind::Integer: message = "syntax error: unexpected integer constant"; break;
    case TokenKind::Float: message = "syntax error: unexpected float constant"; break;
    case TokenKind::String: message = "syntax error: unexpected string literal"; break;
    default:
      // A non-literal token starting with a quote is a malformed literal. 'a' (quoted at both
      // ends, longer than one character) is reported as a character literal; anything else is an
      // unterminated string.
      if (!token.text.empty() && (token.text[0] == '"' || token.text[0] == '\'')) {
        message = token.text.size() > 1 && token.text[0] == '\'' && token.text.back() == '\''
                      ? "syntax error: unexpected character literal"
                      : "syntax error: unterminated string";
      } else {
        message = "syntax error: unexpected token '" + token.text + "'";
      }
  }
  Error(LocationOf(token), ErrorCode::SyntaxError, std::move(message));
}

void Parser::SkipTo(std::initializer_list<const char*> stops) {
  // depth counts brackets opened during the skip, and stops match only at depth 0, so a ';' inside
  // "( )" does not stop it. An unmatched ')' or ']' is passed over, but an unmatched '}' ends the
  // skip unconsumed.
  int depth = 0;
  while (!AtEnd()) {
    if (depth == 0) {
      for (const char* stop : stops) {
        if (At(stop)) return;
      }
    }
    if (At("(") || At("[") || At("{")) {
      ++depth;
    } else if (At(")") || At("]") || At("}")) {
      if (depth == 0) {
        if (At("}")) return;  // the end of the enclosing block
      } else {
        --depth;
      }
    }
    Next();
  }
}

// This consumes through a ';' at depth 0, or through the '}' closing the outermost brace plus an
// optional ';', as after a struct body.
void Parser::RecoverDeclaration() {
  int depth = 0;
  while (!AtEnd()) {
    if (At("(") || At("[") || At("{")) {
      ++depth;
    } else if (At(")") || At("]")) {
      if (depth > 0) --depth;
    } else if (At("}")) {
      Next();
      if (depth <= 1) {
        Accept(";");
        return;
      }
      --depth;
      continue;
    } else if (At(";") && depth == 0) {
      Next();
      return;
    }
    Next();
  }
}

// Only a true return increments nesting_, so only then may the caller call LeaveNesting.
bool Parser::EnterNesting() {
  if (nesting_ >= ParserLimits::kMaxNesting) {
    // Recovering from here would report every closing bracket; one error is enough.
    Error(Here(), ErrorCode::NestingTooDeep,
          "nesting deeper than " + std::to_string(ParserLimits::kMaxNesting) + " levels");
    stopped_ = true;
    return false;
  }
  ++nesting_;
  return true;
}

// Variables, functions, structs and typedefs share one namespace. A second declaration of any kind
// is rejected, and the first one is kept.
bool Parser::Declare(const std::string& name, Symbol symbol, const Location& where) {
  auto found = globals_.find(name);
  if (found != globals_.end()) {
    Error(where, ErrorCode::Redefinition, "redefinition of '" + name + "'");
    return false;
  }
  globals_.emplace(name, symbol);
  return true;
}

const Variable* Parser::FindVariable(const std::string& name) const {
  auto found = globals_.find(name);
  if (found == globals_.end() || found->second.kind != SymbolKind::Variable) return nullptr;
  return &effect_.parameters[found->second.index];
}

bool Parser::IsTypeName(const std::string& word) const {
  auto found = globals_.find(word);
  // A global name hides a builtin type of the same name: a variable named that way makes
  // IsTypeName false.
  if (found != globals_.end()) {
    return found->second.kind == SymbolKind::Struct || found->second.kind == SymbolKind::Typedef;
  }
  return BuiltinType(word).has_value();
}

bool Parser::DefaultRowMajor() const {
  const std::size_t here = position_ < significant_.size() ? significant_[position_] : 0;
  bool rowMajor = rowMajorByDefault_;
  for (const auto& [index, row] : packMatrix_) {
    if (index > here) break;
    rowMajor = row;
  }
  return rowMajor;
}

}  // namespace winsim::fx
