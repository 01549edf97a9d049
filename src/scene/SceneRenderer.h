// The scene between callbacks: the object registry, the frame start (camera, objects, effects,
// offscreen repetitions) and the state of the draws of the frame in progress. The scene
// effects that run inside the frame live in SceneEffects.cpp.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/api.h"
#include "scene/DrawRecord.h"
#include "scene/ObjectNameIndex.h"
#include "scene/ObjectRegistry.h"
#include "scene/RenderTargetSet.h"
#include "scene/StateBlockPool.h"

class EffectAssignmentModel;
class ModelData;
struct Multisample;
struct OffScreenTarget;

// A screen-space quad of the host rewritten for the current viewport (both buffers referenced).
struct RemappedQuad {
  ComPtr<IDirect3DVertexBuffer9> source;
  ComPtr<IDirect3DVertexBuffer9> copy;
};

struct PluginState;

class SceneRenderer {
 public:
  explicit SceneRenderer(IDirect3DDevice9* device);
  // Destroys every object (with its effects) before the device goes.
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  IDirect3DDevice9* Device() const { return device_.Get(); }
  bool EffectsEnabled() const { return effectsEnabled_; }
  void SetEffectsEnabled(bool enabled) { effectsEnabled_ = enabled; }
  int RepetitionsRemaining() const { return repetitionsRemaining_; }

  ObjectRegistry& Registry() { return registry_; }
  const ObjectRegistry& Registry() const { return registry_; }
  const ObjectNameIndex& ObjectsByName() const { return objectsByName_; }
  StateBlockPool& Pool() { return pool_; }
  std::unordered_map<IDirect3DSurface9*, D3DCOLOR>& ClearColors() { return clearColors_; }
  std::unordered_map<IDirect3DSurface9*, float>& ClearDepths() { return clearDepths_; }
  const std::vector<OffScreenTarget*>& ActiveOffScreenTargets() const { return activeOffScreenTargets_; }
  const std::vector<OffScreenTarget*>& OwnedOffScreenTargets() const { return ownedOffScreenTargets_; }
  OffScreenTarget* CurrentOffScreenTarget() const { return currentOffScreenTarget_; }
  const std::vector<ModelData*>& PreEffectObjects() const { return preEffectObjects_; }
  const std::vector<ModelData*>& PostEffectObjects() const { return postEffectObjects_; }
  const std::vector<DrawRecord>& DeferredDraws() const { return deferredDraws_; }
  bool ObjectsStarted() const { return objectsStarted_; }
  bool PreEffectsDone() const { return preEffectsDone_; }
  bool PostEffectsDone() const { return postEffectsDone_; }
  bool ViewportChanged() const { return viewportChanged_; }
  const D3DVIEWPORT9& LastViewport() const { return lastViewport_; }

  // OnCreateModel and OnDeleteModel: the registry, and nothing of the frame keeps a deleted object.
  ModelData* RegisterObject(int id, const char* path, int kind, int subsetCount, ID3DXBuffer* materials,
                            IUnknown* extra, EffectAssignmentModel& assignments);
  void UnregisterObject(int id, EffectAssignmentModel& assignments);
  // Targets about to be destroyed between frames (an FVM file clearing the assignments): the
  // frame's lists let go of them.
  void ForgetOffScreenTargets(const std::vector<std::unique_ptr<OffScreenTarget>>& targets);

  // The frame start of OnBeginScene (after the error scope opened). Returns the first failure
  // of the effect updates, which have reported it already.
  HRESULT BeginFrame(EffectAssignmentModel& assignments);
  // OnEndScene: the post-processing effects, if the draws have not run them.
  void EndFrame();

