// The frame start (time, camera, objects, effects on every target, offscreen repetitions) and
// the draw callbacks: each host draw is passed through, deferred, dropped or drawn through the
// object's effect.
#include "scene/SceneRenderer.h"

#include <cstdlib>
#include <algorithm>
#include <map>
#include <utility>

#include "assignment/EffectAssignmentModel.h"
#include "assignment/EffectTables.h"
#include "assignment/PendingAssignments.h"
#include "effect/EffectData.h"
#include "effect/EffectUpdate.h"
#include "effect/ScriptRunner.h"
#include "effect/ScriptState.h"
#include "frame/HostApi.h"
#include "frame/HostWindowProc.h"
#include "frame/PluginState.h"
#include "scene/DrawCapture.h"
#include "scene/EffectFrameParamSetter.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/ModelData.h"
#include "scene/OffScreenTarget.h"
#include "scene/ParameterDispatch.h"
#include "scene/SceneEffects.h"
#include "texture/OffScreenData.h"

namespace {

bool CarriesPrePost(const EffectData* main) {
  return main && (main->scriptOrder == ScriptOrderPreprocess || main->scriptOrder == ScriptOrderPostprocess);
}

// Effects that run once per pass kind (scene class) or as scene effects take no shadow, edge or
// self-shadow depth draws, and no second draw in a row.
bool RunsOncePerPass(const EffectData* main) {
  return main && (main->scriptClass == ScriptClassScene || main->scriptOrder != ScriptOrderStandard);
}

// The effect of `subset` on the main target; without subset effects, no search for it.
EffectData* MainTargetEffect(ModelData& object, int subset) {
  return object.subsetEffects.empty() ? object.mainEffect.get() : GetSubsetEffect(object, subset);
}

bool SameViewport(const D3DVIEWPORT9& a, const D3DVIEWPORT9& b) {
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.MinZ == b.MinZ &&
         a.MaxZ == b.MaxZ;
}

EffectData* OffScreenEffectOf(ModelData& object, OffScreenTarget* target) {
  auto found = object.offScreenEffects.find(target);
  return found == object.offScreenEffects.end() ? nullptr : found->second.get();
}

// Whether an effect can take the object's draws on `target` (null: the main target): the whole
// object's effect there is loaded, or the object has effects per subset there.
bool RunsEffectOn(ModelData& object, OffScreenTarget* target) {
  if (!target) {
    const EffectData* main = object.mainEffect.get();
    return (main && main->effect) || !object.subsetEffects.empty();
  }
  const EffectData* whole = OffScreenEffectOf(object, target);
  return (whole && whole->effect) || object.offScreenSubsetEffects.count(target) != 0;
}

// The values asked of the host that a draw of `object` through its effects uses: those its main
// effect uses when that is the only effect the draw reaches, all of them when subset or
// offscreen effects take part.
unsigned CapturedValuesNeeded(ModelData& object, const OffScreenTarget* target) {
  EffectData* main = object.mainEffect.get();
  if (target || !main || !object.subsetEffects.empty()) return kAllCapturedValues;
  return CapturedValuesOf(*main);
}

}  // namespace

SceneRenderer::SceneRenderer(IDirect3DDevice9* device) : device_(device), plugin_(Plugin()), pool_(device) {
  // The deferred draws of a frame are few; their room is kept from frame to frame.
  deferredDraws_.reserve(8);
}

SceneRenderer::~SceneRenderer() {
  // Objects and their effects go while the device and the pool are still here.
  preEffectObjects_.clear();
  postEffectObjects_.clear();
  currentObject_ = nullptr;
  registry_.Clear();
}

// ---- objects --------------------------------------------------------------------------------

ModelData* SceneRenderer::RegisterObject(int id, const char* path, int kind, int subsetCount,
                                         ID3DXBuffer* materials, IUnknown* extra,
                                         EffectAssignmentModel& assignments) {
  // Registering an id again replaces its object: nothing of the frame may keep the old one.
  if (registry_.Find(id)) UnregisterObject(id, assignments);
  return registry_.Register(device_.Get(), id, path, kind, subsetCount, materials, extra, assignments);
}

