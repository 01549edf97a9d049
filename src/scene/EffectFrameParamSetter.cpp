// Scene-wide parameter values: the camera, light 0 and viewport of the frame snapshot, the frame
// clock, the mouse, and the world, bones, morphs and settings of the objects effects name.
#include "scene/EffectFrameParamSetter.h"

#include <climits>
#include <cmath>
#include <iterator>

#include "effect/SemanticId.h"
#include "frame/HostApi.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/ModelData.h"
#include "scene/MouseState.h"
#include "scene/ParameterDispatch.h"

namespace {

// The name a ControlObject can use for the owner of the offscreen target being updated;
// FindControlObject turns to it only when no object has this name.
constexpr char kOffscreenOwnerName[] = "(OffscreenOwner)";

// Writes the first `size` of the four values, so a float3 parameter gets x, y, z and a float4 gets
// w as well.
void SetVector(ID3DXEffect* effect, D3DXHANDLE handle, float x, float y, float z, float w, int size) {
  const float values[4] = {x, y, z, w};
  effect->SetFloatArray(handle, values, static_cast<UINT>(size));
}

void SetColor(ID3DXEffect* effect, D3DXHANDLE handle, const D3DCOLORVALUE& c, int size) {
  // Colours always get alpha 1, whatever the light's own alpha.
  SetVector(effect, handle, c.r, c.g, c.b, 1.0f, size);
}

// Light 0's direction in the frame's world space (as a normal through W0 inverse), not normalised.
D3DXVECTOR3 LightDirection(const FrameSnapshot& s) {
  const D3DXVECTOR3 direction(s.light0.Direction);
  D3DXVECTOR3 d;
  // TransformNormal ignores translation, so only the rotation and scale of W0 inverse act on the
  // direction.
  D3DXVec3TransformNormal(&d, &direction, &s.world0Inverse);
  return d;
}

D3DXMATRIX ViewInverse(const FrameSnapshot& s) {
  D3DXMATRIX inverse;
  // A singular view matrix gives the identity, which puts the camera at the origin facing +z.
  if (D3DXMatrixInverse(&inverse, nullptr, &s.view) == nullptr) D3DXMatrixIdentity(&inverse);
  return inverse;
}

// The accessory settings an item names (table values 0-9), written into the fourth row.
using AcsGetter = float(__cdecl* HostApi::*)(int);
// Each item lists up to three getters; getter i writes m._41, m._42 or m._43. For example, entry 3
// fills all three, while entry 8 fills only m._41.
struct AcsItem {
  AcsGetter row[3];  // positions 12, 13, 14; null: left as in the identity
};
constexpr AcsItem kAcsItems[] = {
    {{&HostApi::ExpGetAcsX}},
    {{&HostApi::ExpGetAcsY}},
    {{&HostApi::ExpGetAcsZ}},
    {{&HostApi::ExpGetAcsX, &HostApi::ExpGetAcsY, &HostApi::ExpGetAcsZ}},
    {{&HostApi::ExpGetAcsRx}},
    {{&HostApi::ExpGetAcsRy}},
    {{&HostApi::ExpGetAcsRz}},
    {{&HostApi::ExpGetAcsRx, &HostApi::ExpGetAcsRy, &HostApi::ExpGetAcsRz}},
    {{&HostApi::ExpGetAcsSi}},
    {{&HostApi::ExpGetAcsTr}},
};

// The value of `item` of `object` as a matrix; true when it is a whole transform (the world or a
// bone), false when only the fourth row carries values (a morph, an accessory setting, or an
// item the object does not have, which leaves the identity).
bool ControlValue(const ModelData& object, const std::string& item, D3DXMATRIX& m) {
  if (item.empty()) {
    m = object.world;
    return true;
  }
  D3DXMatrixIdentity(&m);
  const auto found = object.items.find(item);
  // An unknown item, or an object the host has no index for (hostIndex negative), leaves the
  // identity and reports no whole transform.
  if (found == object.items.end() || object.hostIndex < 0) return false;
  const HostApi& host = Host();
  const int index = object.hostIndex;
  const int value = found->second;
  if (object.IsModel()) {
    // A model's non-negative item value is a bone index; a negative one names morph -value-1, so
    // -1 is morph 0 and -3 is morph 2, and the morph's value goes to m._41.
    if (value >= 0) {
      m = host.ExpGetPmdBoneWorldMat(index, value);
      return true;
    }
    m._41 = host.ExpGetPmdMorphValue(index, -value - 1);
    return false;
  }
  // Values outside the table, for example 10, leave the identity.
  if (value < 0 || value >= static_cast<int>(std::size(kAcsItems))) return false;
  for (int i = 0; i < 3; ++i) {
    if (AcsGetter getter = kAcsItems[value].row[i]) m.m[3][i] = (host.*getter)(index);
  }
  return false;
}

void WriteControlValue(ID3DXEffect* effect, D3DXHANDLE handle, const ModelData& object, const std::string& item,
                       int kind) {
  // Kind 0 is a bool scalar: only the object's shown flag, whatever the item.
  if (kind == 0) {
    effect->SetBool(handle, object.shown ? TRUE : FALSE);
    return;
  }
  D3DXMATRIX m;
  const bool wholeMatrix = ControlValue(object, item, m);
  switch (kind) {
    case 1:
      // For a whole transform the scalar is the length of the first row; a world scaled by 10
      // gives 10. Otherwise it is m._41, a morph value or the first setting.
      effect->SetFloat(handle, wholeMatrix ? std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13) : m._41);
      break;
    case 3:
    case 4:
      // Kinds 3 and 4 take the fourth row: a whole matrix's translation, otherwise the settings;
      // kind 4 also writes _44, which stays 1 there.
      effect->SetFloatArray(handle, &m.m[3][0], static_cast<UINT>(kind));
      break;
    case 16:
      effect->SetMatrix(handle, &m);
      break;
    // Other sizes write nothing, and the parameter keeps its earlier value.
    default:
      break;
  }
}

