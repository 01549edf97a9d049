// The table of format names a Format annotation may use, in the order it is searched.
#include "texture/TextureFormat.h"

#include "effect/AsciiCase.h"

namespace {

// Packs the four characters with the first in the lowest byte and the fourth in the highest. Each
// is cast to unsigned char first, so a byte above 0x7F is not sign-extended into the higher bytes.
constexpr DWORD FourCC(const char (&code)[5]) {
  return static_cast<DWORD>(static_cast<unsigned char>(code[0])) |
         static_cast<DWORD>(static_cast<unsigned char>(code[1])) << 8 |
         static_cast<DWORD>(static_cast<unsigned char>(code[2])) << 16 |
         static_cast<DWORD>(static_cast<unsigned char>(code[3])) << 24;
}

// One table row: a name compared ignoring case, and the DWORD that FindTextureFormat casts to
// D3DFORMAT when the name matches.
struct FormatName {
  const char* name;
  DWORD value;
};

// Column by column as effect authors know them; L16 comes after D24FS8.
constexpr FormatName kFormats[] = {
    {"UNKNOWN", 0},
    {"R8G8B8", 20},
    {"A8R8G8B8", 21},
    {"X8R8G8B8", 22},
    {"R5G6B5", 23},
    {"X1R5G5B5", 24},
    {"A1R5G5B5", 25},
    {"A4R4G4B4", 26},
    {"R3G3B2", 27},
    {"A8", 28},
    {"A8R3G3B2", 29},
    {"X4R4G4B4", 30},
    {"A2B10G10R10", 31},
    {"A8B8G8R8", 32},
    {"X8B8G8R8", 33},
    {"G16R16", 34},
    {"A2R10G10B10", 35},
    {"A16B16G16R16", 36},
    {"A8P8", 40},
    {"P8", 41},
    {"L8", 50},
    {"A8L8", 51},
    {"A4L4", 52},
    {"V8U8", 60},
    {"L6V5U5", 61},
    {"X8L8V8U8", 62},
    {"Q8W8V8U8", 63},
    {"V16U16", 64},
    {"A2W10V10U10", 67},
    {"UYVY", FourCC("UYVY")},
    {"R8G8_B8G8", FourCC("RGBG")},
    {"YUY2", FourCC("YUY2")},
    {"G8R8_G8B8", FourCC("GRGB")},
    {"DXT1", FourCC("DXT1")},
    {"DXT2", FourCC("DXT2")},
    {"DXT3", FourCC("DXT3")},
    {"DXT4", FourCC("DXT4")},
    {"DXT5", FourCC("DXT5")},
    {"D16_LOCKABLE", 70},
    {"D32", 71},
    {"D15S1", 73},
    {"D24S8", 75},
    {"D24X8", 77},
    {"D24X4S4", 79},
    {"D16", 80},
    {"D32F_LOCKABLE", 82},
    {"D24FS8", 83},
    {"L16", 81},
    {"VERTEXDATA", 100},
    {"INDEX16", 101},
    {"INDEX32", 102},
    {"Q16W16V16U16", 110},
    {"MULTI2_ARGB8", FourCC("MET1")},
    {"R16F", 111},
    {"G16R16F", 112},
    {"A16B16G16R16F", 113},
    {"R32F", 114},
    {"G32R32F", 115},
    {"A32B32G32R32F", 116},
    {"CxV8U8", 117},
};

// The size check comes first, so substr never reaches past the end of text. An empty prefix
// matches any text.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Only one prefix is removed, and "FMT_" is tried first. "d3dfmt_A8" fails the first test and
// becomes "A8". "FMT_D3DFMT_A8" becomes "D3DFMT_A8", which FindTextureFormat then rejects.
std::string_view StripFormatPrefix(std::string_view text) {
  if (StartsWithIgnoreCase(text, "FMT_")) return text.substr(4);
  if (StartsWithIgnoreCase(text, "D3DFMT_")) return text.substr(7);
  return text;
}

// Searches the table row by row in its order and stops at the first match. On false, `format`
// keeps whatever it held. A prefixed name such as "D3DFMT_A8" never matches, so callers strip the
// prefix first.
bool FindTextureFormat(std::string_view name, D3DFORMAT& format) {
  for (const FormatName& row : kFormats) {
    if (EqualsIgnoreCase(name, row.name)) {
      format = static_cast<D3DFORMAT>(row.value);
      return true;
    }
  }
  return false;
}