void SceneRenderer::UnregisterObject(int id, EffectAssignmentModel& assignments) {
  if (ModelData* object = registry_.Find(id)) {
    if (currentObject_ == object) currentObject_ = nullptr;
    std::erase(preEffectObjects_, object);
    std::erase(postEffectObjects_, object);
    for (auto& [name, list] : objectsByName_) std::erase(list, object);
    for (const auto& target : object->ownedOffScreenTargets) {
      std::erase(activeOffScreenTargets_, target.get());
      std::erase(ownedOffScreenTargets_, target.get());
      if (currentOffScreenTarget_ == target.get()) currentOffScreenTarget_ = nullptr;
    }
  }
  registry_.Unregister(id, assignments);
}

void SceneRenderer::ForgetOffScreenTargets(const std::vector<std::unique_ptr<OffScreenTarget>>& targets) {
  for (const auto& target : targets) {
    std::erase(activeOffScreenTargets_, target.get());
    std::erase(ownedOffScreenTargets_, target.get());
    if (currentOffScreenTarget_ == target.get()) currentOffScreenTarget_ = nullptr;
  }
}

void SceneRenderer::RequestReload() {
  for (const auto& object : registry_.Objects()) object->RequestReload();
}

// ---- frame start ----------------------------------------------------------------------------

HRESULT SceneRenderer::BeginFrame(EffectAssignmentModel& assignments) {
  const HostApi& host = Host();
  CurrentFrameClock().Update(timeGetTime(), host.GetCurrentFrameTime(), host.IsEditMode());
  FrameSnapshot& snapshot = CurrentFrameSnapshot();
  device_->GetViewport(&snapshot.viewport);
  TrackDrawnWindow(host.GetDrawnWindow());
  snapshot.CaptureCameraAndLight(device_.Get());

  CollectObjects();
  const HRESULT result = UpdateEffects(assignments);
  TrackViewport();

  // Every offscreen target is one more drawing of the whole scene; the last one is the frame.
  const int targets = static_cast<int>(activeOffScreenTargets_.size());
  if (targets > 0 && effectsEnabled_) {
    repetitionsRemaining_ = targets + 1;
    host.ExpSetRenderRepeatCount(targets + 1);
  } else {
    repetitionsRemaining_ = 1;
  }
  snapshot.lightMatricesFetched = false;
  return result;
}

void SceneRenderer::CollectObjects() {
  for (const auto& object : registry_.Objects()) object->ResetForFrame();
  deferredDraws_.clear();
  preEffectObjects_.clear();
  postEffectObjects_.clear();
  pool_.ResetUsed();
  // The names stay from frame to frame, with their lists emptied: listing the objects again
  // allocates nothing unless a name is new.
  for (auto& [name, list] : objectsByName_) list.clear();
  sceneTargets_.Release();
  mainTargets_.Release();
  clearColors_.clear();
  clearDepths_.clear();
  objectsStarted_ = preEffectsDone_ = postEffectsDone_ = false;
  currentObject_ = nullptr;
  sceneStateBlock_ = nullptr;
  currentOffScreenTarget_ = nullptr;

  const HostApi& host = Host();
  // Shown objects by |drawing order|; of two with the same order the later one stays.
  shownByOrder_.clear();
  const int models = host.ExpGetPmdNum();
  const int accessories = host.ExpGetAcsNum();
  shownByOrder_.reserve(static_cast<size_t>(std::max(models, 0)) + static_cast<size_t>(std::max(accessories, 0)));
  for (int i = 0; i < models; ++i) {
    ModelData* object = registry_.Find(host.ExpGetPmdID(i));
    if (!object) continue;
    object->RefreshFromHost(i);
    objectsByName_[object->name].push_back(object);
    if (host.ExpGetPmdDisp(i))
      shownByOrder_.push_back({std::abs(host.ExpGetPmdOrder(i)), shownByOrder_.size(), object});
  }
  for (int i = 0; i < accessories; ++i) {
    ModelData* object = registry_.Find(host.ExpGetAcsID(i));
    if (!object) continue;
    object->RefreshFromHost(i);
    objectsByName_[object->name].push_back(object);
    if (host.ExpGetAcsDisp(i))
      shownByOrder_.push_back({std::abs(host.ExpGetAcsOrder(i)), shownByOrder_.size(), object});
  }
  // Sorted in place (a stable sort would allocate its buffer every frame).
  std::sort(shownByOrder_.begin(), shownByOrder_.end(), [](const ShownObject& a, const ShownObject& b) {
    return a.order != b.order ? a.order < b.order : a.listed < b.listed;
  });
  for (size_t i = 0; i < shownByOrder_.size(); ++i) {
    if (i + 1 < shownByOrder_.size() && shownByOrder_[i + 1].order == shownByOrder_[i].order) continue;
    ModelData* object = shownByOrder_[i].object;
    const EffectData* main = object->mainEffect.get();
    if (!main) continue;
    if (main->scriptOrder == ScriptOrderPreprocess) preEffectObjects_.push_back(object);
    if (main->scriptOrder == ScriptOrderPostprocess) postEffectObjects_.push_back(object);
  }
}

