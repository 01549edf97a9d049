// Which setter operation each semantic reaches in each of the three walks. Matrix ids carry
// inverse in bit 0 and transpose in bit 1; the setters get the base id and the two flags.
#include "scene/ParameterDispatch.h"

#include "effect/SemanticId.h"
#include "scene/MaterialValues.h"
#include "scene/ModelData.h"
#include "scene/ObjectMatrices.h"

namespace {

// An objectSelector of 1 picks the light; any other selector is treated as the camera.
constexpr int kLight = 1;  // ParameterEntry::objectSelector of Object "light"

// Clears the inverse and transpose bits. For example, id 15 gives base 12 with IsInverse and
// IsTranspose both true.
int MatrixBase(int id) { return id & ~3; }
bool IsInverse(int id) { return (id & 1) != 0; }
bool IsTranspose(int id) { return (id & 2) != 0; }

// World, WorldView and WorldViewProjection depend on the object drawn; View, Projection and
// ViewProjection (of the camera) only on the frame.
bool DependsOnObject(int id) {
  const int base = MatrixBase(id);
  // The variant bits are dropped first, so the inverse and transposed forms of World and WorldView
  // (ids 1–3 and 13–15) also count as object matrices.
  return base == 0 || base == 12 || base == SemanticId::WorldViewProjection;
}

// A ControlObject's value kind: its size, 0 for a bool scalar (which receives the shown flag).
int ControlValueKind(const ParameterEntry& p) { return p.boolType && p.elementCount == 1 ? 0 : p.elementCount; }

}  // namespace

void SetAnimatedTexture(ID3DXEffect* effect, const ParameterEntry& p, EffectParamSetter& setter) {
  if (!p.animatedTexture) return;
  float time = 0.0f;
  // Without a seek variable, or when it cannot be read, the setter's animation time drives the
  // frame.
  if (p.seekVariable == nullptr || FAILED(effect->GetFloatArray(p.seekVariable, &time, 1)))
    time = setter.GetAnimationTime();
  p.animatedTexture->Update(static_cast<double>(time));
  effect->SetTexture(p.handle, p.animatedTexture->CurrentTexture());
}

void SetMatrixInverseOrTranspose(ID3DXEffect* effect, D3DXHANDLE handle, const D3DXMATRIX& matrix, bool inverse,
                                 bool transpose) {
  D3DXMATRIX variant = matrix;
  if (inverse) {
    D3DXMATRIX inverted;
    // D3DXMatrixInverse returns null for a singular matrix; `variant` then keeps the uninverted
    // matrix.
    if (D3DXMatrixInverse(&inverted, nullptr, &variant) != nullptr) variant = inverted;
  }
  if (transpose) {
    D3DXMATRIX transposed;
    // The transpose is taken after the inverse, so id bits 3 give the inverse's transpose.
    D3DXMatrixTranspose(&transposed, &variant);
    variant = transposed;
  }
  effect->SetMatrix(handle, &variant);
}

