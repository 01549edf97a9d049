// Checks and fixes made on the raw text of effect files before Boost.Wave sees it: nesting that
// would make Wave recurse too deeply, the start of a comment that never ends, and the two
// things Wave's lexer cannot take (unknown escapes in strings, empty #pragma lines).
#pragma once

#include <optional>
#include <string>

#include "Diagnostic.h"

namespace winsim::fx {

// Backslashes of escapes C does not know (the "\w" of "textures\wood.png") travel through Wave
// as this byte, which it accepts in strings and real text never holds; string tokens turn it
// back into a backslash.
constexpr char kKeptBackslash = '\x7F';

// The text to give Wave: same length and lines as text, so that columns stay right, with
// unknown-escape backslashes in string literals replaced by kKeptBackslash and empty "#pragma"
// lines blanked (Wave reads past the end of their empty body).
std::string PrepareSource(std::string text);

// The first place where parentheses nest deeper than maxDepth, or where one #if or #elif line
// holds more than maxOperators unary or conditional operators (Wave evaluates #if expressions
// recursively). Comments and literals are skipped.
struct ExcessiveNesting {
  Location where;
  bool inCondition = false;  // the operators of a #if line, not parentheses
};
std::optional<ExcessiveNesting> FindExcessiveNesting(const std::string& path,
                                                     const std::string& text, unsigned maxDepth,
                                                     unsigned maxOperators);

// Where the first comment that never ends begins.
std::optional<Location> FindUnterminatedComment(const std::string& path, const std::string& text);

}  // namespace winsim::fx