HRESULT SceneRenderer::UpdateEffects(EffectAssignmentModel& assignments) {
  activeOffScreenTargets_.clear();
  ownedOffScreenTargets_.clear();
  ApplyPendingMainAssignments(assignments, registry_);

  HRESULT result = S_OK;
  for (const auto& object : registry_.Objects()) {
    const HRESULT hr = UpdateObjectEffects(*object, nullptr, assignments);
    if (result == S_OK) result = hr;
    for (const auto& target : object->ownedOffScreenTargets) {
      // A target whose texture is missing (its recreation after a reset failed) is skipped: the
      // scene is not drawn for it, so nothing meant for it lands on the host's target.
      if (object->mainEffect && target->declaration && target->declaration->texture)
        activeOffScreenTargets_.push_back(target.get());
      ownedOffScreenTargets_.push_back(target.get());
    }
  }

  for (OffScreenTarget* target : ownedOffScreenTargets_) {
    ApplyPendingOffScreenAssignments(assignments, registry_, *target);
  }

  for (OffScreenTarget* target : activeOffScreenTargets_) {
    for (const auto& object : registry_.Objects()) {
      const bool standard = !CarriesSceneEffect(*object);
      const bool hasEntry = object->offScreenEffects.count(target) != 0;
      if (standard && !hasEntry) {
        SetOffScreenEffect(*object, target, assignments.DefaultEffectFor(registry_, target, object->id), -1);
      } else if (!standard && hasEntry) {
        RemoveOffScreenEffects(*object, target);
      }
      const HRESULT hr = UpdateObjectEffects(*object, target, assignments);
      if (result == S_OK) result = hr;
    }
  }
  assignments.ClearPendingAssignments();
  return result;
}

HRESULT SceneRenderer::UpdateObjectEffects(ModelData& object, OffScreenTarget* target,
                                           EffectAssignmentModel& assignments) {
  HRESULT result = S_OK;
  ModelData* offScreenOwner = target ? registry_.Find(target->ownerId) : nullptr;
  auto update = [&](EffectData& effect, bool& changed) {
    const int hr = UpdateEffect(effect, object.subsetCount, changed);
    if (result == S_OK && hr != 0) result = hr;
    EffectFrameParamSetter setter(device_.Get(), &object, offScreenOwner, objectsByName_);
    ApplyFrameParams(effect, setter);
  };

  if (EffectData* effect = target ? OffScreenEffectOf(object, target) : object.mainEffect.get()) {
    bool changed = false;
    // The targets are matched before the frame values are set: they are the effect's textures.
    const int hr = UpdateEffect(*effect, object.subsetCount, changed);
    if (result == S_OK && hr != 0) result = hr;
    if (!target && changed) {
      assignments.SetChanged(true);
      if (MatchOffScreenTargets(object, effect->effect != nullptr)) assignments.SetChanged(true);
    }
    EffectFrameParamSetter setter(device_.Get(), &object, offScreenOwner, objectsByName_);
    ApplyFrameParams(*effect, setter);
  }

  if (!target) {
    for (auto& [subset, effect] : object.subsetEffects) {
      bool changed = false;
      if (effect) update(*effect, changed);
    }
  } else if (auto found = object.offScreenSubsetEffects.find(target); found != object.offScreenSubsetEffects.end()) {
    for (auto& [subset, effect] : found->second) {
      bool changed = false;
      if (effect) update(*effect, changed);
    }
  }
  return result;
}

