// What script execution asks of the object being drawn: every actual draw and clear goes
// through here (ModelData implements it).
#pragma once

#include "platform/api.h"

struct EffectData;

class RenderCallback {
 public:
  // The object's geometry through pass `passIndex` of `effect`; (null, 0) draws it with the
  // host's own shading.
  virtual HRESULT DrawGeometry(EffectData* effect, int passIndex) = 0;
  // A full-screen quad through pass `passIndex` of `effect`.
  virtual HRESULT DrawBuffer(EffectData* effect, int passIndex) = 0;
  // Clears the bound targets (D3DCLEAR_* flags).
  virtual HRESULT Clear(DWORD flags, D3DCOLOR colour, float depth) = 0;

 protected:
  ~RenderCallback() = default;
};
