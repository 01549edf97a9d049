// Helpers of the effect front-end tests: files served from memory, and the parse of a text
// reduced to the description and error lines the tests compare.
#pragma once

#include <map>
#include <string>

#include "fx/EffectDescription.h"
#include "fx/FrontEnd.h"

namespace fxtest {

// A reader over an in-memory folder: path -> contents.
inline winsim::fx::SourceReader MemoryReader(std::map<std::string, std::string> files) {
  return [files = std::move(files)](const std::string& path, std::string& text) {
    auto found = files.find(path);
    if (found == files.end()) return false;
    text = found->second;
    return true;
  };
}

// The parse of text named "test.fx": its description followed by its error lines.
inline std::string Describe(const std::string& text,
                            std::map<std::string, std::string> files = {}) {
  winsim::fx::ParseOptions options;
  options.reader = MemoryReader(std::move(files));
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectText("test.fx", text, options);
  return winsim::fx::DescribeEffect(result.effect) +
         winsim::fx::FormatDiagnostics(result.errors);
}

// Only the error lines of the parse of text named "test.fx".
inline std::string Errors(const std::string& text, std::map<std::string, std::string> files = {}) {
  winsim::fx::ParseOptions options;
  options.reader = MemoryReader(std::move(files));
  return winsim::fx::FormatDiagnostics(
      winsim::fx::ParseEffectText("test.fx", text, options).errors);
}

}  // namespace fxtest
