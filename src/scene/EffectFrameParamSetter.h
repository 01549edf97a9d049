// The scene-wide values of one effect update: camera, light 0, viewport, time, mouse and the
// control objects, all from the frame's snapshot, clock and mouse state.
#pragma once

#include <string>

#include "platform/api.h"
#include "scene/EffectParamSetter.h"
#include "scene/ObjectNameIndex.h"

class ModelData;

class EffectFrameParamSetter : public EffectParamSetter {
 public:
  // `owner`: the object whose effect is updated (its drawing order picks among objects of one
  // name); `offscreenOwner`: the owner of the offscreen target being updated, null on the main
  // target. Nothing is referenced: the setter lives for one update.
  EffectFrameParamSetter(IDirect3DDevice9* device, ModelData* owner, ModelData* offscreenOwner,
                         const ObjectNameIndex& objectsByName);

  void SetTransform(ID3DXEffect* effect, int id, D3DXHANDLE handle, bool inverse, bool transpose) override;
  void SetLightColor(ID3DXEffect* effect, int id, D3DXHANDLE handle, int light, int size) override;
  void SetCameraVector(ID3DXEffect* effect, int id, D3DXHANDLE handle, int size) override;
  void SetLightVector(ID3DXEffect* effect, int id, D3DXHANDLE handle, int light, int size) override;
  void SetViewportSize(ID3DXEffect* effect, int id, D3DXHANDLE handle) override;
  void SetTime(ID3DXEffect* effect, int id, D3DXHANDLE handle) override;
  void SetControlObject(ID3DXEffect* effect, int id, D3DXHANDLE handle, const std::string& name,
                        const std::string& item, int valueKind) override;
  void SetMouseState(ID3DXEffect* effect, int id, D3DXHANDLE handle) override;
  float GetAnimationTime() override;

  // The object a ControlObject's Name refers to, or null.
  ModelData* FindControlObject(const std::string& name) const;

 private:
  [[maybe_unused]] IDirect3DDevice9* device_;
  ModelData* owner_;
  ModelData* offscreenOwner_;
  const ObjectNameIndex& objectsByName_;
};
