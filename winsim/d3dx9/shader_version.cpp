// The table of profiles and their version tokens.
#include "d3dx9/shader_version.h"

#include <cctype>

namespace winsim::d3dx9 {
namespace {

struct ProfileToken {
  const char* name;
  DWORD token;
};

// Vertex tokens start with 0xFFFE and pixel tokens with 0xFFFF, with major and minor in the low
// two bytes. ps_2_a and ps_2_b share 0xFFFF0201, and the software profiles use minor 0xFF.
constexpr ProfileToken kProfiles[] = {
    {"vs_1_1", 0xFFFE0101},  {"vs_2_0", 0xFFFE0200},  {"vs_2_a", 0xFFFE0201}, {"vs_2_sw", 0xFFFE02FF},
    {"vs_3_0", 0xFFFE0300},  {"vs_3_sw", 0xFFFE03FF}, {"ps_1_1", 0xFFFF0101}, {"ps_1_2", 0xFFFF0102},
    {"ps_1_3", 0xFFFF0103},  {"ps_1_4", 0xFFFF0104},  {"ps_2_0", 0xFFFF0200}, {"ps_2_a", 0xFFFF0201},
    {"ps_2_b", 0xFFFF0201},  {"ps_2_sw", 0xFFFF02FF}, {"ps_3_0", 0xFFFF0300}, {"ps_3_sw", 0xFFFF03FF},
    {"tx_1_0", kTextureShaderVersion},
};

}  // namespace

DWORD ProfileVersionToken(const std::string& profile) {
  // The match is exact and case-sensitive; unlike AssemblyVersionToken, nothing is trimmed or
  // folded.
  for (const ProfileToken& entry : kProfiles)
    if (profile == entry.name) return entry.token;
  return 0;
}

DWORD AssemblyVersionToken(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  size_t end = start;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                               text[end] == '.'))
    ++end;
  std::string word = text.substr(start, end - start);
  for (char& c : word) c = c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The 2_x words of assembly have no profile entry, so they map here to minor 1. "tx_1_0" gives 0
  // here, although ProfileVersionToken has a token for it.
  if (word == "vs_2_x") return 0xFFFE0201;
  if (word == "ps_2_x") return 0xFFFF0201;
  if (word == "tx_1_0") return 0;
  return ProfileVersionToken(word);
}

}  // namespace winsim::d3dx9
