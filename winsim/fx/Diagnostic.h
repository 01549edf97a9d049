// Errors of the effect front end: where each one comes from, its code and message, and the
// one-line form the HLSL compiler prints them in.
#pragma once

#include <string>
#include <vector>

namespace winsim::fx {

// A place in the effect source: the file as the caller or the #include named it, 1-based line
// and column.
struct Location {
  std::string file;
  int line = 0;
  int column = 0;
};

// Every error has one code in the compiler's X3xxx range. The numbers below X3500 follow what
// the compiler uses for the same mistake; X3500 and up are ours.
enum class ErrorCode : int {
  SyntaxError = 3000,           // syntax error: unexpected token 'x' / end of file / bad character
  Redefinition = 3003,          // redefinition of 'x'
  UndeclaredIdentifier = 3004,  // undeclared identifier 'x'
  NoMatchingFunction = 3013,    // 'f': no matching N parameter function (compile arguments)
  ConstructorArguments = 3014,  // incorrect number of arguments to numeric-type constructor
  CannotConvert = 3017,         // cannot convert from 'A' to 'B' (initial and annotation values)
  InvalidSubscript = 3018,      // invalid subscript 'x' (swizzle, index out of range)
  TypeMismatch = 3020,          // type mismatch (operator on strings or objects)
  NotConstant = 3039,           // initial value must be a literal expression
  InvalidModifier = 3047,       // conflicting or misplaced storage class or modifier
  InvalidArrayDimension = 3059, // array dimension must be between 1 and 65536
  UnknownProfile = 3500,        // unknown shader profile 'x'
  EntryPointNotFound = 3501,    // 'f': entrypoint not found
  ProfileMismatch = 3502,       // profile 'ps_2_0' cannot be used for 'VertexShader'
  InvalidAnnotationType = 3503, // type 'texture' cannot be used in an annotation
  NestingTooDeep = 3504,        // nesting deeper than the front end allows
  MissingValue = 3505,          // annotation 'x' needs a value
  DivisionByZero = 3506,        // division by zero in a constant expression
  ErrorDirective = 3510,        // #error text
  IncludeNotFound = 3511,       // cannot open include file 'x'
  IncludeTooDeep = 3512,        // #include nesting deeper than the limit (recursive include)
  MacroExpansionLimit = 3513,   // macro expansion produces too much text
  PreprocessorError = 3514,     // any other preprocessor error, with the preprocessor's words
  TooManyErrors = 3515,         // too many errors, compilation stopped
};

struct Diagnostic {
  Location location;
  ErrorCode code = ErrorCode::SyntaxError;
  std::string message;
};

// "file(line,col): error X3000: message"
std::string FormatDiagnostic(const Diagnostic& diagnostic);

// All diagnostics, one line each, every line ended by "\n".
std::string FormatDiagnostics(const std::vector<Diagnostic>& diagnostics);

}  // namespace winsim::fx
