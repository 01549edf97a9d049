// The table of render states and the words of their values.
#include "d3dx9/render_states.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

namespace winsim::d3dx9 {
namespace {

// Each enumerator names one vocabulary of value words. kNumber has no entries in kWords, so states
// using it accept only numbers.
enum Words {
  kNumber, kBool, kZBuffer, kFill, kShade, kBlend, kCull, kCompare, kStencilOp, kBlendOp, kFog,
  kMaterialSource, kVertexBlend, kPatchEdge, kDegree, kColorWrite, kWrap,
};

// One word of one vocabulary: `words` holds a Words value, and `value` is what the word adds to
// the state's DWORD.
struct Word {
  int words;
  const char* name;
  DWORD value;
};

// One name can sit in several vocabularies with different values: ZERO is 1 as a blend and 2 as a
// stencil op. Lookups match the vocabulary first, so these never clash. Within kWrap, U and COORD0
// both give 1.
constexpr Word kWords[] = {
    {kBool, "TRUE", 1},          {kBool, "FALSE", 0},
    {kZBuffer, "TRUE", 1},       {kZBuffer, "FALSE", 0},       {kZBuffer, "USEW", 2},
    {kFill, "POINT", 1},         {kFill, "WIREFRAME", 2},      {kFill, "SOLID", 3},
    {kShade, "FLAT", 1},         {kShade, "GOURAUD", 2},       {kShade, "PHONG", 3},
    {kBlend, "ZERO", 1},         {kBlend, "ONE", 2},           {kBlend, "SRCCOLOR", 3},
    {kBlend, "INVSRCCOLOR", 4},  {kBlend, "SRCALPHA", 5},      {kBlend, "INVSRCALPHA", 6},
    {kBlend, "DESTALPHA", 7},    {kBlend, "INVDESTALPHA", 8},  {kBlend, "DESTCOLOR", 9},
    {kBlend, "INVDESTCOLOR", 10}, {kBlend, "SRCALPHASAT", 11}, {kBlend, "BOTHSRCALPHA", 12},
    {kBlend, "BOTHINVSRCALPHA", 13}, {kBlend, "BLENDFACTOR", 14}, {kBlend, "INVBLENDFACTOR", 15},
    {kCull, "NONE", 1},          {kCull, "CW", 2},             {kCull, "CCW", 3},
    {kCompare, "NEVER", 1},      {kCompare, "LESS", 2},        {kCompare, "EQUAL", 3},
    {kCompare, "LESSEQUAL", 4},  {kCompare, "GREATER", 5},     {kCompare, "NOTEQUAL", 6},
    {kCompare, "GREATEREQUAL", 7}, {kCompare, "ALWAYS", 8},
    {kStencilOp, "KEEP", 1},     {kStencilOp, "ZERO", 2},      {kStencilOp, "REPLACE", 3},
    {kStencilOp, "INCRSAT", 4},  {kStencilOp, "DECRSAT", 5},   {kStencilOp, "INVERT", 6},
    {kStencilOp, "INCR", 7},     {kStencilOp, "DECR", 8},
    {kBlendOp, "ADD", 1},        {kBlendOp, "SUBTRACT", 2},    {kBlendOp, "REVSUBTRACT", 3},
    {kBlendOp, "MIN", 4},        {kBlendOp, "MAX", 5},
    {kFog, "NONE", 0},           {kFog, "EXP", 1},             {kFog, "EXP2", 2},            {kFog, "LINEAR", 3},
    {kMaterialSource, "MATERIAL", 0}, {kMaterialSource, "COLOR1", 1}, {kMaterialSource, "COLOR2", 2},
    {kVertexBlend, "DISABLE", 0}, {kVertexBlend, "1WEIGHTS", 1}, {kVertexBlend, "2WEIGHTS", 2},
    {kVertexBlend, "3WEIGHTS", 3}, {kVertexBlend, "TWEENING", 255}, {kVertexBlend, "0WEIGHTS", 256},
    {kPatchEdge, "DISCRETE", 0}, {kPatchEdge, "CONTINUOUS", 1},
    {kDegree, "LINEAR", 1},      {kDegree, "QUADRATIC", 2},    {kDegree, "CUBIC", 3},        {kDegree, "QUINTIC", 5},
    {kColorWrite, "RED", 1},     {kColorWrite, "GREEN", 2},    {kColorWrite, "BLUE", 4},     {kColorWrite, "ALPHA", 8},
    {kWrap, "U", 1},             {kWrap, "V", 2},              {kWrap, "W", 4},
    {kWrap, "COORD0", 1},        {kWrap, "COORD1", 2},         {kWrap, "COORD2", 4},         {kWrap, "COORD3", 8},
};

// A state name as written without the D3DRS_ prefix, paired with its info.
struct Named {
  const char* name;
  RenderStateInfo info;
};

// STATE(ZENABLE, kZBuffer) expands to {"ZENABLE", {D3DRS_ZENABLE, false, kZBuffer}}. FLOAT_STATE
// sets the middle value to true and always uses kNumber.
#define STATE(name, words) {#name, {D3DRS_##name, false, words}}
#define FLOAT_STATE(name) {#name, {D3DRS_##name, true, kNumber}}

// Searched front to back, so if a name were listed twice, only its first entry could be found.
constexpr Named kStates[] = {
    STATE(ZENABLE, kZBuffer), STATE(FILLMODE, kFill), STATE(SHADEMODE, kShade), STATE(ZWRITEENABLE, kBool),
    STATE(ALPHATESTENABLE, kBool), STATE(LASTPIXEL, kBool), STATE(SRCBLEND, kBlend), STATE(DESTBLEND, kBlend),
    STATE(CULLMODE, kCull), STATE(ZFUNC, kCompare), STATE(ALPHAREF, kNumber), STATE(ALPHAFUNC, kCompare),
    STATE(DITHERENABLE, kBool), STATE(ALPHABLENDENABLE, kBool), STATE(FOGENABLE, kBool),
    STATE(SPECULARENABLE, kBool), STATE(FOGCOLOR, kNumber), STATE(FOGTABLEMODE, kFog), FLOAT_STATE(FOGSTART),
    FLOAT_STATE(FOGEND), FLOAT_STATE(FOGDENSITY), STATE(RANGEFOGENABLE, kBool), STATE(STENCILENABLE, kBool),
    STATE(STENCILFAIL, kStencilOp), STATE(STENCILZFAIL, kStencilOp), STATE(STENCILPASS, kStencilOp),
    STATE(STENCILFUNC, kCompare), STATE(STENCILREF, kNumber), STATE(STENCILMASK, kNumber),
    STATE(STENCILWRITEMASK, kNumber), STATE(TEXTUREFACTOR, kNumber), STATE(WRAP0, kWrap), STATE(WRAP1, kWrap),
    STATE(WRAP2, kWrap), STATE(WRAP3, kWrap), STATE(WRAP4, kWrap), STATE(WRAP5, kWrap), STATE(WRAP6, kWrap),
    STATE(WRAP7, kWrap), STATE(WRAP8, kWrap), STATE(WRAP9, kWrap), STATE(WRAP10, kWrap), STATE(WRAP11, kWrap),
    STATE(WRAP12, kWrap), STATE(WRAP13, kWrap), STATE(WRAP14, kWrap), STATE(WRAP15, kWrap),
    STATE(CLIPPING, kBool), STATE(LIGHTING, kBool), STATE(AMBIENT, kNumber), STATE(FOGVERTEXMODE, kFog),
    STATE(COLORVERTEX, kBool), STATE(LOCALVIEWER, kBool), STATE(NORMALIZENORMALS, kBool),
    STATE(DIFFUSEMATERIALSOURCE, kMaterialSource), STATE(SPECULARMATERIALSOURCE, kMaterialSource),
    STATE(AMBIENTMATERIALSOURCE, kMaterialSource), STATE(EMISSIVEMATERIALSOURCE, kMaterialSource),
    STATE(VERTEXBLEND, kVertexBlend), STATE(CLIPPLANEENABLE, kNumber), FLOAT_STATE(POINTSIZE),
    FLOAT_STATE(POINTSIZE_MIN), STATE(POINTSPRITEENABLE, kBool), STATE(POINTSCALEENABLE, kBool),
    FLOAT_STATE(POINTSCALE_A), FLOAT_STATE(POINTSCALE_B), FLOAT_STATE(POINTSCALE_C),
    STATE(MULTISAMPLEANTIALIAS, kBool), STATE(MULTISAMPLEMASK, kNumber), STATE(PATCHEDGESTYLE, kPatchEdge),
    FLOAT_STATE(POINTSIZE_MAX), STATE(INDEXEDVERTEXBLENDENABLE, kBool), STATE(COLORWRITEENABLE, kColorWrite),
    FLOAT_STATE(TWEENFACTOR), STATE(BLENDOP, kBlendOp), STATE(POSITIONDEGREE, kDegree),
    STATE(NORMALDEGREE, kDegree), STATE(SCISSORTESTENABLE, kBool), FLOAT_STATE(SLOPESCALEDEPTHBIAS),
    STATE(ANTIALIASEDLINEENABLE, kBool), FLOAT_STATE(MINTESSELLATIONLEVEL), FLOAT_STATE(MAXTESSELLATIONLEVEL),
    FLOAT_STATE(ADAPTIVETESS_X), FLOAT_STATE(ADAPTIVETESS_Y), FLOAT_STATE(ADAPTIVETESS_Z),
    FLOAT_STATE(ADAPTIVETESS_W), STATE(ENABLEADAPTIVETESSELLATION, kBool), STATE(TWOSIDEDSTENCILMODE, kBool),
    STATE(CCW_STENCILFAIL, kStencilOp), STATE(CCW_STENCILZFAIL, kStencilOp), STATE(CCW_STENCILPASS, kStencilOp),
    STATE(CCW_STENCILFUNC, kCompare), STATE(COLORWRITEENABLE1, kColorWrite), STATE(COLORWRITEENABLE2, kColorWrite),
    STATE(COLORWRITEENABLE3, kColorWrite), STATE(BLENDFACTOR, kNumber), STATE(SRGBWRITEENABLE, kBool),
    FLOAT_STATE(DEPTHBIAS), STATE(SEPARATEALPHABLENDENABLE, kBool), STATE(SRCBLENDALPHA, kBlend),
    STATE(DESTBLENDALPHA, kBlend), STATE(BLENDOPALPHA, kBlendOp),
};

#undef STATE
#undef FLOAT_STATE

// Strips spaces, tabs, CR and LF from both ends; all-whitespace text becomes empty.
std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(start, end - start + 1);
}

}  // namespace

