// The table of sampler states and the words of their values.
#include "d3dx9/sampler_states.h"

#include <strings.h>

#include <cstdlib>

namespace winsim::d3dx9 {
namespace {

// The value-word tables a state can use. kNumber has no entries in kWords, so states of that kind
// take only numbers.
enum Words { kNumber, kAddress, kFilter, kBool };

struct Word {
  int words;
  const char* name;
  DWORD value;
};

// Each word belongs to one table. SamplerStateWord matches a word only against entries of the
// state's own table, so "TRUE" is found for SRGBTEXTURE but not for ADDRESSU.
constexpr Word kWords[] = {
    {kAddress, "WRAP", D3DTADDRESS_WRAP},     {kAddress, "MIRROR", D3DTADDRESS_MIRROR},
    {kAddress, "CLAMP", D3DTADDRESS_CLAMP},   {kAddress, "BORDER", D3DTADDRESS_BORDER},
    {kAddress, "MIRRORONCE", D3DTADDRESS_MIRRORONCE},
    {kFilter, "NONE", D3DTEXF_NONE},          {kFilter, "POINT", D3DTEXF_POINT},
    {kFilter, "LINEAR", D3DTEXF_LINEAR},      {kFilter, "ANISOTROPIC", D3DTEXF_ANISOTROPIC},
    {kFilter, "PYRAMIDALQUAD", D3DTEXF_PYRAMIDALQUAD}, {kFilter, "GAUSSIANQUAD", D3DTEXF_GAUSSIANQUAD},
    {kBool, "TRUE", 1},                       {kBool, "FALSE", 0},
};

struct Named {
  const char* name;
  SamplerStateInfo info;
};

// Names are compared without regard to case, so "minfilter" finds MINFILTER. MIPMAPLODBIAS is the
// only entry marked as taking a float's bits.
constexpr Named kStates[] = {
    {"ADDRESSU", {D3DSAMP_ADDRESSU, false, kAddress}},   {"ADDRESSV", {D3DSAMP_ADDRESSV, false, kAddress}},
    {"ADDRESSW", {D3DSAMP_ADDRESSW, false, kAddress}},   {"BORDERCOLOR", {D3DSAMP_BORDERCOLOR, false, kNumber}},
    {"MAGFILTER", {D3DSAMP_MAGFILTER, false, kFilter}},  {"MINFILTER", {D3DSAMP_MINFILTER, false, kFilter}},
    {"MIPFILTER", {D3DSAMP_MIPFILTER, false, kFilter}},  {"MIPMAPLODBIAS", {D3DSAMP_MIPMAPLODBIAS, true, kNumber}},
    {"MAXMIPLEVEL", {D3DSAMP_MAXMIPLEVEL, false, kNumber}}, {"MAXANISOTROPY", {D3DSAMP_MAXANISOTROPY, false, kNumber}},
    {"SRGBTEXTURE", {D3DSAMP_SRGBTEXTURE, false, kBool}}, {"ELEMENTINDEX", {D3DSAMP_ELEMENTINDEX, false, kNumber}},
    {"DMAPOFFSET", {D3DSAMP_DMAPOFFSET, false, kNumber}},
};

}  // namespace

const SamplerStateInfo* FindSamplerState(const std::string& name) {
  for (const Named& entry : kStates)
    if (strcasecmp(entry.name, name.c_str()) == 0) return &entry.info;
  return nullptr;
}

std::optional<DWORD> SamplerStateWord(const SamplerStateInfo& info, const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  const std::size_t end = text.find_last_not_of(" \t");
  // An empty string, or one of only spaces and tabs, gives no value. Otherwise end is also found,
  // and the word is the text between start and end inclusive.
  if (start == std::string::npos) return std::nullopt;
  const std::string word = text.substr(start, end - start + 1);
  for (const Word& entry : kWords)
    if (entry.words == info.words && strcasecmp(entry.name, word.c_str()) == 0) return entry.value;
  // A word not in the state's table is read as a number with base 0, so "16", "0x10" and "020" all
  // give 16.
  char* tail = nullptr;
  const unsigned long number = std::strtoul(word.c_str(), &tail, 0);
  // Anything left after the digits makes the value invalid, for example "4x", or "LINEAR" for a
  // kNumber state.
  if (!tail || *tail != '\0') return std::nullopt;
  return DWORD(number);
}

}  // namespace winsim::d3dx9
