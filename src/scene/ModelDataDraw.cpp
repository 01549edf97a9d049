// ModelData as the render callback of its effects: the subset's geometry, a full-screen quad
// or a clear.
#include "scene/ModelData.h"

HRESULT ModelData::DrawGeometry(EffectData*, int) { return S_OK; }
HRESULT ModelData::DrawBuffer(EffectData*, int) { return S_OK; }
HRESULT ModelData::Clear(DWORD, D3DCOLOR, float) { return S_OK; }
