// Filling a DrawRecord from a draw callback: the call's arguments, the hook library's answers
// for the object being drawn and the host effect's values.
#pragma once

#include "frame/HostEffectParams.h"
#include "platform/api.h"
#include "scene/DrawRecord.h"

class ModelData;

// The arguments of a draw call into `record`, the rest of it unchanged. A non-indexed draw keeps
// its start vertex in startIndex.
// Inline: every object draw stores its arguments.
inline void SetDrawArguments(DrawRecord& record, bool indexed, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                             UINT minVertexIndex, UINT vertexCount, UINT startIndex, UINT primitiveCount) {
  record.indexed = indexed;
  record.primitiveType = type;
  record.baseVertexIndex = baseVertexIndex;
  record.minVertexIndex = minVertexIndex;
  record.vertexCount = vertexCount;
  record.startIndex = startIndex;
  record.primitiveCount = primitiveCount;
}
// Starts `record` afresh with the arguments of a draw call (a draw that is no object's).
void CaptureDrawArguments(DrawRecord& record, bool indexed, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                          UINT minVertexIndex, UINT vertexCount, UINT startIndex, UINT primitiveCount);

// Fills every field of `record` but the arguments for draw type `drawType` (1-5): subset,
// textures and flags from the hook library, the world and host matrices and colours from the
// host's effect (`hostEffect` may be null) or, when the draw does not use it, from the device;
// no state block. Of the values asked of the host it asks those of `captured` (CapturedValue
// bits); the others keep what an earlier draw left. Allocates nothing: it runs for every object
// draw, into the object's record.
void CaptureObjectDraw(DrawRecord& record, int drawType, const ModelData& object, IDirect3DDevice9* device,
                       ID3DXEffect* hostEffect, const HostEffectParams& params,
                       unsigned captured = kAllCapturedValues);
