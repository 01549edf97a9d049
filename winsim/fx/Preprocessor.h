// The C preprocessor of effect files (Boost.Wave underneath): #include through a reader callback,
// macros, conditionals, #error, #pragma pack_matrix; the result is a list of tokens with positions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Diagnostic.h"
#include "Token.h"

namespace winsim::fx {

// Reads the file at path (a name built from the including file's folder and the #include text,
// in the separator style of the main path) into text. Returns false when there is no such file.
using SourceReader = std::function<bool(const std::string& path, std::string& text)>;

// A predefined macro: "#define name definition" before the first line.
struct MacroDefinition {
  std::string name;
  std::string definition;
};

// Limits that keep hostile input from exhausting the process.
struct PreprocessorLimits {
  static constexpr unsigned kMaxIncludeDepth = 32;
  static constexpr unsigned kMaxExpandedTokens = 200000;  // tokens produced by macros, in total
  static constexpr unsigned kMaxExpansionDepth = 200;      // macros expanding inside macros
  static constexpr unsigned kMaxOutputTokens = 1000000;
  static constexpr unsigned kMaxParenthesisDepth = 128;  // in the source text
  // Operators and parentheses in one #if expression, from its own line and again from macros.
  static constexpr unsigned kMaxConditionWeight = 512;
  static constexpr unsigned kMaxErrors = 50;
};

struct PreprocessResult {
  TokenList tokens;
  std::vector<Diagnostic> errors;  // empty when the text preprocessed cleanly
};

// Preprocesses text, which was read from path (used in positions and to resolve #include).
// Never throws.
PreprocessResult Preprocess(const std::string& path, const std::string& text,
                            const SourceReader& reader,
                            const std::vector<MacroDefinition>& macros);

}  // namespace winsim::fx
