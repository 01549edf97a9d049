// Preprocessing, then parsing, with every failure kept inside the result.
#include "FrontEnd.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Parser.h"

namespace winsim::fx {

ParseResult ParseEffectText(const std::string& path, const std::string& text,
                            const ParseOptions& options) {
  ParseResult result;
  try {
    // Any exception from preprocessing or parsing is caught below and becomes a diagnostic at
    // path(1,1), so this function does not throw.
    PreprocessResult preprocessed = Preprocess(path, text, options.reader, options.macros);
    if (!preprocessed.errors.empty()) {
      // Like the compiler, a file that does not preprocess is not parsed.
      result.errors = std::move(preprocessed.errors);
      return result;
    }
    // The parser is built from preprocessed.tokens, so those tokens are moved into the result only
    // after Run, effect() and errors() are done.
    Parser parser(preprocessed.tokens, options.rowMajorByDefault);
    parser.Run();
    result.effect = std::move(parser.effect());
    result.errors = std::move(parser.errors());
    result.tokens = std::move(preprocessed.tokens);
  } catch (const std::exception& e) {
    result.errors.push_back(Diagnostic{Location{path, 1, 1}, ErrorCode::PreprocessorError,
                                       std::string("internal error: ") + e.what()});
  } catch (...) {
    result.errors.push_back(
        Diagnostic{Location{path, 1, 1}, ErrorCode::PreprocessorError, "internal error"});
  }
  // succeeded is derived only from the error list, so a partly understood effect with errors
  // reports false.
  result.succeeded = result.errors.empty();
  return result;
}

ParseResult ParseEffectFile(const std::string& path, const ParseOptions& options) {
  std::string text;
  bool read = false;
  try {
    // An empty reader, one that returns false, or one that throws all count as an unreadable file,
    // which is reported as IncludeNotFound.
    read = options.reader && options.reader(path, text);
  } catch (...) {
    read = false;
  }
  if (!read) {
    ParseResult result;
    result.errors.push_back(Diagnostic{Location{path, 1, 1}, ErrorCode::IncludeNotFound,
                                       "cannot open file '" + path + "'"});
    return result;
  }
  return ParseEffectText(path, text, options);
}

SourceReader FileSystemReader() {
  return [](const std::string& path, std::string& text) {
    std::error_code error;
    // The error_code overload of is_regular_file does not throw. A missing path, a folder or a
    // device simply gives false.
    if (!std::filesystem::is_regular_file(path, error)) return false;  // a folder, a device, a pipe
    try {
      std::ifstream file(path, std::ios::binary);
      if (!file) return false;
      // The file is read in binary mode, so line endings arrive unchanged.
      std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // bad() distinguishes a real read failure from the normal end of file.
      if (file.bad()) return false;
      // text is assigned only on success, so the caller's string is left untouched when a read
      // fails.
      text = std::move(bytes);
      return true;
    } catch (...) {
      return false;  // the stream's own read errors throw
    }
  };
}

}  // namespace winsim::fx