namespace {

// The setter operations a walk calls (ParameterCall::call).
enum Call : uint8_t {
  // kNone stays the first, zero value. The walks skip calls whose operation is kNone.
  kNone,
  kSetTransform,
  kSetLightTransform,
  kSetMaterialColor,
  kSetLightColor,
  kSetCameraVector,
  kSetLightVector,
  kSetViewportSize,
  kSetTime,
  kSetControlObject,
  kSetMaterialTexture,
  kSetMouseState,
  kSetHostMaterialColor,
  kSetHostFlag,
  kAnimatedTexture,
};

// `size` carries an element count, a ControlObject value kind or a fixed width. BuildWalks
// overwrites `handle` with the parameter map's key.
ParameterCall MakeCall(Call call, int id, const ParameterEntry& p, int size = 0) {
  ParameterCall c;
  c.call = call;
  c.id = id;
  c.size = size;
  c.handle = p.handle;
  c.entry = &p;
  return c;
}

ParameterCall MatrixCall(Call call, int id, const ParameterEntry& p) {
  // The setter receives the base id, and the two variant bits travel as flags.
  ParameterCall c = MakeCall(call, MatrixBase(id), p);
  c.inverse = IsInverse(id);
  c.transpose = IsTranspose(id);
  return c;
}

// What each walk calls for one parameter; kNone when the walk does not set it.

ParameterCall FrameCall(const ParameterEntry& p) {
  const int id = p.kind;
  const bool light = p.objectSelector == kLight;
  // Matrix semantics: the frame walk sets only the camera's View, Projection and ViewProjection.
  // Light matrices and object-dependent ones are left to the object walk.
  if (id <= SemanticId::LastMatrix) {
    if (light || DependsOnObject(id)) return {};
    return MatrixCall(kSetTransform, id, p);
  }
  switch (id) {
    case SemanticId::Diffuse:
    case SemanticId::Ambient:
    case SemanticId::Specular:
      // Camera-selected colours are material values, so only the light's colours are frame values.
      return light ? MakeCall(kSetLightColor, id, p, p.elementCount) : ParameterCall{};
    case SemanticId::Position:
    case SemanticId::Direction:
      return MakeCall(light ? kSetLightVector : kSetCameraVector, id, p, p.elementCount);
    case SemanticId::ViewportPixelSize:
      return MakeCall(kSetViewportSize, id, p);
    case SemanticId::Time:
    case SemanticId::ElapsedTime:
    case SemanticId::Time2:
    case SemanticId::ElapsedTime2:
      return MakeCall(kSetTime, id, p);
    case SemanticId::ControlObject:
      // For example, a bool scalar gets kind 0 and receives the shown flag, while a float4 gets
      // kind 4.
      return MakeCall(kSetControlObject, id, p, ControlValueKind(p));
    case SemanticId::MousePosition:
    case SemanticId::LeftMouseDown:
    case SemanticId::MiddleMouseDown:
    case SemanticId::RightMouseDown:
      return MakeCall(kSetMouseState, id, p);
    case SemanticId::LightDir:  // the host shader's names for the light direction and the eye
      // The host shader's light direction and eye position reuse the Direction and Position
      // setters under those ids.
      return MakeCall(kSetLightVector, SemanticId::Direction, p, p.elementCount);
    case SemanticId::Place:
      return MakeCall(kSetCameraVector, SemanticId::Position, p, p.elementCount);
    default:
      return {};
  }
}

ParameterCall ObjectCall(const ParameterEntry& p) {
  const int id = p.kind;
  const bool light = p.objectSelector == kLight;
  if (id <= SemanticId::LastMatrix) {
    // Every light matrix, including View and Projection, is an object-walk call here.
    if (light) return MatrixCall(kSetLightTransform, id, p);
    return DependsOnObject(id) ? MatrixCall(kSetTransform, id, p) : ParameterCall{};
  }
  switch (id) {
    case SemanticId::Diffuse:
    case SemanticId::Ambient:
    case SemanticId::Specular:
      return light ? MakeCall(kSetLightColor, id, p, p.elementCount) : ParameterCall{};
    case SemanticId::MatWorld:
    case SemanticId::MatRotate:
      return MakeCall(kSetTransform, id, p);
    case SemanticId::MatLightViewProj:
      // The host's light view-projection is the light's WorldViewProjection base with neither
      // variant bit.
      return MakeCall(kSetLightTransform, SemanticId::WorldViewProjection, p);
    case SemanticId::Parthf:
    case SemanticId::Transp:
      return MakeCall(kSetHostFlag, id, p);
    default:
      return {};
  }
}

ParameterCall MaterialCallOf(const ParameterEntry& p) {
  const int id = p.kind;
  switch (id) {
    case SemanticId::Diffuse:
    case SemanticId::Ambient:
    case SemanticId::Emissive:
    case SemanticId::Specular:
    case SemanticId::ToonColor:
    case SemanticId::EdgeColor:
    case SemanticId::SpecularPower:
      // Light-selected colours go to the frame and object walks, so the material walk leaves them
      // out.
      return p.objectSelector == kLight ? ParameterCall{} : MakeCall(kSetMaterialColor, id, p, p.elementCount);
    case SemanticId::MaterialTexture:
    case SemanticId::MaterialSphereMap:
      return MakeCall(kSetMaterialTexture, id, p);
    case SemanticId::AnimatedTexture:
      return MakeCall(kAnimatedTexture, id, p);
    case SemanticId::EgColor:
    case SemanticId::SpcColor:
    case SemanticId::DifColor:
      // The host material colours are always written as four components.
      return MakeCall(kSetHostMaterialColor, id, p, 4);
    case SemanticId::Spadd:
    case SemanticId::UseTexture:
    case SemanticId::UseSpheremap:
    case SemanticId::UseToon:
      return MakeCall(kSetHostFlag, id, p);
    default:
      return {};
  }
}

// The material walk's call also names the slot of its value, and the walk what it reads.
ParameterCall MaterialCall(const ParameterEntry& p) {
  ParameterCall c = MaterialCallOf(p);
  // A parameter the material walk does not set is asked for slot -1.
  c.slot = MaterialSlotOf(c.call == kNone ? -1 : c.id, c.size);
  return c;
}

// The values of a draw's record asked of the host (CapturedValue bits) that a call of the
// object walk reads (the material walk's are its slots').
unsigned CapturedValuesReadBy(const ParameterCall& c) {
  switch (c.call) {
    case kSetTransform:
      return CapturedMatrixOf(false, c.id);
    case kSetLightTransform:
      return CapturedMatrixOf(true, c.id);
    case kSetHostFlag:
      // Of the host flags, only Transp reads a captured value.
      return c.id == SemanticId::Transp ? unsigned{kHostTransparency} : 0;
    default:
      return 0;
  }
}

// Whether an object walk's call writes a matrix from the record and the frame to a parameter of
// this effect alone (a shared one is written by every effect of the pool that declares it).
bool IsOwnMatrixCall(EffectData& e, const ParameterCall& c, D3DXHANDLE handle) {
  // Only matrix calls can be own-matrix calls. Light colours and host flags in the object walk
  // make it not repeatable.
  if (c.call != kSetTransform && c.call != kSetLightTransform) return false;
  D3DXPARAMETER_DESC desc{};
  // A failed description counts as shared, which clears objectWalkOfOwnMatrices.
  return SUCCEEDED(e.effect->GetParameterDesc(handle, &desc)) && !(desc.Flags & D3DX_PARAMETER_SHARED);
}

void Invoke(const ParameterCall& c, ID3DXEffect* effect, EffectParamSetter& setter) {
  switch (c.call) {
    case kSetTransform:
      setter.SetTransform(effect, c.id, c.handle, c.inverse, c.transpose);
      break;
    case kSetLightTransform:
      // Light calls always pass light index 0.
      setter.SetLightTransform(effect, c.id, c.handle, c.inverse, c.transpose, 0);
      break;
    case kSetMaterialColor:
      setter.SetMaterialColor(effect, c.id, c.handle, c.size);
      break;
    case kSetLightColor:
      setter.SetLightColor(effect, c.id, c.handle, 0, c.size);
      break;
    case kSetCameraVector:
      setter.SetCameraVector(effect, c.id, c.handle, c.size);
      break;
    case kSetLightVector:
      setter.SetLightVector(effect, c.id, c.handle, 0, c.size);
      break;
    case kSetViewportSize:
      setter.SetViewportSize(effect, c.id, c.handle);
      break;
    case kSetTime:
      setter.SetTime(effect, c.id, c.handle);
      break;
    case kSetControlObject:
      setter.SetControlObject(effect, c.id, c.handle, c.entry->controlName, c.entry->controlItem, c.size);
      break;
    case kSetMaterialTexture:
      setter.SetMaterialTexture(effect, c.id, c.handle);
      break;
    case kSetMouseState:
      setter.SetMouseState(effect, c.id, c.handle);
      break;
    case kSetHostMaterialColor:
      setter.SetHostMaterialColor(effect, c.id, c.handle);
      break;
    case kSetHostFlag:
      setter.SetHostFlag(effect, c.id, c.handle);
      break;
    case kAnimatedTexture:
      SetAnimatedTexture(effect, *c.entry, setter);
      break;
    default:
      break;
  }
}

void Walk(EffectData& e, ParameterWalks::Walk walk, EffectParamSetter& setter) {
  ID3DXEffect* effect = e.effect.Get();
  if (effect == nullptr) return;
  // WalksOf derives the lists on first use, so a walk after a load rebuilds them before running.
  for (const ParameterCall& c : WalksOf(e).lists[walk]) Invoke(c, effect, setter);
}

}  // namespace

