// The texture an animated texture draws whole frames into: made by D3DX, so that its size is
// rounded to what the device can hold (a power of two where the device needs one), and refused
// when it cannot hold the frame as drawn (smaller than the image, or not 32-bit ARGB).
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

// One level of width x height or larger in D3DFMT_A8R8G8B8; the frame fills its top-left corner.
// Failures give the creation's HRESULT, or D3DERR_INVALIDCALL for a texture that came out too
// small or in another format (an image past the device's texture limit).
HRESULT CreateFrameTexture(IDirect3DDevice9* device, UINT width, UINT height, DWORD usage, D3DPOOL pool,
                           ComPtr<IDirect3DTexture9>& texture);