// A name that matches no object: an accessory's (".x" at the end) is scaled by 10 as accessories
// are, a model's is not.
void WriteMissingControlValue(ID3DXEffect* effect, D3DXHANDLE handle, const std::string& name,
                              const std::string& item, int kind) {
  const size_t n = name.size();
  // A case-insensitive ".x" suffix: "stage.X" counts as an accessory, while the one-character name
  // "x" does not.
  const bool accessory = n >= 2 && name[n - 2] == '.' && (name[n - 1] == 'x' || name[n - 1] == 'X');
  switch (kind) {
    case 0:
      effect->SetBool(handle, FALSE);
      break;
    case 1:
      // With an item the scalar is 0; without one it matches what kind 1 reads from the default
      // matrix: 10 for an accessory's 10-scaled identity, 1 for a model's.
      effect->SetFloat(handle, !item.empty() ? 0.0f : accessory ? 10.0f : 1.0f);
      break;
    case 3:
    case 4:
      // Vectors get the origin with w 1.
      SetVector(effect, handle, 0.0f, 0.0f, 0.0f, 1.0f, kind);
      break;
    case 16: {
      D3DXMATRIX m;
      D3DXMatrixIdentity(&m);
      if (accessory) D3DXMatrixScaling(&m, 10.0f, 10.0f, 10.0f);
      effect->SetMatrix(handle, &m);
      break;
    }
    default:
      break;
  }
}

}  // namespace

EffectFrameParamSetter::EffectFrameParamSetter(IDirect3DDevice9* device, ModelData* owner, ModelData* offscreenOwner,
                                               const ObjectNameIndex& objectsByName)
    : device_(device), owner_(owner), offscreenOwner_(offscreenOwner), objectsByName_(objectsByName) {}

void EffectFrameParamSetter::SetTransform(ID3DXEffect* effect, int id, D3DXHANDLE handle, bool inverse,
                                          bool transpose) {
  const FrameSnapshot& s = CurrentFrameSnapshot();
  // The ids, with their flag bits already cleared, pick view, projection or view-projection; the
  // inverse and transpose flags go to SetMatrixVariant as given.
  switch (id) {
    case 4:
      SetMatrixVariant(effect, handle, s.view, inverse, transpose);
      break;
    case 8:
      SetMatrixVariant(effect, handle, s.projection, inverse, transpose);
      break;
    case 16:
      SetMatrixVariant(effect, handle, s.viewProjection, inverse, transpose);
      break;
    default:
      break;  // the world families belong to the object drawn
  }
}

void EffectFrameParamSetter::SetLightColor(ID3DXEffect* effect, int id, D3DXHANDLE handle, int, int size) {
  // The light index is ignored: every light reads light 0.
  const D3DLIGHT9& light = CurrentFrameSnapshot().light0;
  switch (id) {
    case SemanticId::Diffuse:
      SetColor(effect, handle, light.Diffuse, size);
      break;
    case SemanticId::Ambient:
      SetColor(effect, handle, light.Ambient, size);
      break;
    case SemanticId::Specular:
      SetColor(effect, handle, light.Specular, size);
      break;
    default:
      break;
  }
}

