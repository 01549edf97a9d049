// Capturing a draw call.
#include "scene/DrawCapture.h"

#include "frame/HostApi.h"
#include "scene/FrameSnapshot.h"
#include "scene/ModelData.h"

namespace {

// The identity every DrawRecord matrix starts as, copied in by SetIdentity whenever a read fails
// or a model's world is wanted.
constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// D3DXMATRIX derives from D3DMATRIX, so assigning through the base reference writes all sixteen
// values at once.
void SetIdentity(D3DXMATRIX& m) { static_cast<D3DMATRIX&>(m) = kIdentity; }

// A failed read (no effect, no such parameter) gives the record's default.
void ReadMatrix(ID3DXEffect* effect, D3DXHANDLE handle, D3DXMATRIX& out) {
  // A null effect or handle short-circuits before any call, so a parameter the host's effect lacks
  // gives the identity rather than what an earlier draw left.
  if (!effect || !handle || FAILED(effect->GetMatrix(handle, &out))) SetIdentity(out);
}

// Same rule for vectors: any failed or skipped read leaves all four components zero.
void ReadVector(ID3DXEffect* effect, D3DXHANDLE handle, D3DXVECTOR4& out) {
  if (!effect || !handle || FAILED(effect->GetVector(handle, &out))) out = D3DXVECTOR4(0, 0, 0, 0);
}

}  // namespace

void CaptureDrawArguments(DrawRecord& record, bool indexed, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                          UINT minVertexIndex, UINT vertexCount, UINT startIndex, UINT primitiveCount) {
  // Resetting the whole record first drops texture pointers and host values from its earlier use;
  // only the arguments are filled afterwards.
  record = DrawRecord{};
  SetDrawArguments(record, indexed, type, baseVertexIndex, minVertexIndex, vertexCount, startIndex, primitiveCount);
  // Type 0 is kDrawNone, and passKind keeps the drawType - 1 rule, giving -1.
  record.drawType = 0;
  record.passKind = -1;
}

void CaptureObjectDraw(DrawRecord& record, int drawType, const ModelData& object, IDirect3DDevice9* device,
                       ID3DXEffect* hostEffect, const HostEffectParams& params, unsigned captured) {
  // Each value is a call into the hook library or the host's effect: only those asked for are read.
  const auto wanted = [captured](CapturedValue value) { return (captured & value) != 0; };
  const HostApi& host = Host();
  // An object draw records no state block here.
  record.stateBlock = nullptr;
  record.subset = host.GetCurrentSubsetIndex();
  record.drawType = drawType;
  // For example, kDrawEdge (4) gives pass kind 3.
  record.passKind = drawType - 1;
  if (wanted(kDrawTexture)) {
    record.texture = host.GetTexture();
    // textureUsed is refreshed only together with the texture, when kDrawTexture is asked.
    record.textureUsed = record.texture != nullptr;
  }
  if (wanted(kDrawSphereMap)) record.sphereMap = host.GetSphereMapTexture();
  if (wanted(kDrawSphereMapMode)) record.sphereMapMode = host.GetSphereMapMode();
  if (wanted(kDrawToonUsed)) record.toonUsed = host.IsToonUsed();
  // Asked on every draw, whatever `captured` holds, because it picks which branch below fills the
  // matrices.
  record.hostEffectUsed = host.IsEffectFileUsed();

  if (record.hostEffectUsed) {
    if (wanted(kHostWorldViewProjection))
      ReadMatrix(hostEffect, params.matWorldViewProj, record.hostWorldViewProjection);
    if (wanted(kLightWorldViewProjection))
      ReadMatrix(hostEffect, params.matLightViewProj, record.lightWorldViewProjection);
    // A model's record keeps identity world matrices; any other object takes its own world and
    // reads the host effect's world.
    if (object.IsModel()) {
      SetIdentity(record.world);
      if (wanted(kHostWorld)) SetIdentity(record.hostWorld);
    } else {
      record.world = object.world;
      if (wanted(kHostWorld)) ReadMatrix(hostEffect, params.matWorld, record.hostWorld);
    }
    if (wanted(kHostEdgeColor)) ReadVector(hostEffect, params.EgColor, record.hostEdgeColor);
    if (wanted(kHostToonColor)) ReadVector(hostEffect, params.ToonColor, record.hostToonColor);
    if (wanted(kHostSpecularColor)) ReadVector(hostEffect, params.SpcColor, record.hostSpecularColor);
    if (wanted(kHostDiffuseColor)) ReadVector(hostEffect, params.DifColor, record.hostDiffuseColor);
    if (wanted(kHostTransparency)) {
      // Cleared before the read so that a skipped read (no effect or no handle) and a failed one
      // both leave FALSE.
      record.hostTransparency = FALSE;
      if (hostEffect && params.transp && FAILED(hostEffect->GetBool(params.transp, &record.hostTransparency)))
        record.hostTransparency = FALSE;
    }
  } else {
    // Without the host's effect the device's world transform is the draw's, relative to the
    // world the frame started with.
    const FrameSnapshot& snapshot = CurrentFrameSnapshot();
    D3DXMATRIX deviceWorld;
    // The record's world is the device world followed by the inverse of the frame's starting
    // world; if GetTransform fails, the identity.
    if (SUCCEEDED(device->GetTransform(D3DTS_WORLD, &deviceWorld)))
      D3DXMatrixMultiply(&record.world, &deviceWorld, &snapshot.world0Inverse);
    else
      SetIdentity(record.world);
    // The host world here is the same matrix with its translation row zeroed.
    record.hostWorld = record.world;
    record.hostWorld._41 = record.hostWorld._42 = record.hostWorld._43 = 0.0f;
    D3DXMatrixMultiply(&record.lightWorldViewProjection, &record.world, &snapshot.lightViewProjection);
    SetIdentity(record.hostWorldViewProjection);
    // In this branch every colour and the flag are written whatever `captured` asks, so nothing
    // stale survives.
    record.hostEdgeColor = record.hostToonColor = record.hostSpecularColor = record.hostDiffuseColor =
        D3DXVECTOR4(0, 0, 0, 0);
    record.hostTransparency = FALSE;
  }
  // Read after both branches, even when the host's effect is not in use; with no effect or handle
  // it gives the identity.
  if (wanted(kHostRotation)) ReadMatrix(hostEffect, params.matRotate, record.hostRotation);
}
