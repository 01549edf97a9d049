// What the frame's effects see of the host's device, read once per frame in OnBeginScene.
#pragma once

#include "platform/api.h"

struct FrameSnapshot {
  D3DVIEWPORT9 viewport{};  // also maps mouse positions
  D3DXMATRIX lightView{};
  D3DXMATRIX lightProjection{};
  D3DXMATRIX lightViewProjection{};
  bool lightMatricesFetched = false;  // the light matrices are asked for once per frame
};

FrameSnapshot& CurrentFrameSnapshot();