void EffectFrameParamSetter::SetCameraVector(ID3DXEffect* effect, int id, D3DXHANDLE handle, int size) {
  // The camera's position is the fourth row of the inverse view, its facing the normalised third
  // row, written with w 0.
  const D3DXMATRIX inverse = ViewInverse(CurrentFrameSnapshot());
  if (id == SemanticId::Position) {
    SetVector(effect, handle, inverse._41, inverse._42, inverse._43, 1.0f, size);
  } else if (id == SemanticId::Direction) {
    const D3DXVECTOR3 axis(inverse._31, inverse._32, inverse._33);
    D3DXVECTOR3 d;
    D3DXVec3Normalize(&d, &axis);
    SetVector(effect, handle, d.x, d.y, d.z, 0.0f, size);
  }
}

void EffectFrameParamSetter::SetLightVector(ID3DXEffect* effect, int id, D3DXHANDLE handle, int, int size) {
  const D3DXVECTOR3 d = LightDirection(CurrentFrameSnapshot());
  if (id == SemanticId::Position) {
    // The position is the negated, unnormalised direction with w 0, so its length follows the
    // light's direction vector.
    SetVector(effect, handle, -d.x, -d.y, -d.z, 0.0f, size);
  } else if (id == SemanticId::Direction) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &d);
    SetVector(effect, handle, n.x, n.y, n.z, 0.0f, size);
  }
}

void EffectFrameParamSetter::SetViewportSize(ID3DXEffect* effect, int, D3DXHANDLE handle) {
  const D3DVIEWPORT9& viewport = CurrentFrameSnapshot().viewport;
  // Always two components, whatever the parameter's size.
  const float size[2] = {static_cast<float>(viewport.Width), static_cast<float>(viewport.Height)};
  effect->SetFloatArray(handle, size, 2);
}

void EffectFrameParamSetter::SetTime(ID3DXEffect* effect, int id, D3DXHANDLE handle) {
  const FrameClock& clock = CurrentFrameClock();
  switch (id) {
    case SemanticId::Time:
      effect->SetFloat(handle, clock.Time);
      break;
    case SemanticId::ElapsedTime:
      effect->SetFloat(handle, clock.ElapsedTime);
      break;
    case SemanticId::Time2:
      effect->SetFloat(handle, clock.Time2);
      break;
    case SemanticId::ElapsedTime2:
      effect->SetFloat(handle, clock.ElapsedTime2);
      break;
    default:
      break;
  }
}

void EffectFrameParamSetter::SetMouseState(ID3DXEffect* effect, int id, D3DXHANDLE handle) {
  const MouseState& mouse = CurrentMouseState();
  const MouseButtonRecord* button = nullptr;
  switch (id) {
    case SemanticId::MousePosition: {
      const float position[2] = {mouse.x, mouse.y};
      effect->SetFloatArray(handle, position, 2);
      return;
    }
    case SemanticId::LeftMouseDown:
      button = &mouse.left;
      break;
    case SemanticId::MiddleMouseDown:
      button = &mouse.middle;
      break;
    case SemanticId::RightMouseDown:
      button = &mouse.right;
      break;
    default:
      // Ids outside the mouse family write nothing.
      return;
  }
  // Each button parameter gets four floats: x, y, its down value and its time.
  const float record[4] = {button->x, button->y, button->down, button->time};
  effect->SetFloatArray(handle, record, 4);
}

void EffectFrameParamSetter::SetControlObject(ID3DXEffect* effect, int, D3DXHANDLE handle, const std::string& name,
                                              const std::string& item, int valueKind) {
  if (const ModelData* object = FindControlObject(name)) {
    WriteControlValue(effect, handle, *object, item, valueKind);
  } else {
    WriteMissingControlValue(effect, handle, name, item, valueKind);
  }
}

ModelData* EffectFrameParamSetter::FindControlObject(const std::string& name) const {
  const auto found = objectsByName_.find(name);
  // A name whose list is empty counts as not found.
  if (found != objectsByName_.end() && !found->second.empty()) {
    // Among objects of one name the effect follows the last one drawn before its owner; when
    // all are drawn after it, the last of them.
    const int ownerOrder = owner_ ? owner_->drawingOrder : INT_MAX;
    ModelData* chosen = nullptr;
    for (ModelData* object : found->second) {
      if (object->drawingOrder > ownerOrder) break;
      chosen = object;
    }
    return chosen ? chosen : found->second.back();
  }
  // Reached only when no object has this name.
  if (name == kOffscreenOwnerName) return offscreenOwner_;
  return nullptr;
}

// Time2 is the t last given to Update, free of the edit-mode timer.
float EffectFrameParamSetter::GetAnimationTime() { return CurrentFrameClock().Time2; }
