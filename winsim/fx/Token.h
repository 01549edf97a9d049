// Tokens of a preprocessed effect file. Each keeps the file, line and column its text came from,
// so that the parser's errors point into the file the user wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Diagnostic.h"

namespace winsim::fx {

enum class TokenKind {
  Identifier,  // names and keywords alike; the parser tells them apart by text
  Integer,     // 12, 0x1F, 017, 3u
  Float,       // 1.0, .5f, 1e3, 2.h
  String,      // "text" with its quotes, escapes as written
  Punctuator,  // operators and separators, one to three characters
  PackMatrix,  // #pragma pack_matrix(...): text is "row_major" or "column_major"
  End,         // end of input, always the last token
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  std::uint32_t file = 0;  // index into TokenList::files
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

struct TokenList {
  std::vector<std::string> files;  // file names as the caller or the #include named them
  std::vector<Token> tokens;       // ends with one End token

  Location LocationOf(const Token& token) const {
    Location location;
    if (token.file < files.size()) location.file = files[token.file];
    location.line = static_cast<int>(token.line);
    location.column = static_cast<int>(token.column);
    return location;
  }
};

}  // namespace winsim::fx