bool SceneRenderer::MatchOffScreenTargets(ModelData& object, bool loaded) {
  if (!loaded) {
    for (const auto& target : object.ownedOffScreenTargets) target->declaration = nullptr;
    return false;
  }
  // Declared names keep their target (and every assignment made to it); new names get one.
  bool changed = false;
  std::vector<std::unique_ptr<OffScreenTarget>> old = std::move(object.ownedOffScreenTargets);
  object.ownedOffScreenTargets.clear();
  for (OffScreenData* declaration : object.mainEffect->offscreenTargets) {
    if (!declaration) continue;
    std::unique_ptr<OffScreenTarget> target;
    for (auto& candidate : old) {
      if (candidate && candidate->name == declaration->name) {
        target = std::move(candidate);
        break;
      }
    }
    if (!target) {
      target = std::make_unique<OffScreenTarget>();
      target->name = declaration->name;
      target->ownerId = object.id;
      changed = true;
    }
    target->declaration = declaration;
    object.ownedOffScreenTargets.push_back(std::move(target));
  }
  std::vector<std::unique_ptr<OffScreenTarget>> removed;
  for (auto& target : old) {
    if (target) removed.push_back(std::move(target));
  }
  if (!removed.empty()) {
    changed = true;
    registry_.DiscardOffScreenTargets(removed);
  }
  return changed;
}

void SceneRenderer::TrackViewport() {
  D3DVIEWPORT9 viewport{};
  device_->GetViewport(&viewport);
  if (SameViewport(viewport, lastViewport_)) return;
  viewportCache_.clear();
  lastViewport_ = viewport;
  viewportChanged_ = true;
}

// ---- repetitions and offscreen targets --------------------------------------------------------

void SceneRenderer::FollowRepetition() {
  if (repetitionsRemaining_ == 0) return;
  const int remaining = Host().ExpGetRenderRepeatCount();
  if (remaining == repetitionsRemaining_) return;
  repetitionsRemaining_ = remaining;
  AdvanceRepetition(remaining);
}

void SceneRenderer::AdvanceRepetition(int remaining) {
  for (const auto& object : registry_.Objects()) object->ResetForPass();
  currentObject_ = nullptr;
  const int targets = static_cast<int>(activeOffScreenTargets_.size());
  if (targets == 0 || !effectsEnabled_) return;

  IDirect3DDevice9* device = device_.Get();
  device->EndScene();
  // The targets are drawn last declared first; the host's own target comes back for the last.
  if (remaining >= 0 && remaining < targets) {
    FinishOffScreenTarget(*activeOffScreenTargets_[remaining]);
    if (remaining == 0) mainTargets_.Restore(device);
  }
  if (remaining >= 1 && remaining <= targets) {
    if (remaining == targets) mainTargets_.Save(device, RenderTargetSet::kDepthBit | RenderTargetSet::ColorBit(0));
    currentOffScreenTarget_ = activeOffScreenTargets_[remaining - 1];
    BeginOffScreenTarget(*currentOffScreenTarget_);
  } else {
    currentOffScreenTarget_ = nullptr;
  }
  device->BeginScene();
}

void SceneRenderer::BeginOffScreenTarget(OffScreenTarget& target) {
  const OffScreenData* declaration = target.declaration;
  if (!declaration) return;
  IDirect3DDevice9* device = device_.Get();
  DWORD antiAlias = 0;
  device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &antiAlias);
  ComPtr<IDirect3DSurface9> color;
  if (declaration->antiAlias && antiAlias && declaration->multisampledColorSurface) {
    color = declaration->multisampledColorSurface;
  } else if (declaration->texture) {
    declaration->texture->GetSurfaceLevel(0, color.ReleaseAndGetAddressOf());
  }
  device->SetRenderTarget(0, color.Get());
  device->SetDepthStencilSurface(declaration->depthSurface.Get());
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  D3DSURFACE_DESC desc{};
  if (color && SUCCEEDED(color->GetDesc(&desc))) {
    viewport.X = viewport.Y = 0;
    viewport.Width = desc.Width;
    viewport.Height = desc.Height;
    device->SetViewport(&viewport);
  }
  DWORD flags = D3DCLEAR_STENCIL;
  if (declaration->hasClearColor) flags |= D3DCLEAR_TARGET;
  if (declaration->hasClearDepth) flags |= D3DCLEAR_ZBUFFER;
  device->Clear(0, nullptr, flags, declaration->clearColor, declaration->clearDepth, 0);
}

void SceneRenderer::FinishOffScreenTarget(OffScreenTarget& target) {
  const OffScreenData* declaration = target.declaration;
  if (!declaration || !declaration->texture) return;
  IDirect3DDevice9* device = device_.Get();
  DWORD antiAlias = 0;
  device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &antiAlias);
  if (declaration->antiAlias && antiAlias && declaration->multisampledColorSurface) {
    ComPtr<IDirect3DSurface9> level0;
    if (SUCCEEDED(declaration->texture->GetSurfaceLevel(0, level0.ReleaseAndGetAddressOf())))
      device->StretchRect(declaration->multisampledColorSurface.Get(), nullptr, level0.Get(), nullptr, D3DTEXF_NONE);
  }
  declaration->texture->GenerateMipSubLevels();
}

