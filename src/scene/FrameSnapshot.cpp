// The plug-in's one frame snapshot and its camera and light step.
#include "scene/FrameSnapshot.h"

namespace {

// A failed GetTransform leaves the identity, so each field below gets a usable matrix even when
// the device refuses the read.
D3DXMATRIX Transform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  D3DMATRIX read{};
  if (SUCCEEDED(device->GetTransform(state, &read))) m = read;
  return m;
}

}  // namespace

FrameSnapshot theFrameSnapshot;

void FrameSnapshot::CaptureCameraAndLight(IDirect3DDevice9* device) {
  world0 = Transform(device, D3DTS_WORLD);
  if (D3DXMatrixInverse(&world0Inverse, nullptr, &world0) == nullptr) D3DXMatrixIdentity(&world0Inverse);
  // Row vectors: a point passes through W0 first and the device's view next, and viewProjection
  // below appends the projection the same way.
  view = world0 * Transform(device, D3DTS_VIEW);
  projection = Transform(device, D3DTS_PROJECTION);
  viewProjection = view * projection;
  light0 = D3DLIGHT9{};
  if (FAILED(device->GetLight(0, &light0))) light0 = D3DLIGHT9{};
}
