// The compiler's one-line error form.
#include "Diagnostic.h"

namespace winsim::fx {

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string line = diagnostic.location.file;
  line += '(' + std::to_string(diagnostic.location.line) + ',' +
          std::to_string(diagnostic.location.column) + "): error X" +
          std::to_string(static_cast<int>(diagnostic.code)) + ": " + diagnostic.message;
  return line;
}

// An empty list gives an empty string.
std::string FormatDiagnostics(const std::vector<Diagnostic>& diagnostics) {
  std::string text;
  for (const Diagnostic& diagnostic : diagnostics) text += FormatDiagnostic(diagnostic) + "\n";
  return text;
}

}  // namespace winsim::fx
