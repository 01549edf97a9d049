// The effect-file front end: preprocesses and parses an effect file into plain data (Effect.h)
// and a list of errors in the compiler's form. No Win32 code; nothing is thrown.
#pragma once

#include <string>
#include <vector>

#include "Diagnostic.h"
#include "Effect.h"
#include "Preprocessor.h"

namespace winsim::fx {

struct ParseOptions {
  SourceReader reader;                    // serves the main file (ParseEffectFile) and #includes
  std::vector<MacroDefinition> macros;    // defined before the first line
  bool rowMajorByDefault = false;         // matrices without row_major/column_major or pragma
};

struct ParseResult {
  bool succeeded = false;                 // true exactly when errors is empty
  Effect effect;                          // what was understood, also after errors
  std::vector<Diagnostic> errors;         // in source order of discovery; see FormatDiagnostics
  TokenList tokens;                       // the preprocessed file, which function bodies are read from
};

// Parses text, which stands for the file at path (path names it in errors and #includes are
// resolved from its folder).
ParseResult ParseEffectText(const std::string& path, const std::string& text,
                            const ParseOptions& options);

// Reads path through options.reader, then parses it. A file the reader cannot give is reported
// as error X3511 at path(1,1).
ParseResult ParseEffectFile(const std::string& path, const ParseOptions& options);

// A reader of the local file system (POSIX paths as given), for tools: regular files only, and
// a failed read is a file that cannot be opened, never an exception.
SourceReader FileSystemReader();

}  // namespace winsim::fx