// ---- draws ----------------------------------------------------------------------------------

void SceneRenderer::Defer(const DrawRecord& record) {
  deferredDraws_.push_back(record);
  DrawRecord& deferred = deferredDraws_.back();
  // Without a state block the draw is replayed in whatever state the device has then.
  if (IDirect3DStateBlock9* block = pool_.Acquire()) {
    block->Capture();
    deferred.stateBlock = block;
  }
}

void SceneRenderer::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  FollowRepetition();
  if (repetitionsRemaining_ != 0) return;  // only the main target's drawing shows non-object draws
  if (effectsEnabled_) {
    if (objectsStarted_) {
      if (!postEffectsDone_) RunPostEffects(*this);
    } else {
      DrawRecord record;
      CaptureDrawArguments(record, false, type, 0, 0, 0, startVertex, primitiveCount);
      Defer(record);
      return;
    }
  }
  device_->DrawPrimitive(type, startVertex, primitiveCount);
}

void SceneRenderer::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) {
  FrameSnapshot& snapshot = CurrentFrameSnapshot();
  if (!snapshot.lightMatricesFetched) {
    const HostApi& host = Host();
    if (host.GetCurrentDrawType() != kDrawNone) {
      snapshot.lightMatricesFetched = true;
      host.GetLightViewProjMatrix(&snapshot.lightView, &snapshot.lightProjection, &snapshot.lightViewProjection);
    }
  }
  FollowRepetition();

  if (!effectsEnabled_) {
    if (!currentOffScreenTarget_)
      device_->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    return;
  }
  DrawIndexedThroughEffects(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
}

// Inline: the one caller is every draw.
[[gnu::always_inline]] inline void SceneRenderer::DrawIndexedThroughEffects(D3DPRIMITIVETYPE type, INT baseVertexIndex,
                                                                            UINT minVertexIndex, UINT numVertices,
                                                                            UINT startIndex, UINT primitiveCount) {
  const HostApi& host = Host();
  const int drawType = host.GetCurrentDrawType();
  if (drawType == kDrawNone) {
    if (currentOffScreenTarget_) return;
    if (objectsStarted_) {
      if (!postEffectsDone_) RunPostEffects(*this);
      device_->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    } else {
      DrawRecord record;
      CaptureDrawArguments(record, true, type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                           primitiveCount);
      Defer(record);
    }
    return;
  }

  const int id = host.GetCurrentModelID();
  ModelData* object = currentObject_ && currentObject_->id == id ? currentObject_ : registry_.Find(id);
  if (!object) return;
  DrawRecord& record = object->lastRecord;  // the draw is captured in place
  const EffectData* main = object->mainEffect.get();

  if (CarriesPrePost(main)) {
    // A scene effect's carrier is never drawn; it keeps the record and device state of its
    // first draw, which the scene effect restores.
    if (record.subset == -1) {
      CaptureObjectDraw(drawType, *object, type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                        primitiveCount, kAllCapturedValues);
      if (IDirect3DStateBlock9* block = pool_.Acquire()) {
        block->Capture();
        record.stateBlock = block;
      }
    }
    if (drawType >= kDrawShadow || object == currentObject_) return;
    currentObject_ = object;
    if (!currentOffScreenTarget_ && !objectsStarted_ && drawType != kDrawZPlot) objectsStarted_ = true;
    return;
  }

  // Effects that run once per pass kind take no shadow, edge or self-shadow depth draws, and
  // no second draw in a row.
  if (RunsOncePerPass(main) && (drawType >= kDrawShadow || object == currentObject_)) return;
  currentObject_ = object;

  // Captured before the pre-processing effects run: they replay draws in other device states.
  OffScreenTarget* target = currentOffScreenTarget_;
  const bool throughEffect = RunsEffectOn(*object, target);
  if (throughEffect) {
    CaptureObjectDraw(drawType, *object, type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                      primitiveCount, CapturedValuesNeeded(*object, target));
  } else {
    // The host's shading draws it (or nothing, hidden): only the arguments and the subset are read.
    SetDrawArguments(record, true, type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    record.stateBlock = nullptr;
    record.subset = host.GetCurrentSubsetIndex();
    record.drawType = drawType;
    record.passKind = drawType - 1;
  }

  if (!target) {
    if (!objectsStarted_ && drawType != kDrawZPlot) objectsStarted_ = true;
    if (objectsStarted_ && !preEffectsDone_) RunPreEffects(*this);
  }
  if (throughEffect) {
    DrawObject(*object);
    return;
  }
  // What DrawObject does for an object without a loaded effect here, without its look-ups.
  if (object->lastPassKind != record.passKind) {
    object->lastPassKind = record.passKind;
    object->currentRecord = &record;
  } else if (main && main->scriptClass == ScriptClassScene) {
    return;
  }
  const bool hidden = !(target ? OffScreenEffectOf(*object, target) : main);
  if (hidden || record.subset < 0) return;
  // DrawGeometry without an effect, from the call's own arguments (they are the record's); its
  // clear-colour step is for post-processing carriers, which returned above.
  object->currentRecord = &record;
  object->device->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
}

void SceneRenderer::CaptureObjectDraw(int drawType, ModelData& object, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                                      UINT minVertexIndex, UINT numVertices, UINT startIndex, UINT primitiveCount,
                                      unsigned captured) {
  DrawRecord& record = object.lastRecord;
  SetDrawArguments(record, true, type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
  ::CaptureObjectDraw(record, drawType, object, device_.Get(), plugin_.hostEffect.Get(), plugin_.hostEffectParams,
                      captured);
}

// Inline: the one caller is every object draw.
[[gnu::always_inline]] inline void SceneRenderer::DrawObject(ModelData& object) {
  OffScreenTarget* target = currentOffScreenTarget_;
  const DrawRecord& record = object.lastRecord;
  EffectData* main = object.mainEffect.get();
  if (object.lastPassKind != record.passKind) {
    // Object values change with the pass kind only; the material values follow every draw.
    object.lastPassKind = record.passKind;
    object.currentRecord = &object.lastRecord;
    // (A carrier of a scene effect, whose subset effects are not walked, never comes here.)
    if (!target) {
      if (main && !RepeatsObjectWalk(object.lastObjectWalk, *main, record)) {
        ApplyObjectParams(*main, object);
        RememberObjectWalk(object.lastObjectWalk, *main, record);
      }
      for (auto& [subset, effect] : object.subsetEffects) {
        if (effect) ApplyObjectParams(*effect, object);
      }
    } else {
      if (EffectData* whole = OffScreenEffectOf(object, target)) ApplyObjectParams(*whole, object);
      if (auto found = object.offScreenSubsetEffects.find(target); found != object.offScreenSubsetEffects.end()) {
        for (auto& [subset, effect] : found->second) {
          if (effect) ApplyObjectParams(*effect, object);
        }
      }
    }
  } else if (main && main->scriptClass == ScriptClassScene) {
    return;  // a scene-class effect has drawn this pass kind already
  }

  EffectData* effect =
      target ? GetOffScreenEffect(object, target, record.subset) : MainTargetEffect(object, record.subset);
  if (!effect) return;  // hidden on this target
  RunObjectScript(*effect, record.passKind, record.subset, record.textureUsed, record.sphereMapMode > 0,
                  record.toonUsed, object);
}

void SceneRenderer::EndFrame() {
  if (effectsEnabled_) RunPostEffects(*this);
}

// ---- device loss ------------------------------------------------------------------------------

void SceneRenderer::ReleaseDeviceResources() {
  mainTargets_.Release();
  sceneTargets_.Release();
  for (ComPtr<IDirect3DSurface9>& surface : multisampleColors_) surface.Reset();
  multisampleDepth_.Reset();
  viewportCache_.clear();
  // The records hold blocks of the pool, which goes now.
  deferredDraws_.clear();
  sceneStateBlock_ = nullptr;
  for (const auto& object : registry_.Objects()) {
    object->lastRecord.stateBlock = nullptr;
    object->ReleaseDeviceResources();
  }
  pool_.Release();
}

HRESULT SceneRenderer::RestoreDeviceResources() {
  HRESULT result = S_OK;
  for (const auto& object : registry_.Objects()) {
    const HRESULT hr = object->RestoreDeviceResources();
    if (hr != S_OK) result = hr;
  }
  return result;
}
