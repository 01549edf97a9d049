// What the frame's effects see of the host's device, read once per frame in OnBeginScene: the
// viewport, the camera, light 0 and (at the first object draw) the light's matrices.
#pragma once

#include "platform/api.h"

struct FrameSnapshot {
  D3DVIEWPORT9 viewport{};  // also maps mouse positions

  // The camera: the host leaves a world transform (W0) in place at the frame start; its view
  // is taken as W0 x the device's view. Row vectors, as Direct3D.
  D3DXMATRIX world0{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DXMATRIX world0Inverse{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DXMATRIX view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DXMATRIX projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DXMATRIX viewProjection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  D3DLIGHT9 light0{};

  D3DXMATRIX lightView{};
  D3DXMATRIX lightProjection{};
  D3DXMATRIX lightViewProjection{};
  bool lightMatricesFetched = false;  // the light matrices are asked for once per frame

  // The camera and light step of the frame start: world, view and projection transforms and
  // light 0 from `device`. A failed read leaves identity (matrices) or an all-zero light.
  void CaptureCameraAndLight(IDirect3DDevice9* device);
};

// The plug-in's one snapshot. A plain object rather than a function's static, because every
// draw reads it and a static would be checked for its first use each time; nothing reads it
// before main or DllMain.
extern FrameSnapshot theFrameSnapshot;
inline FrameSnapshot& CurrentFrameSnapshot() { return theFrameSnapshot; }