void BuildWalks(EffectData& e) {
  // Zero is skipped on wrap-around, so a derived effect's number never equals ObjectWalkMemo's
  // initial 0.
  static unsigned derivations = 0;  // numbers every derivation, of whichever effect
  ParameterWalks& walks = e.walks;
  walks.Reset();
  // This starts true only when there is an effect. Any object-walk call that is not an own-matrix
  // call clears it.
  walks.objectWalkOfOwnMatrices = e.effect != nullptr;
  for (const auto& [handle, p] : e.parameters) {
    // Each parameter is classified once for all three walks. A parameter may enter several lists,
    // for example a light colour enters both the frame and object walks.
    const ParameterCall calls[ParameterWalks::kWalkCount] = {FrameCall(p), ObjectCall(p), MaterialCall(p)};
    if (walks.objectWalkOfOwnMatrices && calls[ParameterWalks::Object].call != kNone &&
        !IsOwnMatrixCall(e, calls[ParameterWalks::Object], handle))
      walks.objectWalkOfOwnMatrices = false;
    for (int w = 0; w < ParameterWalks::kWalkCount; ++w) {
      if (calls[w].call == kNone) continue;
      walks.lists[w].push_back(calls[w]);
      // The map key, not the entry's copy, is the handle the walk writes to.
      walks.lists[w].back().handle = handle;
    }
    const auto slot = static_cast<MaterialValues::Slot>(calls[ParameterWalks::Material].slot);
    const MaterialNeeds needs = MaterialNeedsOf(slot);
    walks.materialReads |= needs.reads;
    // The captured values are collected from both the material slot's needs and the object call.
    walks.capturedValues |= needs.captured | CapturedValuesReadBy(calls[ParameterWalks::Object]);
  }
  // The material flags that choose the technique must also be captured, even when no parameter
  // reads them.
  const unsigned flags = e.techniqueTable.flagsThatChoose;
  if (flags & TechniqueTable::kTextureFlag) walks.capturedValues |= kDrawTexture;
  if (flags & TechniqueTable::kSphereMapFlag) walks.capturedValues |= kDrawSphereMapMode;
  if (flags & TechniqueTable::kToonFlag) walks.capturedValues |= kDrawToonUsed;
  if (++derivations == 0) ++derivations;
  walks.derivation = derivations;
  // `built` is set last, so WalksOf never sees half-derived lists as ready.
  walks.built = true;
}

