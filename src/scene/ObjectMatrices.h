// The matrices a draw gives its effect's object parameters: the object's world, the world
// joined with the camera's or the light's view and projection, and the host's own.
#pragma once

#include "platform/api.h"
#include "scene/DrawRecord.h"
#include "scene/FrameSnapshot.h"

// The matrix of base id `id` (a SemanticId matrix base, MatWorld or MatRotate) as the camera
// sees the draw `r`, or null when it is the frame's rather than the object's. A product is
// made in `room`.
const D3DXMATRIX* CameraMatrixOf(int id, const DrawRecord& r, const FrameSnapshot& s, D3DXMATRIX& room);

// The same as the light sees the draw.
const D3DXMATRIX* LightMatrixOf(int id, const DrawRecord& r, const FrameSnapshot& s, D3DXMATRIX& room);

// The value of the draw's record asked of the host (a CapturedValue bit) that the matrix of base
// id `id` reads, as the light (`light`) or the camera sees the draw; 0 for none.
unsigned CapturedMatrixOf(bool light, int id);
