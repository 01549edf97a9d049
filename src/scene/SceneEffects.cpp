// The scene effects of a frame: post-processing effects split around the host's scene (with the
// scene drawn into multisampled copies of their targets when the device antialiases),
// pre-processing effects before the first object, and the replay of deferred draws.
#include "scene/SceneEffects.h"

#include <cstring>
#include <memory>
#include <string>

#include "diagnostics/DirectXErrorText.h"
#include "diagnostics/ErrorBox.h"
#include "diagnostics/Language.h"
#include "diagnostics/LogStore.h"
#include "effect/EffectData.h"
#include "effect/ScriptRunner.h"
#include "effect/ScriptState.h"
#include "scene/ModelData.h"
#include "scene/ParameterDispatch.h"
#include "scene/SceneRenderer.h"

namespace {

// Applying a block keeps the viewport the caller has set.
void ApplyKeepingViewport(IDirect3DDevice9* device, IDirect3DStateBlock9* block) {
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  // Applying a state block can overwrite the viewport, so the caller's viewport is read before and
  // set again after.
  block->Apply();
  device->SetViewport(&viewport);
}

// The state block that RunPreEffects and RunPostEffects restore at their end; null when the
// caller found one in place (its creator restores it) or none could be made.
IDirect3DStateBlock9* CaptureSceneState(IDirect3DStateBlock9*& sceneStateBlock, StateBlockPool& pool) {
  // A nested call finds the outer call's block in place. Only the outermost call captures and
  // later restores.
  if (sceneStateBlock) return nullptr;
  IDirect3DStateBlock9* block = pool.Acquire();
  if (!block) return nullptr;
  block->Capture();
  sceneStateBlock = block;
  return block;
}

void RestoreSceneState(IDirect3DDevice9* device, IDirect3DStateBlock9*& sceneStateBlock,
                       IDirect3DStateBlock9* created) {
  if (!created) return;
  ApplyKeepingViewport(device, created);
  // Clearing the slot after applying lets the next outermost call capture afresh.
  sceneStateBlock = nullptr;
}

// Whether an existing multisampled surface can stand for `desc` at this multisample setting.
bool Matches(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, D3DMULTISAMPLE_TYPE type, DWORD quality) {
  D3DSURFACE_DESC own{};
  if (FAILED(surface->GetDesc(&own))) return false;
  // Size, format, sample type and quality must all agree. A surface whose description cannot be
  // read never matches.
  return own.Width == desc.Width && own.Height == desc.Height && own.Format == desc.Format &&
         own.MultiSampleType == type && own.MultiSampleQuality == quality;
}

}  // namespace

// ---- the carrier's halves -----------------------------------------------------------------------

void StartSceneEffect(IDirect3DDevice9* device, ModelData& object) {
  EffectData* main = object.mainEffect.get();
  if (!main) return;
  // The object's last draw state is reapplied, keeping the caller's viewport.
  if (object.lastRecord.stateBlock) ApplyKeepingViewport(device, object.lastRecord.stateBlock);
  // A fresh script state each start; FinishSceneEffect destroys it, so a finish without a start
  // does nothing.
  object.sceneEffectState = std::make_unique<ScriptState>(device);
  object.lastPassKind = object.lastRecord.passKind;
  // The object walk then uses the matrices of the object's last draw.
  object.currentRecord = &object.lastRecord;
  ApplyObjectParams(*main, object);
  StartSceneScript(*main, *object.sceneEffectState, object);
}

void FinishSceneEffect(IDirect3DDevice9* device, ModelData& object) {
  EffectData* main = object.mainEffect.get();
  if (!main || !object.sceneEffectState) return;
  if (object.lastRecord.stateBlock) ApplyKeepingViewport(device, object.lastRecord.stateBlock);
  object.currentRecord = &object.lastRecord;
  FinishSceneScript(*main, *object.sceneEffectState, object);
  object.sceneEffectState.reset();
}

// ---- multisampled redirection -------------------------------------------------------------------

