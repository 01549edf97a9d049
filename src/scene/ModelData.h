// One model or accessory of the host's scene: its identity, its host state this frame, the
// effects assigned to it on every render target and the record of its latest draw. It is the
// per-object parameter setter and the callback through which its effects draw.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/RenderCallback.h"
#include "platform/ComPtr.h"
#include "platform/api.h"
#include "scene/DrawRecord.h"
#include "scene/ObjectWalkMemo.h"
#include "scene/EffectParamSetter.h"
#include "scene/OffScreenTarget.h"

struct EffectData;
struct ScriptState;

enum ObjectKind : int { ObjectKindAccessory = 0, ObjectKindModel = 1 };

class ModelData : public EffectParamSetter, public RenderCallback {
 public:
  // References the device, the materials buffer and the extra interface; builds the item table.
  ModelData(IDirect3DDevice9* device, int id, const char* path, int kind, int subsetCount,
            ID3DXBuffer* materials, IUnknown* extra);
  // Destroys the owned offscreen targets and every effect; releases the interfaces.
  ~ModelData() override;
  ModelData(const ModelData&) = delete;
  ModelData& operator=(const ModelData&) = delete;

  // --- identity -------------------------------------------------------------------------------
  ComPtr<IDirect3DDevice9> device;
  int id = 0;
  int kind = ObjectKindModel;
  int subsetCount = 0;
  ComPtr<ID3DXBuffer> materials;  // one D3DXMATERIAL per subset
  ComPtr<IUnknown> extra;
  std::string path;  // the full path given by the host
  std::string name;  // file name and extension of `path`; "(null)" when it has none
  // Bone name -> bone index, morph name -> -(morph index + 1); for an accessory X ... Tr -> 0-9.
  std::unordered_map<std::string, int> items;

  // --- effects on every render target (the object owns them) ---------------------------------
  std::unique_ptr<EffectData> mainEffect;                  // null: hidden on the main target
  std::map<int, std::unique_ptr<EffectData>> subsetEffects;  // a null value hides the subset
  std::unordered_map<OffScreenTarget*, std::unique_ptr<EffectData>> offScreenEffects;
  std::map<OffScreenTarget*, std::map<int, std::unique_ptr<EffectData>>> offScreenSubsetEffects;
  std::vector<std::unique_ptr<OffScreenTarget>> ownedOffScreenTargets;  // declared by mainEffect

  // --- host state this frame ------------------------------------------------------------------
  int drawingOrder = 0;  // |order| from the host
  int hostIndex = -1;    // index in the host's list this frame; -1 when not listed
  bool shown = false;
  D3DXMATRIX world;      // accessory: ExpGetAcsWorldMat; model: identity

  // --- drawing --------------------------------------------------------------------------------
  const DrawRecord* currentRecord = nullptr;  // what the setter operations read
  int lastPassKind = -1;                      // of the last draw handled; -1 after a reset
  DrawRecord lastRecord;
  ObjectWalkMemo lastObjectWalk;  // of the main effect on the main target in this pass
  std::unique_ptr<ScriptState> sceneEffectState;  // while the main effect runs as a scene effect

  bool IsModel() const { return kind == ObjectKindModel; }

  // Frame life (SceneRenderer): reset before the host's lists are read, then refreshed from the
  // object's place in them; reset for the pass at every render repetition.
  void ResetForFrame();
  void ResetForPass();
  void RefreshFromHost(int index);

  // Calls `visit(EffectData&)` for every effect the object holds: main, per subset, per
  // offscreen target and per subset there.
  template <class Visit>
  void ForEachEffect(Visit&& visit);

  // Every effect the object holds reloads at its next update.
  void RequestReload();
  // Device loss and reset of every effect the object holds; reset answers the last failure.
  void ReleaseDeviceResources();
  HRESULT RestoreDeviceResources();

  // --- EffectParamSetter: the per-object values a walk cannot work out itself ----------------
  // (Matrices and material values are written by the object's walks: ApplyObjectParams from
  // ObjectMatrices, ApplyMaterialParams from the draw's MaterialValues.)
  void SetLightColor(ID3DXEffect* effect, int id, D3DXHANDLE handle, int light, int size) override;
  void SetHostFlag(ID3DXEffect* effect, int id, D3DXHANDLE handle) override;
  float GetAnimationTime() override;

  // --- RenderCallback: drawing from lastRecord ------------------------------------------------
  HRESULT DrawGeometry(EffectData* effect, int passIndex) override;
  HRESULT DrawBuffer(EffectData* effect, int passIndex) override;
  HRESULT Clear(DWORD flags, D3DCOLOR colour, float depth) override;
};

template <class Visit>
void ModelData::ForEachEffect(Visit&& visit) {
  if (mainEffect) visit(*mainEffect);
  for (auto& [subset, effect] : subsetEffects) {
    if (effect) visit(*effect);
  }
  for (auto& [target, effect] : offScreenEffects) {
    if (effect) visit(*effect);
  }
  for (auto& [target, subsets] : offScreenSubsetEffects) {
    for (auto& [subset, effect] : subsets) {
      if (effect) visit(*effect);
    }
  }
}
