// Reading a texture's toon colour and keeping it as the texture's private data: the per-draw
// path costs one private-data lookup and allocates nothing once a texture has been seen.
#include "scene/ToonColor.h"

#include <cstring>

namespace {

// Fennivar's private-data tag on host textures: 16 bytes, the colour as 4 floats.
constexpr GUID kToonColorTag = {0x6f2b8c31, 0x94d5, 0x4e7a, {0xb1, 0x3c, 0x52, 0x0e, 0x8f, 0x27, 0xa4, 0xd9}};

const D3DXVECTOR4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

bool HasToonFormat(D3DFORMAT format) {
  return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

}  // namespace

D3DXVECTOR4 ReadToonColor(IDirect3DBaseTexture9* base) {
  if (base == nullptr || base->GetType() != D3DRTYPE_TEXTURE) return kWhite;
  auto* texture = static_cast<IDirect3DTexture9*>(base);
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Height == 0 || !HasToonFormat(desc.Format)) return kWhite;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || locked.pBits == nullptr) return kWhite;

  const BYTE* texel = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(desc.Height - 1) * locked.Pitch;
  BYTE blue = texel[0], green = texel[1], red = texel[2], alpha = 255;
  if (desc.Format != D3DFMT_R8G8B8) {
    DWORD argb = 0;
    std::memcpy(&argb, texel, sizeof argb);
    red = BYTE(argb >> 16);
    green = BYTE(argb >> 8);
    blue = BYTE(argb);
    if (desc.Format == D3DFMT_A8R8G8B8) alpha = BYTE(argb >> 24);
  }
  texture->UnlockRect(0);
  return D3DXVECTOR4(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

D3DXVECTOR4 ToonColorOf(IDirect3DBaseTexture9* texture) {
  if (texture == nullptr) return kWhite;
  D3DXVECTOR4 colour;
  DWORD size = sizeof colour;
  if (SUCCEEDED(texture->GetPrivateData(kToonColorTag, &colour, &size)) && size == sizeof colour) return colour;
  colour = ReadToonColor(texture);
  texture->SetPrivateData(kToonColorTag, &colour, sizeof colour, 0);
  return colour;
}