namespace {

// Makes `held` a multisampled surface like `source`, keeping one that matches already.
HRESULT Provide(IDirect3DDevice9* device, IDirect3DSurface9* source, const Multisample& ms, bool depth,
                ComPtr<IDirect3DSurface9>& held) {
  D3DSURFACE_DESC desc{};
  const HRESULT described = source->GetDesc(&desc);
  if (FAILED(described)) return described;
  // A held surface that no longer matches is dropped and created again. One that matches is reused
  // across frames.
  if (held && !Matches(held.Get(), desc, ms.type, ms.quality)) held.Reset();
  if (held) return S_OK;
  // The created surface is not lockable and takes the source's size and format.
  return depth ? device->CreateDepthStencilSurface(desc.Width, desc.Height, desc.Format, ms.type, ms.quality, FALSE,
                                                   held.ReleaseAndGetAddressOf(), nullptr)
               : device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, ms.type, ms.quality, FALSE,
                                            held.ReleaseAndGetAddressOf(), nullptr);
}

}  // namespace

void RedirectToMultisampled(SceneRenderer& r, DWORD mask, const Multisample& ms) {
  IDirect3DDevice9* device = r.device_.Get();
  ComPtr<IDirect3DSurface9> bound;
  device->GetRenderTarget(0, bound.ReleaseAndGetAddressOf());
  // After a failure, slot 0 holds the effect's own target. It is then the bound target, so this
  // check stops any retry.
  if (bound && bound == r.multisampleColors_[0]) return;  // redirected already, or given up on

  // Targets are swapped outside a scene; every exit below calls BeginScene again.
  device->EndScene();
  r.sceneTargets_.Save(device, mask);
  RenderTargetSet redirected;
  // Both sets read the same targets. `sceneTargets_` keeps the effects' surfaces to resolve into,
  // and `redirected` has its slots swapped for multisampled ones.
  redirected.Save(device, mask);

  HRESULT failure = S_OK;
  // The loop stops at the first failure, leaving later slots unhandled.
  for (int i = 0; i < 4 && failure == S_OK; ++i) {
    ComPtr<IDirect3DSurface9>& held = r.multisampleColors_[i];
    if (!(mask & RenderTargetSet::ColorBit(i))) {
      held.Reset();
      continue;
    }
    // The slot is unbound first, so a missing source leaves it unbound rather than bound to the
    // effect's surface.
    redirected.SetColor(i, nullptr);
    IDirect3DSurface9* source = r.sceneTargets_.Color(i);
    if (!source) {
      held.Reset();
      continue;
    }
    failure = Provide(device, source, ms, false, held);
    if (failure == S_OK) redirected.SetColor(i, held.Get());
  }
  if (failure == S_OK) {
    if (mask & RenderTargetSet::kDepthBit) {
      redirected.SetDepth(nullptr);
      if (IDirect3DSurface9* source = r.sceneTargets_.Depth()) {
        failure = Provide(device, source, ms, true, r.multisampleDepth_);
        if (failure == S_OK) redirected.SetDepth(r.multisampleDepth_.Get());
      } else {
        r.multisampleDepth_.Reset();
      }
    } else {
      r.multisampleDepth_.Reset();
    }
  }

  if (failure != S_OK) {
    // The effects' own target stands in for the multisampled one, so that later frames do not
    // try again while the effect keeps it; the scene goes straight into the textures.
    for (ComPtr<IDirect3DSurface9>& surface : r.multisampleColors_) surface.Reset();
    r.multisampleDepth_.Reset();
    r.multisampleColors_[0] = ComPtr<IDirect3DSurface9>(r.sceneTargets_.Color(0));
    r.sceneTargets_.Restore(device);
    // Releasing clears the mask, so RunPostEffects resolves nothing this frame.
    r.sceneTargets_.Release();
    const std::string text = DirectXErrorText(failure) + "\n";
    WriteLog(text, false);
    ShowErrorBox(std::string(UseJapanese() ? "ポストエフェクト処理中にエラーが発生しました:\n"
                                           : "Failed to process post effect:\n") +
                 text);
    device->BeginScene();
    return;
  }

  // Initial contents: a target that was only cleared is cleared again; else it is copied.
  const DWORD sceneMask = r.sceneTargets_.Mask();
  // Clearing stands in for copying only when every masked colour target has the same recorded
  // clear colour. For example, if target 0 has a colour and target 1 has none, the targets are
  // copied instead.
  bool clearColor = false;
  D3DCOLOR color = 0;
  if ((sceneMask & RenderTargetSet::ColorBit(0)) && r.sceneTargets_.Color(0)) {
    auto first = r.clearColors_.find(r.sceneTargets_.Color(0));
    if (first != r.clearColors_.end()) {
      clearColor = true;
      color = first->second;
      for (int i = 1; i < 4 && clearColor; ++i) {
        if (!(sceneMask & RenderTargetSet::ColorBit(i))) continue;
        auto found = r.clearColors_.find(r.sceneTargets_.Color(i));
        clearColor = found != r.clearColors_.end() && found->second == color;
      }
    }
  }
  if (!clearColor) {
    for (int i = 0; i < 4; ++i) {
      if (!(sceneMask & RenderTargetSet::ColorBit(i)) || !r.sceneTargets_.Color(i)) continue;
      // A failed copy falls back to clearing with target 0's recorded colour, or 0 when it has
      // none. The clear then covers every bound colour target.
      if (FAILED(device->StretchRect(r.sceneTargets_.Color(i), nullptr, r.multisampleColors_[i].Get(), nullptr,
                                     D3DTEXF_NONE))) {
        clearColor = true;
        auto found = r.clearColors_.find(r.sceneTargets_.Color(0));
        color = found != r.clearColors_.end() ? found->second : 0;
        break;
      }
    }
  }
  bool clearDepth = false;
  float depth = 1.0f;
  if (sceneMask & RenderTargetSet::kDepthBit) {
    if (IDirect3DSurface9* source = r.sceneTargets_.Depth()) {
      auto found = r.clearDepths_.find(source);
      if (found != r.clearDepths_.end()) {
        clearDepth = true;
        depth = found->second;
      } else if (FAILED(device->StretchRect(source, nullptr, r.multisampleDepth_.Get(), nullptr, D3DTEXF_NONE))) {
        clearDepth = true;
      }
    } else {
      clearDepth = true;
    }
  }

  // Binding the multisampled surfaces: the clear and the scene's draws go to them.
  redirected.Restore(device);
  // Stencil is always cleared, to 0.
  DWORD flags = D3DCLEAR_STENCIL;
  if (clearColor) flags |= D3DCLEAR_TARGET;
  if (clearDepth) flags |= D3DCLEAR_ZBUFFER;
  device->Clear(0, nullptr, flags, color, depth, 0);
  device->BeginScene();
}