const RenderStateInfo* FindRenderState(const std::string& name) {
  // Names match without regard to case, so "zenable" finds ZENABLE. An unknown name gives null.
  for (const Named& entry : kStates)
    if (strcasecmp(entry.name, name.c_str()) == 0) return &entry.info;
  return nullptr;
}

// The text is split on '|' and the parts' values are ORed together: "RED | BLUE" under kColorWrite
// gives 1 | 4 = 5.
std::optional<DWORD> RenderStateWord(const RenderStateInfo& info, const std::string& text) {
  DWORD value = 0;
  size_t start = 0;
  // The `<=` makes the loop visit the part after the last bar, or the whole text when there is
  // none; afterwards start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string::npos) bar = text.size();
    const std::string word = Trim(text.substr(start, bar - start));
    // An empty part rejects the whole text, so "", "RED|" and "RED||BLUE" all give nullopt.
    if (word.empty()) return std::nullopt;
    bool found = false;
    for (const Word& entry : kWords) {
      if (entry.words == info.words && strcasecmp(entry.name, word.c_str()) == 0) {
        value |= entry.value;
        found = true;
        break;
      }
    }
    if (!found) {
      char* end = nullptr;
      // A word outside the vocabulary is read as a number in base 0: "0x10" gives 16, "010" gives
      // 8. The whole word must be consumed, so "12px" is rejected.
      const unsigned long number = std::strtoul(word.c_str(), &end, 0);
      if (!end || *end != '\0') return std::nullopt;
      // The number is cut to a DWORD before being ORed in.
      value |= DWORD(number);
    }
    start = bar + 1;
  }
  return value;
}

}  // namespace winsim::d3dx9
