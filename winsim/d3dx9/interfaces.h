// The D3DX9 interfaces' identities for winsim's COM base.
#pragma once

#include "com/com_object.h"
#include "winsim/d3dx9.h"

WINSIM_INTERFACE(ID3DXBuffer, IUnknown, IID_ID3DXBuffer);
WINSIM_INTERFACE(ID3DXEffectPool, IUnknown, IID_ID3DXEffectPool);
WINSIM_INTERFACE(ID3DXBaseEffect, IUnknown, IID_ID3DXBaseEffect);
WINSIM_INTERFACE(ID3DXEffect, ID3DXBaseEffect, IID_ID3DXEffect);