// ---- the frame's scene effects --------------------------------------------------------------------

void RunPreEffects(SceneRenderer& r) {
  // The flag is set first, so this runs once per frame even when RunPostEffects calls it.
  if (r.preEffectsDone_) return;
  r.preEffectsDone_ = true;
  IDirect3DDevice9* device = r.device_.Get();
  IDirect3DStateBlock9* created = CaptureSceneState(r.sceneStateBlock_, r.pool_);

  DWORD antiAlias = 0;
  device->GetRenderState(D3DRS_MULTISAMPLEANTIALIAS, &antiAlias);
  Multisample ms;
  // Without antialiasing, `ms` keeps its defaults and no redirection happens.
  if (antiAlias) {
    ComPtr<IDirect3DSurface9> target;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(device->GetRenderTarget(0, target.ReleaseAndGetAddressOf())) && target &&
        SUCCEEDED(target->GetDesc(&desc))) {
      ms.type = desc.MultiSampleType;
      ms.quality = desc.MultiSampleQuality;
    }
  }

  // Started last to first and finished first to last, the post-processing effects nest: each
  // one processes what the earlier ones made of the scene.
  DWORD mask = 0;
  // Each started effect adds the targets its script will restore; together they form the
  // redirection mask.
  for (auto it = r.postEffectObjects_.rbegin(); it != r.postEffectObjects_.rend(); ++it) {
    StartSceneEffect(device, **it);
    if ((*it)->sceneEffectState) mask |= (*it)->sceneEffectState->restoreMask;
  }
  if (antiAlias && mask) RedirectToMultisampled(r, mask, ms);

  // Pre-processing effects run their whole script here, with the matrices of their last draw.
  for (ModelData* object : r.preEffectObjects_) {
    EffectData* main = object->mainEffect.get();
    if (!main) continue;
    if (object->lastRecord.stateBlock) ApplyKeepingViewport(device, object->lastRecord.stateBlock);
    object->lastPassKind = object->lastRecord.passKind;
    object->currentRecord = &object->lastRecord;
    ApplyObjectParams(*main, *object);
    RunSceneScript(*main, *object);
  }

  // Deferred draws are replayed after the pre-processing effects and before the scene state is
  // restored.
  ReplayDeferredDraws(r);
  RestoreSceneState(device, r.sceneStateBlock_, created);
}

