// The hook library's 14 query functions: the host's windows and effect, the animation time and
// the draw in progress, with the subset's texture and sphere map as the host loaded them.
#include "simhost/host_exports.h"
#include "simhost/host_state.h"

using simhost::HostNow;

// Each query first records its name in the call log, then answers from the current host state.
HWND GetKVLMainWindow() {
  HostNow().calls.Add("GetKVLMainWindow");
  return HostNow().mainWindow;
}

HWND GetDrawnWindow() {
  HostNow().calls.Add("GetDrawnWindow");
  const simhost::HostState& host = HostNow();
  // Falls back to the main window while no drawn window is set.
  return host.drawnWindow ? host.drawnWindow : host.mainWindow;
}

ID3DXEffect* GetCurrentEffect() {
  HostNow().calls.Add("GetCurrentEffect");
  return HostNow().effect;
}

float GetCurrentFrameTime() {
  HostNow().calls.Add("GetCurrentFrameTime");
  return HostNow().frameTime;
}

bool IsEditMode() {
  HostNow().calls.Add("IsEditMode");
  return HostNow().editMode;
}

int GetCurrentDrawType() {
  HostNow().calls.Add("GetCurrentDrawType");
  // Between draws FrameDrawer resets the draw to CurrentDraw{}, so these per-draw queries return
  // its defaults outside OnDrawIndexedPrimitive.
  return static_cast<int>(HostNow().draw.type);
}

int GetCurrentModelID() {
  HostNow().calls.Add("GetCurrentModelID");
  return HostNow().draw.modelId;
}

int GetCurrentSubsetIndex() {
  HostNow().calls.Add("GetCurrentSubsetIndex");
  return HostNow().draw.subset;
}

bool IsEffectFileUsed() {
  HostNow().calls.Add("IsEffectFileUsed");
  return HostNow().draw.effectUsed;
}

// Returns the pointer the draw state holds; no reference is added here.
IDirect3DTexture9* GetTexture() {
  HostNow().calls.Add("GetTexture");
  return HostNow().draw.texture;
}

IDirect3DTexture9* GetSphereMapTexture() {
  HostNow().calls.Add("GetSphereMapTexture");
  return HostNow().draw.sphereMap;
}

int GetSphereMapMode() {
  HostNow().calls.Add("GetSphereMapMode");
  return HostNow().draw.sphereMode;
}

bool IsToonUsed() {
  HostNow().calls.Add("IsToonUsed");
  return HostNow().draw.toon;
}

// Each null output pointer is skipped. The matrices are the ones SetCameraAndLight computed for
// the current frame.
void __stdcall GetLightViewProjMatrix(D3DXMATRIX* view, D3DXMATRIX* projection,
                                      D3DXMATRIX* viewProjection) {
  const simhost::HostState& host = HostNow();
  HostNow().calls.Add("GetLightViewProjMatrix");
  if (view) *view = host.lightView;
  if (projection) *projection = host.lightProjection;
  if (viewProjection) *viewProjection = host.lightViewProjection;
}
