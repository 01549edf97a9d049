// ModelData's life: creation from OnCreateModel with the item table, the per-frame reset and
// refresh from the host's lists, reloading, device loss and reset, and destruction.
#include "scene/ModelData.h"

#include <cstdlib>

#include "assignment/PathParts.h"
#include "effect/EffectData.h"
#include "effect/EffectDeviceResources.h"
#include "effect/ScriptState.h"
#include "frame/HostApi.h"

namespace {

// The accessory settings ControlObject can read, by their item names.
constexpr struct {
  const char* name;
  int item;
} kAccessoryItems[] = {{"X", 0},    {"Y", 1},    {"Z", 2},    {"XYZ", 3}, {"Rx", 4},
                       {"Ry", 5},   {"Rz", 6},   {"Rxyz", 7}, {"Si", 8},  {"Tr", 9}};

// Bone names give their index, morph names -(index + 1); a later equal name wins.
void FillModelItems(int id, std::unordered_map<std::string, int>& items) {
  const HostApi& host = Host();
  // Without the host's model-count export the table stays empty.
  if (!host.ExpGetPmdNum) return;
  const int count = host.ExpGetPmdNum();
  int index = 0;
  while (index < count && host.ExpGetPmdID(index) != id) ++index;
  // No model in the host's list has this id, so the table stays empty.
  if (index == count) return;
  const int bones = host.ExpGetPmdBoneNum(index);
  for (int bone = 0; bone < bones; ++bone) {
    // Null names are skipped; morphs are filled after bones, so a morph named like a bone
    // overwrites the bone's entry.
    if (const char* name = host.ExpGetPmdBoneName(index, bone)) items[name] = bone;
  }
  const int morphs = host.ExpGetPmdMorphNum(index);
  for (int morph = 0; morph < morphs; ++morph) {
    // Morph 0 gives -1 and morph 4 gives -5, so morph values never meet a bone index, which is 0
    // or above.
    if (const char* name = host.ExpGetPmdMorphName(index, morph)) items[name] = -(morph + 1);
  }
}

}  // namespace

// name is built from the member path, which is already set because it is declared before name, so
// a null `path` argument yields an empty string rather than a null read.
ModelData::ModelData(IDirect3DDevice9* device, int id, const char* path, int kind, int subsetCount,
                     ID3DXBuffer* materials, IUnknown* extra)
    : device(device), id(id), kind(kind), subsetCount(subsetCount), materials(materials), extra(extra),
      path(path ? path : ""), name(FileNameOf(this->path)) {
  D3DXMatrixIdentity(&world);
  if (IsModel()) {
    FillModelItems(id, items);
  } else {
    for (const auto& item : kAccessoryItems) items[item.name] = item.item;
  }
}

ModelData::~ModelData() {
  // Through ResetForPass this drops sceneEffectState and clears currentRecord before any effect is
  // destroyed.
  ResetForFrame();
  // Effects first: the targets are only keys and declarations' users.
  subsetEffects.clear();
  offScreenSubsetEffects.clear();
  offScreenEffects.clear();
  mainEffect.reset();
  ownedOffScreenTargets.clear();
}

// hostIndex -1 marks the object as not listed until RefreshFromHost finds it in this frame's
// lists; shown stays false until then.
void ModelData::ResetForFrame() {
  ResetForPass();
  hostIndex = -1;
  shown = false;
  drawingOrder = 0;
  D3DXMatrixIdentity(&world);
}

// A negative subset makes DrawGeometry return S_OK without drawing until a new record is filled
// in.
void ModelData::ResetForPass() {
  lastPassKind = -1;
  lastObjectWalk.effect = nullptr;
  currentRecord = nullptr;
  lastRecord.subset = -1;
  lastRecord.drawType = 1;
  lastRecord.passKind = 0;
  lastRecord.texture = nullptr;
  lastRecord.sphereMap = nullptr;
  lastRecord.sphereMapMode = 0;
  lastRecord.toonUsed = false;
  lastRecord.hostEffectUsed = false;
  lastRecord.textureUsed = false;
  lastRecord.stateBlock = nullptr;
  D3DXMatrixIdentity(&lastRecord.world);
  sceneEffectState.reset();
}

void ModelData::RefreshFromHost(int index) {
  const HostApi& host = Host();
  hostIndex = index;
  if (IsModel()) {
    // Only the magnitude of the host's order is kept: -3 and 3 both give drawingOrder 3.
    drawingOrder = std::abs(host.ExpGetPmdOrder(index));
    D3DXMatrixIdentity(&world);
    shown = host.ExpGetPmdDisp(index);
  } else {
    drawingOrder = std::abs(host.ExpGetAcsOrder(index));
    world = D3DXMATRIX(host.ExpGetAcsWorldMat(index));
    shown = host.ExpGetAcsDisp(index);
  }
  // The record's world follows the refreshed world: identity for a model, the host's matrix for an
  // accessory.
  lastRecord.world = world;
}

void ModelData::RequestReload() {
  // The same marks "Reload All" sets on every effect.
  ForEachEffect([](EffectData& e) {
    e.unloadRequested = true;
    e.loadAttempted = false;
  });
}

void ModelData::ReleaseDeviceResources() {
  // The scene effect state goes before the effects' own device resources are released.
  sceneEffectState.reset();
  ForEachEffect([](EffectData& e) { ReleaseEffectDeviceResources(e); });
}

HRESULT ModelData::RestoreDeviceResources() {
  HRESULT result = S_OK;
  ForEachEffect([&result](EffectData& e) {
    const HRESULT hr = RestoreEffectDeviceResources(e);
    // Any result other than S_OK, including other success codes, replaces `result`, so the last
    // such one in ForEachEffect's order (main, subsets, offscreen, offscreen subsets) is returned.
    if (hr != S_OK) result = hr;
  });
  return result;
}
