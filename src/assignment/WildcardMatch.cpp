// Glob matching with two cursors: on a mismatch only the last '*' is retried one character
// further on, which finds every match an exhaustive search finds, without its exponential cost.
// Text and pattern go by code page 932 characters: '?' takes a double-byte character whole,
// and a '\' or letter that is the second byte of one is no escape and no letter.
#include "assignment/WildcardMatch.h"

#include <cstdint>
#include <vector>

#include "effect/CodePage932.h"
#include "effect/AsciiCase.h"

namespace {

// One character: its bytes as a number (two bytes: lead * 256 + trail).
struct Character {
  unsigned code = 0;
  bool wide = false;
};

std::vector<Character> Characters(std::string_view text) {
  std::vector<Character> characters;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text, i);
    const auto first = static_cast<unsigned char>(text[i]);
    characters.push_back(length == 2 ? Character{first * 256u + static_cast<unsigned char>(text[i + 1]), true}
                                     : Character{first, false});
    i += length;
  }
  return characters;
}

enum class TokenKind { Literal, AnyOne, AnyRun };

struct Token {
  TokenKind kind = TokenKind::Literal;
  Character character;
};

// The pattern as tokens; false for a pattern ending in a lone '\', which never matches.
bool Tokens(std::string_view pattern, std::vector<Token>& tokens) {
  const std::vector<Character> characters = Characters(pattern);
  for (size_t i = 0; i < characters.size(); ++i) {
    const Character c = characters[i];
    if (!c.wide && c.code == '*') {
      if (tokens.empty() || tokens.back().kind != TokenKind::AnyRun) tokens.push_back({TokenKind::AnyRun, c});
    } else if (!c.wide && c.code == '?') {
      tokens.push_back({TokenKind::AnyOne, c});
    } else if (!c.wide && c.code == '\\') {
      if (++i == characters.size()) return false;
      tokens.push_back({TokenKind::Literal, characters[i]});
    } else {
      tokens.push_back({TokenKind::Literal, c});
    }
  }
  return true;
}

}  // namespace

bool WildcardMatch(std::string_view textBytes, std::string_view patternBytes, bool ignoreCase) {
  std::vector<Token> pattern;
  if (!Tokens(patternBytes, pattern)) return false;
  const std::vector<Character> text = Characters(textBytes);
  auto same = [ignoreCase](const Character& a, const Character& b) {
    if (a.wide || b.wide) return a.wide == b.wide && a.code == b.code;
    return ignoreCase ? ToLowerAscii(char(a.code)) == ToLowerAscii(char(b.code)) : a.code == b.code;
  };
  size_t t = 0, p = 0;
  size_t starPattern = SIZE_MAX;  // pattern position after the last '*'
  size_t starText = 0;            // text position that '*' was last tried at
  while (true) {
    if (p < pattern.size()) {
      const Token& token = pattern[p];
      if (token.kind == TokenKind::AnyRun) {
        if (++p == pattern.size()) return true;
        starPattern = p;
        starText = t;
        continue;
      }
      if (t < text.size() && (token.kind == TokenKind::AnyOne || same(text[t], token.character))) {
        ++t;
        ++p;
        continue;
      }
    } else if (t == text.size()) {
      return true;
    }
    // Mismatch: let the last '*' swallow one more character, or fail when there is none.
    if (starPattern == SIZE_MAX || starText >= text.size()) return false;
    t = ++starText;
    p = starPattern;
  }
}