void RunPostEffects(SceneRenderer& r) {
  if (r.postEffectsDone_) return;
  IDirect3DDevice9* device = r.device_.Get();
  // The capture happens before RunPreEffects is called, so that call finds the block in place.
  // This call's block then covers both.
  IDirect3DStateBlock9* created = CaptureSceneState(r.sceneStateBlock_, r.pool_);
  if (!r.preEffectsDone_) RunPreEffects(r);
  r.postEffectsDone_ = true;

  // The mask is nonzero only after a successful redirection, because failure and resolving both
  // release it.
  if (const DWORD mask = r.sceneTargets_.Mask()) {
    // The scene is complete in the multisampled surfaces: resolve them into the effects' targets.
    device->EndScene();
    RenderTargetSet drawn;
    // `drawn` holds the currently bound multisampled surfaces, the sources of the resolve.
    drawn.Save(device, mask);
    for (int i = 0; i < 4; ++i) {
      if (mask & RenderTargetSet::ColorBit(i))
        device->StretchRect(drawn.Color(i), nullptr, r.sceneTargets_.Color(i), nullptr, D3DTEXF_NONE);
    }
    if (mask & RenderTargetSet::kDepthBit)
      device->StretchRect(drawn.Depth(), nullptr, r.sceneTargets_.Depth(), nullptr, D3DTEXF_NONE);
    r.sceneTargets_.Restore(device);
    r.sceneTargets_.Release();
    device->BeginScene();
  }

  // The effects finish in list order, the reverse of their start, so the first effect started
  // finishes last.
  for (ModelData* object : r.postEffectObjects_) FinishSceneEffect(device, *object);
  RestoreSceneState(device, r.sceneStateBlock_, created);
}

// ---- deferred draws ---------------------------------------------------------------------------------

