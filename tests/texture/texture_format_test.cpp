// Format annotations: the prefixes that are stripped, names found ignoring case, four-character
// codes, and names that are not formats.
#include <gtest/gtest.h>

#include <string>

#include "texture/TextureFormat.h"

namespace {

struct FormatCase {
  const char* text;      // as the annotation gives it
  const char* stripped;  // what is looked up
  bool found;
  DWORD value;
};

constexpr DWORD FourCC(char a, char b, char c, char d) {
  return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}

TEST(TextureFormatTest, NamesWithAndWithoutPrefix) {
  const FormatCase cases[] = {
      {"A8R8G8B8", "A8R8G8B8", true, 21},
      {"d3dfmt_a16b16g16r16f", "a16b16g16r16f", true, 113},
      {"FMT_A16B16G16R16F", "A16B16G16R16F", true, 113},
      {"fmt_r32f", "r32f", true, 114},
      {"D3DFMT_UNKNOWN", "UNKNOWN", true, 0},
      {"cxv8u8", "cxv8u8", true, 117},
      {"L16", "L16", true, 81},
      {"D24FS8", "D24FS8", true, 83},
      {"D3DFMT_D24S8", "D24S8", true, 75},
      {"INDEX32", "INDEX32", true, 102},
      {"DXT5", "DXT5", true, FourCC('D', 'X', 'T', '5')},
      {"R8G8_B8G8", "R8G8_B8G8", true, FourCC('R', 'G', 'B', 'G')},
      {"G8R8_G8B8", "G8R8_G8B8", true, FourCC('G', 'R', 'G', 'B')},
      {"MULTI2_ARGB8", "MULTI2_ARGB8", true, FourCC('M', 'E', 'T', '1')},
      {"uyvy", "uyvy", true, FourCC('U', 'Y', 'V', 'Y')},
      {"D3DFMT_FOO", "FOO", false, 0},
      // Only one prefix goes: "FMT_" first, so "FMT_D3DFMT_A8" keeps the second.
      {"FMT_D3DFMT_A8", "D3DFMT_A8", false, 0},
      {"D3DFMT_", "", false, 0},
      {"A8R8G8B8 ", "A8R8G8B8 ", false, 0},
      {"", "", false, 0},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view stripped = StripFormatPrefix(c.text);
    EXPECT_EQ(stripped, c.stripped);
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    EXPECT_EQ(FindTextureFormat(stripped, format), c.found);
    if (c.found) {
      EXPECT_EQ(static_cast<DWORD>(format), c.value);
    }
  }
}

}  // namespace
