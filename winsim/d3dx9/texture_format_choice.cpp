// Format fallback: one table of what each format holds per channel, and a score of how far a
// supported format is from the wanted one.
#include "d3dx9/texture_format_choice.h"

#include <algorithm>

#include "d3d9/formats.h"

namespace winsim::d3dx9 {
namespace {

// How a format's channels hold numbers. Depth is never matched against any of the other kinds.
enum class Numbers { Unorm, Signed, Float, Depth };

// Bits of red, green, blue, alpha and luminance (depth formats: depth bits in r, stencil in a).
struct Channels {
  D3DFORMAT format;
  int r, g, b, a, l;
  Numbers numbers;
};

// Rows are tried in this order, so when two formats score the same, the earlier row wins.
constexpr Channels kChannels[] = {
    {D3DFMT_A8R8G8B8, 8, 8, 8, 8, 0, Numbers::Unorm},
    {D3DFMT_X8R8G8B8, 8, 8, 8, 0, 0, Numbers::Unorm},
    {D3DFMT_A8B8G8R8, 8, 8, 8, 8, 0, Numbers::Unorm},
    {D3DFMT_X8B8G8R8, 8, 8, 8, 0, 0, Numbers::Unorm},
    {D3DFMT_R8G8B8, 8, 8, 8, 0, 0, Numbers::Unorm},
    {D3DFMT_R5G6B5, 5, 6, 5, 0, 0, Numbers::Unorm},
    {D3DFMT_X1R5G5B5, 5, 5, 5, 0, 0, Numbers::Unorm},
    {D3DFMT_A1R5G5B5, 5, 5, 5, 1, 0, Numbers::Unorm},
    {D3DFMT_A4R4G4B4, 4, 4, 4, 4, 0, Numbers::Unorm},
    {D3DFMT_X4R4G4B4, 4, 4, 4, 0, 0, Numbers::Unorm},
    {D3DFMT_R3G3B2, 3, 3, 2, 0, 0, Numbers::Unorm},
    {D3DFMT_A8R3G3B2, 3, 3, 2, 8, 0, Numbers::Unorm},
    {D3DFMT_A2B10G10R10, 10, 10, 10, 2, 0, Numbers::Unorm},
    {D3DFMT_A2R10G10B10, 10, 10, 10, 2, 0, Numbers::Unorm},
    {D3DFMT_G16R16, 16, 16, 0, 0, 0, Numbers::Unorm},
    {D3DFMT_A16B16G16R16, 16, 16, 16, 16, 0, Numbers::Unorm},
    {D3DFMT_A8, 0, 0, 0, 8, 0, Numbers::Unorm},
    {D3DFMT_L8, 0, 0, 0, 0, 8, Numbers::Unorm},
    {D3DFMT_A8L8, 0, 0, 0, 8, 8, Numbers::Unorm},
    {D3DFMT_A4L4, 0, 0, 0, 4, 4, Numbers::Unorm},
    {D3DFMT_L16, 0, 0, 0, 0, 16, Numbers::Unorm},
    {D3DFMT_V8U8, 8, 8, 0, 0, 0, Numbers::Signed},
    {D3DFMT_Q8W8V8U8, 8, 8, 8, 8, 0, Numbers::Signed},
    {D3DFMT_V16U16, 16, 16, 0, 0, 0, Numbers::Signed},
    {D3DFMT_Q16W16V16U16, 16, 16, 16, 16, 0, Numbers::Signed},
    {D3DFMT_R16F, 16, 0, 0, 0, 0, Numbers::Float},
    {D3DFMT_G16R16F, 16, 16, 0, 0, 0, Numbers::Float},
    {D3DFMT_A16B16G16R16F, 16, 16, 16, 16, 0, Numbers::Float},
    {D3DFMT_R32F, 32, 0, 0, 0, 0, Numbers::Float},
    {D3DFMT_G32R32F, 32, 32, 0, 0, 0, Numbers::Float},
    {D3DFMT_A32B32G32R32F, 32, 32, 32, 32, 0, Numbers::Float},
    {D3DFMT_D16_LOCKABLE, 16, 0, 0, 0, 0, Numbers::Depth},
    {D3DFMT_D32, 32, 0, 0, 0, 0, Numbers::Depth},
    {D3DFMT_D15S1, 15, 0, 0, 1, 0, Numbers::Depth},
    {D3DFMT_D24S8, 24, 0, 0, 8, 0, Numbers::Depth},
    {D3DFMT_D24X8, 24, 0, 0, 0, 0, Numbers::Depth},
    {D3DFMT_D24X4S4, 24, 0, 0, 4, 0, Numbers::Depth},
    {D3DFMT_D16, 16, 0, 0, 0, 0, Numbers::Depth},
    {D3DFMT_D32F_LOCKABLE, 32, 0, 0, 0, 0, Numbers::Depth},
    {D3DFMT_D24FS8, 24, 0, 0, 8, 0, Numbers::Depth},
};

// What formats without an entry stand for: compressed ones their decoded colours, palettes and
// video formats eight bits of colour.
Channels Describe(D3DFORMAT format) {
  // A format with a row in the table is described by that row; any other format falls through to
  // the switch.
  for (const Channels& c : kChannels)
    if (c.format == format) return c;
  switch (format) {
    case D3DFMT_DXT1:
      return {format, 5, 6, 5, 1, 0, Numbers::Unorm};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
      return {format, 5, 6, 5, 4, 0, Numbers::Unorm};
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return {format, 5, 6, 5, 8, 0, Numbers::Unorm};
    case D3DFMT_P8:
    case D3DFMT_A8P8:
      return {format, 8, 8, 8, 8, 0, Numbers::Unorm};
    default:
      // Any other format counts as eight bits each of red, green and blue, with no alpha.
      return {format, 8, 8, 8, 0, 0, Numbers::Unorm};
  }
}

// Lower is closer. Grey asked for and colour offered uses the colour channels for the grey;
// colour asked for and grey offered loses the colour.
int Distance(const Channels& want, const Channels& have) {
  // -1 marks depth against non-depth, and ChooseTextureFormat skips such candidates.
  if ((want.numbers == Numbers::Depth) != (have.numbers == Numbers::Depth)) return -1;
  // A different kind of number (unorm, signed or float) costs 5000, which weighs more than a
  // missing channel (1000).
  int score = want.numbers == have.numbers ? 0 : 5000;
  const int wantBits[5] = {want.r, want.g, want.b, want.a, want.l};
  int haveBits[5] = {have.r, have.g, have.b, have.a, have.l};
  // When only luminance is wanted and the candidate has red, green and blue but no luminance, its
  // smallest colour channel stands in for luminance at a cost of 1. For example, wanting L8,
  // X8R8G8B8 scores 1, while A8L8 scores 28 for its unwanted alpha.
  if (want.l && !have.l && have.r && have.g && have.b && !want.r && !want.g && !want.b) {
    haveBits[4] = std::min(have.r, std::min(have.g, have.b));
    haveBits[0] = haveBits[1] = haveBits[2] = 0;
    score += 1;
  }
  // Per channel, a wanted channel that is absent costs 1000, each bit lost costs 10, each extra
  // bit on a wanted channel costs 1, and an unwanted channel costs 20 plus its bits. Wanting
  // A8R8G8B8, A4R4G4B4 scores 160 and X8R8G8B8 scores 1000, so the 4-bit format is preferred.
  for (int i = 0; i < 5; ++i) {
    if (wantBits[i] && !haveBits[i]) score += 1000;
    else if (wantBits[i] > haveBits[i]) score += 10 * (wantBits[i] - haveBits[i]);
    else if (wantBits[i] < haveBits[i]) score += wantBits[i] ? haveBits[i] - wantBits[i] : 20 + haveBits[i];
  }
  return score;
}

}  // namespace

D3DFORMAT ChooseTextureFormat(IDirect3D9* d3d, D3DFORMAT wanted, DWORD usage, D3DRESOURCETYPE type) {
  auto supported = [&](D3DFORMAT format) {
    // Support is checked on the default adapter's HAL device against an X8R8G8B8 display format.
    // d3d is used without a null check, so the caller must pass a valid pointer.
    return SUCCEEDED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format));
  };
  // A wanted format that FindFormat does not know is not returned as is, even if the device
  // supports it; it goes through the search.
  if (d3d9::FindFormat(wanted) && supported(wanted)) return wanted;
  const Channels want = Describe(wanted);
  D3DFORMAT best = D3DFMT_UNKNOWN;
  int bestScore = 0;
  for (const Channels& candidate : kChannels) {
    const int score = Distance(want, candidate);
    // Support is queried only for candidates strictly better than the best so far. This keeps the
    // earlier row on a tie and avoids queries for worse candidates.
    if (score < 0 || (best != D3DFMT_UNKNOWN && score >= bestScore)) continue;
    if (!supported(candidate.format)) continue;
    best = candidate.format;
    bestScore = score;
  }
  // D3DFMT_UNKNOWN when no row is both compatible and supported.
  return best;
}

}  // namespace winsim::d3dx9
