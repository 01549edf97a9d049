// Characters of code page 932 text (the host's names and paths): a lead byte and the byte after
// it are one character, and that second byte may look like '[', '\' or an ASCII letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "effect/AsciiCase.h"

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length in bytes (1 or 2) of the character starting at `at`; a lead byte that ends the
// text is a character of its own.
inline size_t CharacterLength(std::string_view text, size_t at) {
  return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// The longest prefix of `text` of at most `limit` bytes that ends between two characters.
inline std::string_view WholeCharacters(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + CharacterLength(text, end);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

// `text` with its ASCII letters in lower case; the bytes of double-byte characters stay.
inline std::string ToLowerCharacters(std::string_view text) {
  std::string lower(text);
  for (size_t i = 0; i < lower.size(); i += CharacterLength(lower, i)) {
    if (CharacterLength(lower, i) == 1) lower[i] = ToLowerAscii(lower[i]);
  }
  return lower;
}
