// ModelData as the per-object parameter setter: world, material, light and host values of the
// draw being issued.
#include "scene/ModelData.h"

#include "scene/FrameClock.h"

void ModelData::SetTransform(ID3DXEffect*, int, D3DXHANDLE, bool, bool) {}
void ModelData::SetLightTransform(ID3DXEffect*, int, D3DXHANDLE, bool, bool, int) {}
void ModelData::SetMaterialColor(ID3DXEffect*, int, D3DXHANDLE, int) {}
void ModelData::SetLightColor(ID3DXEffect*, int, D3DXHANDLE, int, int) {}
void ModelData::SetMaterialTexture(ID3DXEffect*, int, D3DXHANDLE) {}
void ModelData::SetHostMaterialColor(ID3DXEffect*, int, D3DXHANDLE) {}
void ModelData::SetHostFlag(ID3DXEffect*, int, D3DXHANDLE) {}
float ModelData::GetAnimationTime() { return CurrentFrameClock().Time2; }
