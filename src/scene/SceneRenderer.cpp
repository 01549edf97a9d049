// Frame start and draw handling. With no effects loaded every draw goes through unchanged.
#include "scene/SceneRenderer.h"

#include "frame/HostApi.h"
#include "frame/HostWindowProc.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"

SceneRenderer::SceneRenderer(IDirect3DDevice9* device) : device_(device) {}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::BeginFrame() {
  const HostApi& host = Host();
  CurrentFrameClock().Update(timeGetTime(), host.GetCurrentFrameTime(), host.IsEditMode());
  FrameSnapshot& snapshot = CurrentFrameSnapshot();
  device_->GetViewport(&snapshot.viewport);
  TrackDrawnWindow(host.GetDrawnWindow());
  // Without offscreen targets the host draws the scene once and is not asked for more.
  repetitionsRemaining_ = 1;
  snapshot.lightMatricesFetched = false;
}

bool SceneRenderer::SkipsRepetition() {
  if (repetitionsRemaining_ == 0) return false;
  const int remaining = Host().ExpGetRenderRepeatCount();
  if (remaining != repetitionsRemaining_) repetitionsRemaining_ = remaining;
  return repetitionsRemaining_ != 0;
}

void SceneRenderer::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  if (SkipsRepetition()) return;
  device_->DrawPrimitive(type, startVertex, primitiveCount);
}

void SceneRenderer::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex,
                                         UINT minVertexIndex, UINT numVertices, UINT startIndex,
                                         UINT primitiveCount) {
  const HostApi& host = Host();
  FrameSnapshot& snapshot = CurrentFrameSnapshot();
  if (!snapshot.lightMatricesFetched && host.GetCurrentDrawType() != 0) {
    snapshot.lightMatricesFetched = true;
    host.GetLightViewProjMatrix(&snapshot.lightView, &snapshot.lightProjection,
                                &snapshot.lightViewProjection);
  }
  // Indexed draws are not dropped for the repetition alone: only offscreen passes drop them,
  // and there are none yet.
  if (repetitionsRemaining_ != 0) SkipsRepetition();
  device_->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                                primitiveCount);
}

// The renderer holds nothing in the default pool yet: the device itself survives a reset.
void SceneRenderer::ReleaseDeviceResources() {}

HRESULT SceneRenderer::RestoreDeviceResources() { return S_OK; }
