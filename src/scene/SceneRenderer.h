// The scene between callbacks: the device, the effect switch and the frame's repetitions.
// Frame start and the draw callbacks come here.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

class SceneRenderer {
 public:
  explicit SceneRenderer(IDirect3DDevice9* device);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  IDirect3DDevice9* Device() const { return device_.Get(); }
  bool EffectsEnabled() const { return effectsEnabled_; }
  void SetEffectsEnabled(bool enabled) { effectsEnabled_ = enabled; }
  int RepetitionsRemaining() const { return repetitionsRemaining_; }

  // The frame start of OnBeginScene (after the error scope opened).
  void BeginFrame();

  // The draw callbacks: every draw is issued, deferred or dropped here.
  void DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  void DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                            UINT numVertices, UINT startIndex, UINT primitiveCount);

  // Device loss: release everything in the default pool; reset: create it again.
  void ReleaseDeviceResources();
  HRESULT RestoreDeviceResources();

 private:
  // Reads the host's repetition counter; true when this repetition's draws are to be dropped.
  bool SkipsRepetition();

  ComPtr<IDirect3DDevice9> device_;
  bool effectsEnabled_ = true;
  int repetitionsRemaining_ = 1;
};
