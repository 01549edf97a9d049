// An animated texture: a GIF or APNG image played as a Direct3D texture by time. The effect's
// AnimatedTexture parameter owns one; the per-draw setter advances it and sets its texture.
#pragma once

#include <string>

#include "platform/api.h"

class CAnimeTex {
 public:
  virtual ~CAnimeTex() = default;
  // The texture of the frame selected by the last Update; no reference is added.
  virtual IDirect3DTexture9* CurrentTexture() = 0;
  // Selects the frame for `time` seconds, after `offset` and `speed` are applied.
  virtual void Update(double time) = 0;
  virtual void OnDeviceLost() = 0;
  virtual HRESULT OnDeviceReset() = 0;

  double speed = 1.0;
  double offset = 0.0;
  // Messages of a failed construction, each ending with a line feed; empty when usable.
  std::string errorText;
};
