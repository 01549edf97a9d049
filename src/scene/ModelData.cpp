// ModelData's life: creation from OnCreateModel, the per-frame refresh and its destruction.
#include "scene/ModelData.h"

#include "effect/EffectData.h"
#include "effect/ScriptState.h"

ModelData::ModelData(IDirect3DDevice9* device, int id, const char* path, int kind, int subsetCount,
                     ID3DXBuffer* materials, IUnknown* extra)
    : device(device), id(id), kind(kind), subsetCount(subsetCount), materials(materials), extra(extra),
      path(path ? path : "") {
  D3DXMatrixIdentity(&world);
}

ModelData::~ModelData() = default;

void ModelData::ResetForFrame() { ResetForPass(); }
void ModelData::ResetForPass() {}
void ModelData::RefreshFromHost(int index) { hostIndex = index; }
void ModelData::RequestReload() {}
void ModelData::ReleaseDeviceResources() {}
HRESULT ModelData::RestoreDeviceResources() { return S_OK; }
