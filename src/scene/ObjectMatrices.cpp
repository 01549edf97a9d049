// Which matrix each object matrix semantic receives.
#include "scene/ObjectMatrices.h"

#include "effect/SemanticId.h"

namespace {

// Matrix bases (SemanticId matrix ids without their variant bits).
constexpr int kView = 4;
// The matrix bases that SemanticId names no constant for here. Each is the base id with both
// variant bits clear, so it has the form 4·n.
constexpr int kProjection = 8;
constexpr int kWorldView = 12;
constexpr int kViewProjection = 16;

// Multiplies `a` by `b` into `room` and returns `room`'s address. The pointer is valid only while
// the caller's `room` lives, and the next product made in the same `room` overwrites it.
const D3DXMATRIX* Product(const D3DXMATRIX& a, const D3DXMATRIX& b, D3DXMATRIX& room) {
  D3DXMatrixMultiply(&room, &a, &b);
  return &room;
}

}  // namespace

// Answers only the bases that change with the draw: world, world times camera view, world times
// camera view-projection, and the host's world and rotation. The camera's View, Projection and
// ViewProjection fall to null, so the frame walk's values stay in place.
const D3DXMATRIX* CameraMatrixOf(int id, const DrawRecord& r, const FrameSnapshot& s, D3DXMATRIX& room) {
  switch (id) {
    case SemanticId::World:
      return &r.world;
    case kWorldView:
      return Product(r.world, s.view, room);
    case SemanticId::WorldViewProjection:
      return Product(r.world, s.viewProjection, room);
    case SemanticId::MatWorld:
      return &r.hostWorld;
    case SemanticId::MatRotate:
      return &r.hostRotation;
    default:
      return nullptr;  // the camera's own matrices are the frame's
  }
}

// Unlike the camera, every light base is answered here. WorldViewProjection comes ready-made from
// the record, and only WorldView is a product.
const D3DXMATRIX* LightMatrixOf(int id, const DrawRecord& r, const FrameSnapshot& s, D3DXMATRIX& room) {
  switch (id) {
    case SemanticId::World:
      return &r.world;
    case kView:
      return &s.lightView;
    case kProjection:
      return &s.lightProjection;
    case kWorldView:
      return Product(r.world, s.lightView, room);
    case kViewProjection:
      return &s.lightViewProjection;
    case SemanticId::WorldViewProjection:
      return &r.lightWorldViewProjection;
    default:
      return nullptr;
  }
}

unsigned CapturedMatrixOf(bool light, int id) {
  // For the light, only WorldViewProjection reads a captured value. MatWorld and MatRotate are
  // captured only as the camera sees them.
  if (light) return id == SemanticId::WorldViewProjection ? unsigned{kLightWorldViewProjection} : 0;
  if (id == SemanticId::MatWorld) return kHostWorld;
  if (id == SemanticId::MatRotate) return kHostRotation;
  return 0;
}