IDirect3DVertexBuffer9* RemappedQuadFor(SceneRenderer& r, IDirect3DVertexBuffer9* source, DWORD fvf, UINT stride,
                                        UINT primitiveCount, const D3DVIEWPORT9& viewport) {
  auto cached = r.viewportCache_.find(source);
  const bool had = cached != r.viewportCache_.end();
  // The cached copy is reused unless the viewport changed. A buffer seen for the first time is
  // always built.
  if (had && !r.viewportChanged_) return cached->second.copy.Get();

  IDirect3DDevice9* device = r.device_.Get();
  D3DVERTEXBUFFER_DESC desc{};
  if (FAILED(source->GetDesc(&desc))) return nullptr;
  void* in = nullptr;
  if (FAILED(source->Lock(0, 0, &in, D3DLOCK_READONLY))) return nullptr;
  ComPtr<IDirect3DVertexBuffer9> copy;
  void* out = nullptr;
  // The copy has the source's size and the current FVF, and lives in the managed pool. On any
  // failure the source is unlocked and null is returned.
  if (FAILED(device->CreateVertexBuffer(desc.Size, 0, fvf, D3DPOOL_MANAGED, copy.ReleaseAndGetAddressOf(), nullptr)) ||
      FAILED(copy->Lock(0, 0, &out, D3DLOCK_DISCARD))) {
    source->Unlock();
    return nullptr;
  }
  std::memcpy(out, in, desc.Size);
  const D3DVIEWPORT9& last = r.lastViewport_;
  auto* bytes = static_cast<unsigned char*>(out);
  // Vertices are treated as a triangle list, three per primitive, at `stride` bytes apart. The
  // bounds check stops at a vertex whose x and y would pass the buffer's end.
  for (UINT k = 0; k < primitiveCount * 3; ++k) {
    const size_t at = static_cast<size_t>(k) * stride;
    if (at + 2 * sizeof(float) > desc.Size) break;
    float position[2];
    std::memcpy(position, bytes + at, sizeof position);
    // Positions move from the last viewport into the current one. For example, with last X 100 and
    // width 800 and a current width of 1600, x 500 becomes 400 and then 800. An offset that is
    // negative after subtraction is not scaled.
    float x = position[0] - static_cast<float>(last.X);
    float y = position[1] - static_cast<float>(last.Y);
    if (x >= 0 && last.Width) x = x * static_cast<float>(viewport.Width) / static_cast<float>(last.Width);
    if (y >= 0 && last.Height) y = y * static_cast<float>(viewport.Height) / static_cast<float>(last.Height);
    position[0] = x;
    position[1] = y;
    std::memcpy(bytes + at, position, sizeof position);
  }
  copy->Unlock();
  source->Unlock();

  RemappedQuad& entry = r.viewportCache_[source];
  // The cache keeps a reference to the source, so the pointer used as its key stays valid.
  entry.source = ComPtr<IDirect3DVertexBuffer9>(source);
  entry.copy = std::move(copy);
  // After a viewport change the quad is built on two replays in a row, then reused.
  r.viewportChanged_ = !had;
  return entry.copy.Get();
}

void ReplayDeferredDraws(SceneRenderer& r) {
  IDirect3DDevice9* device = r.device_.Get();
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  const D3DVIEWPORT9& last = r.lastViewport_;
  for (const DrawRecord& draw : r.deferredDraws_) {
    if (draw.stateBlock) draw.stateBlock->Apply();
    // A draw's state block may carry another viewport; the current viewport is set again after it.
    device->SetViewport(&viewport);
    if (draw.indexed) {
      // Indexed draws are replayed unchanged.
      device->DrawIndexedPrimitive(draw.primitiveType, draw.baseVertexIndex, draw.minVertexIndex, draw.vertexCount,
                                   draw.startIndex, draw.primitiveCount);
      continue;
    }
    const bool otherViewport = last.X != 0 || last.Y != 0 || last.Width != viewport.Width ||
                               last.Height != viewport.Height;
    // Only a two-triangle list is remapped, drawn with an origin viewport that differs from the
    // last one. Its pre-transformed (XYZRHW) vertices on stream 0 get the remapped copy.
    if (draw.primitiveType == D3DPT_TRIANGLELIST && draw.primitiveCount == 2 && viewport.X == 0 &&
        viewport.Y == 0 && otherViewport) {
      DWORD fvf = 0;
      device->GetFVF(&fvf);
      ComPtr<IDirect3DVertexBuffer9> source;
      UINT offset = 0, stride = 0;
      if ((fvf & D3DFVF_XYZRHW) &&
          SUCCEEDED(device->GetStreamSource(0, source.ReleaseAndGetAddressOf(), &offset, &stride)) && source) {
        // When no copy can be made, the original buffer stays bound.
        if (IDirect3DVertexBuffer9* copy =
                RemappedQuadFor(r, source.Get(), fvf, stride, draw.primitiveCount, viewport))
          device->SetStreamSource(0, copy, offset, stride);
      }
    }
    // The record's startIndex serves as the start vertex of a non-indexed draw.
    device->DrawPrimitive(draw.primitiveType, draw.startIndex, draw.primitiveCount);
  }
}
