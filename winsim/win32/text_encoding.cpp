// Code-page conversion: the ANSI code page is 932, WCHAR is wchar_t. iconv does the work; the
// rules around it (lengths, terminators, replacement and default characters) are Windows'.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "winsim/control.h"
#include "winsim/windows.h"

namespace {

// Names handed to iconv; "WCHAR_T" is iconv's name for the platform's wchar_t encoding, so wide
// text is whatever sizeof(wchar_t) and byte order the host uses.
constexpr const char* kAnsiCharset = "CP932";
constexpr const char* kWideCharset = "WCHAR_T";

// Text with no byte of 0x80 or more skips iconv and is returned as it stands.
bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Every ANSI-like code page maps to CP932; any page other than these and CP_UTF8 gives null, which
// the callers turn into ERROR_INVALID_PARAMETER.
const char* CharsetOf(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP:
    case 932:
      return kAnsiCharset;
    case CP_UTF8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

// Converts `input` (bytes in `from`) to bytes in `to`. An input unit that cannot be converted is
// skipped (`inputUnit` bytes) and `replacement` written instead; returns false at the first such
// unit when `strict`. `replaced` tells whether a replacement was written.
bool Convert(const char* from, const char* to, std::string_view input, size_t inputUnit,
             std::string_view replacement, bool strict, std::string& output, bool* replaced) {
  output.clear();
  if (replaced) *replaced = false;
  // iconv_open takes the target encoding first.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  // Output is gathered in 256-byte pieces; E2BIG only means this piece is full, and the loop goes
  // on from where iconv stopped.
  char buffer[256];
  bool ok = true;
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer, out - buffer);
    if (result != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an unconvertible or incomplete unit.
    if (strict) {
      ok = false;
      break;
    }
    // Skipping at most what is left lets a truncated final unit be consumed: a lone lead byte at
    // the end of CP932 input is skipped and one replacement written.
    size_t skip = inLeft < inputUnit ? inLeft : inputUnit;
    in += skip;
    inLeft -= skip;
    output.append(replacement);
    if (replaced) *replaced = true;
  }
  iconv_close(cd);
  return ok;
}

// U+FFFD as the raw bytes of one wchar_t, so it can be appended straight to WCHAR_T output.
std::string WideReplacement() {
  wchar_t c = 0xFFFD;
  return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

}  // namespace

namespace winsim {

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  std::string out;
  // Bytes CP932 cannot decode become U+FFFD in UTF-8; the call never fails.
  Convert(kAnsiCharset, "UTF-8", ansi, 1, "\xEF\xBF\xBD", false, out, nullptr);
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  // Characters with no CP932 form become "?".
  Convert("UTF-8", kAnsiCharset, utf8, 1, "?", false, out, nullptr);
  return out;
}

}  // namespace winsim

extern "C" UINT WINAPI GetACP(void) { return 932; }

extern "C" int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByteStr,
                                          int multiByteCount, LPWSTR wideCharStr,
                                          int wideCharCount) {
  const char* charset = CharsetOf(codePage);
  if (!charset || !multiByteStr || multiByteCount == 0 || wideCharCount < 0 ||
      (wideCharCount > 0 && !wideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // -1: the string and its terminator.
  size_t length = multiByteCount < 0 ? std::strlen(multiByteStr) + 1 : size_t(multiByteCount);
  std::string bytes;
  // With MB_ERR_INVALID_CHARS the first invalid byte fails the whole call; without it each becomes
  // U+FFFD.
  if (!Convert(charset, kWideCharset, std::string_view(multiByteStr, length), 1,
               WideReplacement(), (flags & MB_ERR_INVALID_CHARS) != 0, bytes, nullptr)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Counted in wchar_t units; with -1 the terminator was converted too, so "abc" gives 4.
  int count = static_cast<int>(bytes.size() / sizeof(wchar_t));
  // A count of 0 asks only for the size; the conversion still runs to get it.
  if (wideCharCount == 0) return count;
  // A buffer that is too small receives nothing.
  if (count > wideCharCount) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(wideCharStr, bytes.data(), bytes.size());
  return count;
}

extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideCharStr,
                                          int wideCharCount, LPSTR multiByteStr,
                                          int multiByteCount, LPCSTR defaultChar,
                                          LPBOOL usedDefaultChar) {
  const char* charset = CharsetOf(codePage);
  const bool utf8 = codePage == CP_UTF8;
  if (!charset || !wideCharStr || wideCharCount == 0 || multiByteCount < 0 ||
      (multiByteCount > 0 && !multiByteStr) || (utf8 && (defaultChar || usedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = wideCharCount < 0 ? std::wcslen(wideCharStr) + 1 : size_t(wideCharCount);
  std::string_view input(reinterpret_cast<const char*>(wideCharStr), length * sizeof(wchar_t));
  // The whole defaultChar string, up to its terminator, is written for each unconvertible
  // character; without one, "?".
  std::string replacement = utf8 ? "\xEF\xBF\xBD" : (defaultChar ? std::string(defaultChar) : "?");
  // WC_ERR_INVALID_CHARS takes effect only for UTF-8; CP932 output always substitutes.
  bool strict = utf8 && (flags & WC_ERR_INVALID_CHARS);
  std::string bytes;
  bool replaced = false;
  if (!Convert(kWideCharset, charset, input, sizeof(wchar_t), replacement, strict, bytes,
               &replaced)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // TRUE when any replacement was written, including U+FFFD for UTF-8.
  if (usedDefaultChar) *usedDefaultChar = replaced ? TRUE : FALSE;
  int count = static_cast<int>(bytes.size());
  if (multiByteCount == 0) return count;
  if (count > multiByteCount) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(multiByteStr, bytes.data(), bytes.size());
  return count;
}
