// ModelData as the render callback of its effects: the subset's geometry, a full-screen quad
// or a clear. What a post-processing effect clears is noted for its multisampled redirection.
#include "effect/EffectData.h"
#include "frame/PluginState.h"
#include "scene/ModelData.h"
#include "scene/ParameterDispatch.h"

namespace {

// Position, normal and texture coordinate of the quad that covers the viewport in clip space.
struct QuadVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 32);

constexpr QuadVertex kScreenQuad[4] = {
    {1, -1, 0, 0, 0, 0, 1, 1},
    {-1, -1, 0, 0, 0, 0, 0, 1},
    {-1, 1, 0, 0, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 0, 1, 0},
};

constexpr D3DRENDERSTATETYPE kQuadStates[4] = {D3DRS_ZENABLE, D3DRS_LIGHTING, D3DRS_STENCILENABLE,
                                               D3DRS_MULTISAMPLEANTIALIAS};

bool IsPostProcess(const ModelData& object) {
  return object.mainEffect && object.mainEffect->scriptOrder == ScriptOrderPostprocess;
}

// Drawing over a target makes its recorded clear colour stale.
void ForgetClearColors(IDirect3DDevice9* device) {
  SceneRenderer* renderer = Plugin().sceneRenderer.get();
  if (!renderer) return;
  for (DWORD i = 0; i < 4; ++i) {
    ComPtr<IDirect3DSurface9> target;
    if (SUCCEEDED(device->GetRenderTarget(i, target.ReleaseAndGetAddressOf())) && target)
      renderer->ClearColors().erase(target.Get());
  }
}

// The effect's pass around one draw; the first failure ends it, with the effect closed again.
template <class Draw>
HRESULT RunPass(ModelData& object, ID3DXEffect* effect, EffectData& data, int pass, Draw&& draw) {
  UINT passes = 0;
  HRESULT hr = effect->Begin(&passes, 0);
  if (FAILED(hr)) return hr;
  object.currentRecord = &object.lastRecord;
  ApplyMaterialParams(data, object);
  hr = draw(true);
  if (SUCCEEDED(hr)) hr = effect->BeginPass(static_cast<UINT>(pass));
  if (FAILED(hr)) {
    effect->End();
    return hr;
  }
  hr = draw(false);
  const HRESULT ended = effect->EndPass();
  if (SUCCEEDED(hr)) hr = ended;
  const HRESULT closed = effect->End();
  return SUCCEEDED(hr) ? closed : hr;
}

}  // namespace

HRESULT ModelData::DrawGeometry(EffectData* effect, int passIndex) {
  const DrawRecord& L = lastRecord;
  if (L.subset < 0) return S_OK;
  IDirect3DDevice9* dev = device.Get();
  if (IsPostProcess(*this)) ForgetClearColors(dev);
  auto issue = [&] {
    return dev->DrawIndexedPrimitive(L.primitiveType, L.baseVertexIndex, L.minVertexIndex, L.vertexCount,
                                     L.startIndex, L.primitiveCount);
  };
  if (!effect || !effect->effect) {
    currentRecord = &lastRecord;
    return issue();
  }
  const HRESULT hr = RunPass(*this, effect->effect.Get(), *effect, passIndex,
                             [&](bool beforePass) { return beforePass ? S_OK : issue(); });
  // The host draws its edges inside its own effect's pass: put that pass's state back.
  if (SUCCEEDED(hr) && L.drawType == kDrawEdge && L.hostEffectUsed) {
    if (ID3DXEffect* host = Plugin().hostEffect.Get()) {
      host->EndPass();
      host->BeginPass(0);
    }
  }
  return hr;
}

HRESULT ModelData::DrawBuffer(EffectData* effect, int passIndex) {
  if (!effect || !effect->effect) return S_OK;
  IDirect3DDevice9* dev = device.Get();
  if (IsPostProcess(*this)) ForgetClearColors(dev);

  ComPtr<IDirect3DVertexDeclaration9> declaration;
  dev->GetVertexDeclaration(declaration.ReleaseAndGetAddressOf());
  ComPtr<IDirect3DVertexBuffer9> stream;
  UINT offset = 0, stride = 0;
  dev->GetStreamSource(0, stream.ReleaseAndGetAddressOf(), &offset, &stride);
  DWORD fvf = 0;
  dev->GetFVF(&fvf);
  DWORD states[4] = {};
  for (int i = 0; i < 4; ++i) {
    dev->GetRenderState(kQuadStates[i], &states[i]);
    dev->SetRenderState(kQuadStates[i], 0);
  }

  const HRESULT hr = RunPass(*this, effect->effect.Get(), *effect, passIndex, [&](bool beforePass) {
    if (beforePass) return dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    return dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, kScreenQuad, sizeof(QuadVertex));
  });

  // Put back what the quad changed, also after a failure: the host draws on from here.
  for (int i = 0; i < 4; ++i) dev->SetRenderState(kQuadStates[i], states[i]);
  dev->SetVertexDeclaration(declaration.Get());
  dev->SetStreamSource(0, stream.Get(), offset, stride);
  dev->SetFVF(fvf);
  return hr;
}

HRESULT ModelData::Clear(DWORD flags, D3DCOLOR colour, float depth) {
  IDirect3DDevice9* dev = device.Get();
  SceneRenderer* renderer = Plugin().sceneRenderer.get();
  if (renderer && IsPostProcess(*this)) {
    if (flags & D3DCLEAR_TARGET) {
      for (DWORD i = 0; i < 4; ++i) {
        ComPtr<IDirect3DSurface9> target;
        if (SUCCEEDED(dev->GetRenderTarget(i, target.ReleaseAndGetAddressOf())) && target)
          renderer->ClearColors()[target.Get()] = colour;
      }
    }
    if (flags & D3DCLEAR_ZBUFFER) {
      ComPtr<IDirect3DSurface9> surface;
      if (SUCCEEDED(dev->GetDepthStencilSurface(surface.ReleaseAndGetAddressOf())) && surface)
        renderer->ClearDepths()[surface.Get()] = depth;
    }
  }
  return dev->Clear(0, nullptr, flags, colour, depth, 0);
}