void ApplyFrameParams(EffectData& e, EffectParamSetter& setter) { Walk(e, ParameterWalks::Frame, setter); }

void ApplyObjectParams(EffectData& e, EffectParamSetter& setter) { Walk(e, ParameterWalks::Object, setter); }

void ApplyObjectParams(EffectData& e, ModelData& object) {
  ID3DXEffect* effect = e.effect.Get();
  const DrawRecord* record = object.currentRecord;
  // Without an effect or a current record, the object falls back to its generic setter path;
  // ModelData serves as the EffectParamSetter.
  if (effect == nullptr || record == nullptr) return ApplyObjectParams(e, static_cast<EffectParamSetter&>(object));
  const FrameSnapshot& snapshot = CurrentFrameSnapshot();
  // A single `room` serves every product, because SetMatrixVariant consumes each one before the
  // next call is made.
  D3DXMATRIX room;
  for (const ParameterCall& c : WalksOf(e).lists[ParameterWalks::Object]) {
    const D3DXMATRIX* m;
    if (c.call == kSetTransform)
      m = CameraMatrixOf(c.id, *record, snapshot, room);
    else if (c.call == kSetLightTransform)
      m = LightMatrixOf(c.id, *record, snapshot, room);
    else {
      // Non-matrix calls of the object walk still go through the object's setter.
      Invoke(c, effect, object);  // light colours and host flags
      continue;
    }
    // A null answer means the matrix is the frame's, and nothing is written.
    if (m != nullptr) SetMatrixVariant(effect, c.handle, *m, c.inverse, c.transpose);
  }
}

void ApplyMaterialParams(EffectData& e, EffectParamSetter& setter) {
  Walk(e, ParameterWalks::Material, setter);
}
