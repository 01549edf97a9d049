// Which setter operation each semantic reaches in each of the three walks. Matrix ids carry
// inverse in bit 0 and transpose in bit 1; the setters get the base id and the two flags.
#include "scene/ParameterDispatch.h"

#include "effect/SemanticId.h"

namespace {

constexpr int kLight = 1;  // ParameterEntry::objectSelector of Object "light"

int MatrixBase(int id) { return id & ~3; }
bool IsInverse(int id) { return (id & 1) != 0; }
bool IsTranspose(int id) { return (id & 2) != 0; }

// World, WorldView and WorldViewProjection depend on the object drawn; View, Projection and
// ViewProjection (of the camera) only on the frame.
bool DependsOnObject(int id) {
  const int base = MatrixBase(id);
  return base == 0 || base == 12 || base == SemanticId::WorldViewProjection;
}

// A ControlObject's value kind: its size, 0 for a bool scalar (which receives the shown flag).
int ControlValueKind(const ParameterEntry& p) { return p.boolType && p.elementCount == 1 ? 0 : p.elementCount; }

void SetAnimatedTexture(ID3DXEffect* effect, const ParameterEntry& p, EffectParamSetter& setter) {
  if (!p.animatedTexture) return;
  float time = 0.0f;
  if (p.seekVariable == nullptr || FAILED(effect->GetFloatArray(p.seekVariable, &time, 1)))
    time = setter.GetAnimationTime();
  p.animatedTexture->Update(static_cast<double>(time));
  effect->SetTexture(p.handle, p.animatedTexture->CurrentTexture());
}

}  // namespace

void SetMatrixVariant(ID3DXEffect* effect, D3DXHANDLE handle, D3DXMATRIX matrix, bool inverse, bool transpose) {
  if (inverse) {
    D3DXMATRIX inverted;
    if (D3DXMatrixInverse(&inverted, nullptr, &matrix) != nullptr) matrix = inverted;
  }
  if (transpose) {
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    matrix = transposed;
  }
  effect->SetMatrix(handle, &matrix);
}

void ApplyFrameParams(EffectData& e, EffectParamSetter& setter) {
  ID3DXEffect* effect = e.effect.Get();
  if (effect == nullptr) return;
  for (const auto& [handle, p] : e.parameters) {
    const int id = p.kind;
    const bool light = p.objectSelector == kLight;
    if (id <= SemanticId::LastMatrix) {
      if (!light && !DependsOnObject(id)) {
        setter.SetTransform(effect, MatrixBase(id), handle, IsInverse(id), IsTranspose(id));
      }
      continue;
    }
    switch (id) {
      case SemanticId::Diffuse:
      case SemanticId::Ambient:
      case SemanticId::Specular:
        if (light) setter.SetLightColor(effect, id, handle, 0, p.elementCount);
        break;
      case SemanticId::Position:
      case SemanticId::Direction:
        if (light) {
          setter.SetLightVector(effect, id, handle, 0, p.elementCount);
        } else {
          setter.SetCameraVector(effect, id, handle, p.elementCount);
        }
        break;
      case SemanticId::ViewportPixelSize:
        setter.SetViewportSize(effect, id, handle);
        break;
      case SemanticId::Time:
      case SemanticId::ElapsedTime:
      case SemanticId::Time2:
      case SemanticId::ElapsedTime2:
        setter.SetTime(effect, id, handle);
        break;
      case SemanticId::ControlObject:
        setter.SetControlObject(effect, id, handle, p.controlName, p.controlItem, ControlValueKind(p));
        break;
      case SemanticId::MousePosition:
      case SemanticId::LeftMouseDown:
      case SemanticId::MiddleMouseDown:
      case SemanticId::RightMouseDown:
        setter.SetMouseState(effect, id, handle);
        break;
      case SemanticId::LightDir:  // the host shader's names for the light direction and the eye
        setter.SetLightVector(effect, SemanticId::Direction, handle, 0, p.elementCount);
        break;
      case SemanticId::Place:
        setter.SetCameraVector(effect, SemanticId::Position, handle, p.elementCount);
        break;
      default:
        break;
    }
  }
}

void ApplyObjectParams(EffectData& e, EffectParamSetter& setter) {
  ID3DXEffect* effect = e.effect.Get();
  if (effect == nullptr) return;
  for (const auto& [handle, p] : e.parameters) {
    const int id = p.kind;
    const bool light = p.objectSelector == kLight;
    if (id <= SemanticId::LastMatrix) {
      if (light) {
        setter.SetLightTransform(effect, MatrixBase(id), handle, IsInverse(id), IsTranspose(id), 0);
      } else if (DependsOnObject(id)) {
        setter.SetTransform(effect, MatrixBase(id), handle, IsInverse(id), IsTranspose(id));
      }
      continue;
    }
    switch (id) {
      case SemanticId::Diffuse:
      case SemanticId::Ambient:
      case SemanticId::Specular:
        if (light) setter.SetLightColor(effect, id, handle, 0, p.elementCount);
        break;
      case SemanticId::MatWorld:
      case SemanticId::MatRotate:
        setter.SetTransform(effect, id, handle, false, false);
        break;
      case SemanticId::MatLightViewProj:
        setter.SetLightTransform(effect, SemanticId::WorldViewProjection, handle, false, false, 0);
        break;
      case SemanticId::Parthf:
      case SemanticId::Transp:
        setter.SetHostFlag(effect, id, handle);
        break;
      default:
        break;
    }
  }
}

void ApplyMaterialParams(EffectData& e, EffectParamSetter& setter) {
  ID3DXEffect* effect = e.effect.Get();
  if (effect == nullptr) return;
  for (const auto& [handle, p] : e.parameters) {
    const int id = p.kind;
    switch (id) {
      case SemanticId::Diffuse:
      case SemanticId::Ambient:
      case SemanticId::Emissive:
      case SemanticId::Specular:
      case SemanticId::ToonColor:
      case SemanticId::EdgeColor:
      case SemanticId::SpecularPower:
        if (p.objectSelector != kLight) setter.SetMaterialColor(effect, id, handle, p.elementCount);
        break;
      case SemanticId::MaterialTexture:
      case SemanticId::MaterialSphereMap:
        setter.SetMaterialTexture(effect, id, handle);
        break;
      case SemanticId::AnimatedTexture:
        SetAnimatedTexture(effect, p, setter);
        break;
      case SemanticId::EgColor:
      case SemanticId::SpcColor:
      case SemanticId::DifColor:
        setter.SetHostMaterialColor(effect, id, handle);
        break;
      case SemanticId::Spadd:
      case SemanticId::UseTexture:
      case SemanticId::UseSpheremap:
      case SemanticId::UseToon:
        setter.SetHostFlag(effect, id, handle);
        break;
      default:
        break;
    }
  }
}
