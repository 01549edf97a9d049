// How semantic values reach effect parameters: one operation per family of values. The frame's
// setter supplies the scene-wide values, each ModelData the per-object ones; an operation a
// setter does not supply does nothing.
#pragma once

#include <string>

#include "platform/api.h"

class EffectParamSetter {
 public:
  virtual ~EffectParamSetter() = default;

  // `id` is the parameter's SemanticId; matrix ids carry inverse in bit 0 and transpose in bit 1,
  // which the dispatchers pass separately with the id's low two bits cleared.
  virtual void SetTransform(ID3DXEffect*, int /*id*/, D3DXHANDLE, bool /*inverse*/, bool /*transpose*/) {}
  virtual void SetLightTransform(ID3DXEffect*, int /*id*/, D3DXHANDLE, bool /*inverse*/,
                                 bool /*transpose*/, int /*light*/) {}
  virtual void SetMaterialColor(ID3DXEffect*, int /*id*/, D3DXHANDLE, int /*size*/) {}
  virtual void SetLightColor(ID3DXEffect*, int /*id*/, D3DXHANDLE, int /*light*/, int /*size*/) {}
  virtual void SetCameraVector(ID3DXEffect*, int /*id*/, D3DXHANDLE, int /*size*/) {}
  virtual void SetLightVector(ID3DXEffect*, int /*id*/, D3DXHANDLE, int /*light*/, int /*size*/) {}
  virtual void SetViewportSize(ID3DXEffect*, int /*id*/, D3DXHANDLE) {}
  virtual void SetTime(ID3DXEffect*, int /*id*/, D3DXHANDLE) {}
  // `item` empty: no Item annotation. `valueKind`: the parameter's size, 0 for a bool scalar.
  virtual void SetControlObject(ID3DXEffect*, int /*id*/, D3DXHANDLE, const std::string& /*name*/,
                                const std::string& /*item*/, int /*valueKind*/) {}
  virtual void SetMaterialTexture(ID3DXEffect*, int /*id*/, D3DXHANDLE) {}
  virtual void SetMouseState(ID3DXEffect*, int /*id*/, D3DXHANDLE) {}
  virtual void SetHostMaterialColor(ID3DXEffect*, int /*id*/, D3DXHANDLE) {}
  virtual void SetHostFlag(ID3DXEffect*, int /*id*/, D3DXHANDLE) {}
  // The time animated textures play at when they name no seek variable.
  virtual float GetAnimationTime() { return 0.0f; }
};