  // The draw callbacks: every draw is issued, deferred or dropped here.
  void DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  void DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                            UINT numVertices, UINT startIndex, UINT primitiveCount);

  // "Reload All": every effect of every object loads again at its next update.
  void RequestReload();
  // Device loss: release everything in the default pool; reset: create it again.
  void ReleaseDeviceResources();
  HRESULT RestoreDeviceResources();

 private:
  friend void RunPreEffects(SceneRenderer&);
  friend void RunPostEffects(SceneRenderer&);
  friend void ReplayDeferredDraws(SceneRenderer&);
  friend void RedirectToMultisampled(SceneRenderer&, DWORD, const Multisample&);
  friend IDirect3DVertexBuffer9* RemappedQuadFor(SceneRenderer&, IDirect3DVertexBuffer9*, DWORD, UINT, UINT,
                                                 const D3DVIEWPORT9&);

  // Frame start, in its order.
  void CollectObjects();
  HRESULT UpdateEffects(EffectAssignmentModel& assignments);
  HRESULT UpdateObjectEffects(ModelData& object, OffScreenTarget* target, EffectAssignmentModel& assignments);
  // Matches the object's owned targets with its main effect's declarations; true when targets
  // were added or removed.
  bool MatchOffScreenTargets(ModelData& object, bool loaded);
  void DiscardOffScreenTarget(std::unique_ptr<OffScreenTarget> target);
  void TrackViewport();

  // Reads the host's repetition counter and advances to the next repetition when it changed.
  void FollowRepetition();
  void AdvanceRepetition(int remaining);
  void BeginOffScreenTarget(OffScreenTarget& target);
  void FinishOffScreenTarget(OffScreenTarget& target);
  // Holds a non-object draw back until the first object has been drawn.
  void Defer(const DrawRecord& record);
  // An indexed draw with effects enabled: deferred, dropped, passed through or drawn through the
  // object's effect: what follows the pass-through checks.
  void DrawIndexedThroughEffects(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount);
  // The draw in progress into the object's last record, with the values asked of the host of
  // `captured` (CapturedValue bits).
  void CaptureObjectDraw(int drawType, ModelData& object, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                         UINT minVertexIndex, UINT numVertices, UINT startIndex, UINT primitiveCount,
                         unsigned captured);
  // Draws the object's last record through its effect on the current target.
  void DrawObject(ModelData& object);

  ComPtr<IDirect3DDevice9> device_;
  const PluginState& plugin_;  // the host effect every captured draw reads
  bool effectsEnabled_ = true;
  int repetitionsRemaining_ = 1;
  OffScreenTarget* currentOffScreenTarget_ = nullptr;
  ModelData* currentObject_ = nullptr;
  bool objectsStarted_ = false;
  bool preEffectsDone_ = false;
  bool postEffectsDone_ = false;
  std::vector<DrawRecord> deferredDraws_;
  StateBlockPool pool_;
  std::unordered_map<IDirect3DSurface9*, D3DCOLOR> clearColors_;
  std::unordered_map<IDirect3DSurface9*, float> clearDepths_;

  RenderTargetSet sceneTargets_;  // the post-processing effects' targets (scene effects)
  RenderTargetSet mainTargets_;   // the host's target during offscreen repetitions
  IDirect3DStateBlock9* sceneStateBlock_ = nullptr;  // from the pool
  std::vector<ModelData*> preEffectObjects_;
  std::vector<ModelData*> postEffectObjects_;

  ObjectRegistry registry_;
  ObjectNameIndex objectsByName_;
  // The frame's shown objects by drawing order, kept as room from frame to frame.
  struct ShownObject {
    int order;      // |drawing order|
    size_t listed;  // place in the host's lists: of two with the same order the later one stays
    ModelData* object;
  };
  std::vector<ShownObject> shownByOrder_;
  std::vector<OffScreenTarget*> activeOffScreenTargets_;
  std::vector<OffScreenTarget*> ownedOffScreenTargets_;

  D3DVIEWPORT9 lastViewport_{};
  bool viewportChanged_ = true;
  std::map<IDirect3DVertexBuffer9*, RemappedQuad> viewportCache_;
  ComPtr<IDirect3DSurface9> multisampleColors_[4];
  ComPtr<IDirect3DSurface9> multisampleDepth_;
};
