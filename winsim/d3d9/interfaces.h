// The Direct3D 9 interfaces' identities for winsim's COM base (QueryInterface walks these).
#pragma once

#include "com/com_object.h"
#include "winsim/d3d9.h"

// Each entry names an interface, the interface given as its base, and its IID; the texture
// interfaces chain through IDirect3DBaseTexture9 up to IDirect3DResource9.
WINSIM_INTERFACE(IDirect3D9, IUnknown, IID_IDirect3D9);
WINSIM_INTERFACE(IDirect3DDevice9, IUnknown, IID_IDirect3DDevice9);
WINSIM_INTERFACE(IDirect3DResource9, IUnknown, IID_IDirect3DResource9);
WINSIM_INTERFACE(IDirect3DBaseTexture9, IDirect3DResource9, IID_IDirect3DBaseTexture9);
WINSIM_INTERFACE(IDirect3DTexture9, IDirect3DBaseTexture9, IID_IDirect3DTexture9);
WINSIM_INTERFACE(IDirect3DCubeTexture9, IDirect3DBaseTexture9, IID_IDirect3DCubeTexture9);
WINSIM_INTERFACE(IDirect3DVolumeTexture9, IDirect3DBaseTexture9, IID_IDirect3DVolumeTexture9);
// Surfaces and both buffer kinds sit directly under IDirect3DResource9, while the volume is listed
// with IUnknown as its base.
WINSIM_INTERFACE(IDirect3DSurface9, IDirect3DResource9, IID_IDirect3DSurface9);
WINSIM_INTERFACE(IDirect3DVolume9, IUnknown, IID_IDirect3DVolume9);
WINSIM_INTERFACE(IDirect3DVertexBuffer9, IDirect3DResource9, IID_IDirect3DVertexBuffer9);
WINSIM_INTERFACE(IDirect3DIndexBuffer9, IDirect3DResource9, IID_IDirect3DIndexBuffer9);
// State blocks, vertex declarations and both shader kinds have only IUnknown as their base, so no
// resource interface appears among their bases.
WINSIM_INTERFACE(IDirect3DStateBlock9, IUnknown, IID_IDirect3DStateBlock9);
WINSIM_INTERFACE(IDirect3DVertexDeclaration9, IUnknown, IID_IDirect3DVertexDeclaration9);
WINSIM_INTERFACE(IDirect3DVertexShader9, IUnknown, IID_IDirect3DVertexShader9);
WINSIM_INTERFACE(IDirect3DPixelShader9, IUnknown, IID_IDirect3DPixelShader9);
