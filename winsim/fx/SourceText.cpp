// Scans of raw effect-file text: one pass each, aware of comments and literals.
#include "SourceText.h"

namespace winsim::fx {
namespace {

// True when the rest of the line from i holds nothing but blanks and comments.
bool OnlyBlanksUntilLineEnd(const std::string& text, std::size_t i) {
  // The scan ends at the newline or at the end of text, and either one counts as a blank rest of
  // line.
  while (i < text.size() && text[i] != '\n') {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      return true;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      // A block comment still open at the next newline carries the line on, so the rest is not
      // blank; one that never closes also gives false.
      if (end == std::string::npos || text.find('\n', i) < end) return false;
      i = end + 2;
    } else {
      return false;
    }
  }
  return true;
}

// The directive word after a '#' at i ("include", "if", ...), or empty.
std::string DirectiveWord(const std::string& text, std::size_t i) {
  // Blanks after '#' are allowed, so "#  if" gives "if"; only lower-case letters are taken, so
  // "#if(" gives "if" and "#If" gives empty.
  std::size_t start = text.find_first_not_of(" \t", i + 1);
  if (start == std::string::npos) return std::string();
  std::size_t end = start;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  return text.substr(start, end - start);
}

// Follows text by lines and columns while a scan moves through it.
struct Cursor {
  int line = 1;
  int column = 1;
  // Called after a character has been looked at, so line and column, both from 1, name the
  // character the scan moves to next.
  void Pass(char c) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
};

}  // namespace

std::string PrepareSource(std::string text) {
  // Characters that may follow a backslash in a string untouched; carriage return and newline keep
  // line continuations inside strings.
  const std::string known = "'\"?\\abfnrtv01234567xuU\r\n";
  bool lineStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    if (c == ' ' || c == '\t') continue;
    if (lineStart && c == '#') {
      const std::string word = DirectiveWord(text, i);
      if (word == "include") {
        // #include names are read raw, backslashes and all.
        const std::size_t end = text.find('\n', i);
        if (end == std::string::npos) break;
        // The loop's ++i then lands on the newline, which sets lineStart again; with no newline
        // the include is the last line and nothing after it needs scanning.
        i = end - 1;
        continue;
      }
      const std::size_t at = text.find("pragma", i);
      if (word == "pragma" && OnlyBlanksUntilLineEnd(text, at + 6)) {
        text[i] = ' ';
        text.replace(at, 6, 6, ' ');
      }
    }
    lineStart = false;
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) continue;
        // A known escape has its next character skipped, so "\\" and "\"" neither start another
        // escape nor end the string; an unknown one, as in "a\w", has its backslash replaced.
        if (known.find(text[i + 1]) == std::string::npos) {
          text[i] = kKeptBackslash;
        } else {
          ++i;
        }
      }
    }
  }
  return text;
}

std::optional<ExcessiveNesting> FindExcessiveNesting(const std::string& path,
                                                     const std::string& text, unsigned maxDepth,
                                                     unsigned maxOperators) {
  unsigned depth = 0;
  unsigned operators = 0;
  bool inCondition = false;  // on a #if or #elif line, continuations included
  bool lineStart = true;
  Cursor cursor;
  for (std::size_t i = 0; i < text.size(); cursor.Pass(text[i]), ++i) {
    const char c = text[i];
    if (c == '\n') {
      // A backslash just before the newline continues a #if line, so its operators keep counting.
      if (i == 0 || text[i - 1] != '\\') inCondition = false;
      lineStart = true;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      const bool block = text[i + 1] == '*';
      const std::size_t end = block ? text.find("*/", i + 2) : text.find('\n', i);
      const std::size_t last = end == std::string::npos ? text.size() : (block ? end + 2 : end);
      // Stops one short of the comment's end so the loop step passes its last character; for a
      // line comment this leaves the newline to be handled above.
      for (; i + 1 < last; ++i) cursor.Pass(text[i]);
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != c && text[end] != '\n') {
        end += text[end] == '\\' ? 2 : 1;
      }
      end = std::min(end, text.size() - 1);
      // A literal cut off by a newline stops before it, because the main loop must still see that
      // newline to reset the line state.
      if (text[end] == '\n') --end;
      for (; i < end; ++i) cursor.Pass(text[i]);
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (lineStart && c == '#') {
      const std::string word = DirectiveWord(text, i);
      inCondition = word == "if" || word == "elif";
      // The operator count starts over on each directive line, while parenthesis depth runs across
      // the whole text and never drops below zero on a stray ')'.
      operators = 0;
    }
    lineStart = false;
    if (c == '(') {
      if (++depth > maxDepth) {
        return ExcessiveNesting{Location{path, cursor.line, cursor.column}, false};
      }
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (inCondition && (c == '!' || c == '~' || c == '-' || c == '+' || c == '?')) {
      if (++operators > maxOperators) {
        return ExcessiveNesting{Location{path, cursor.line, cursor.column}, true};
      }
    }
  }
  return std::nullopt;
}

std::optional<Location> FindUnterminatedComment(const std::string& path, const std::string& text) {
  Cursor cursor;
  for (std::size_t i = 0; i < text.size(); cursor.Pass(text[i]), ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != c && text[end] != '\n') {
        end += text[end] == '\\' ? 2 : 1;
      }
      end = std::min(end, text.size() - 1);
      if (text[end] == '\n') --end;
      for (; i < end; ++i) cursor.Pass(text[i]);
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') cursor.Pass(text[i++]);
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) return Location{path, cursor.line, cursor.column};
      for (; i < end + 1; ++i) cursor.Pass(text[i]);
    }
  }
  return std::nullopt;
}

}  // namespace winsim::fx
