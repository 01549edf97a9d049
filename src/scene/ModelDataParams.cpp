// ModelData as the per-object parameter setter: world, material, light and host values of the
// draw being issued, read from the current record. Runs for every draw: no allocation, no lookup
// by name.
#include "scene/ModelData.h"

#include "effect/SemanticId.h"
#include "frame/HostApi.h"
#include "frame/PluginState.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/ParameterDispatch.h"
#include "scene/ToonColor.h"

namespace {

// GetCurrentDrawType values.
constexpr int kDrawObject = 1;
constexpr int kDrawObjectSelfShadow = 2;
constexpr int kDrawShadow = 3;
constexpr int kDrawEdge = 4;

void SetFloats(ID3DXEffect* effect, D3DXHANDLE handle, float r, float g, float b, float a, int count) {
  const float values[4] = {r, g, b, a};
  effect->SetFloatArray(handle, values, static_cast<UINT>(count));
}

// Vectors and colours are four floats in a row; `count` is at most 4.
static_assert(sizeof(D3DXVECTOR4) == 4 * sizeof(float) && sizeof(D3DCOLORVALUE) == 4 * sizeof(float));

void SetFloats(ID3DXEffect* effect, D3DXHANDLE handle, const D3DXVECTOR4& v, int count) {
  effect->SetFloatArray(handle, reinterpret_cast<const float*>(&v), static_cast<UINT>(count));
}

void SetColor(ID3DXEffect* effect, D3DXHANDLE handle, const D3DCOLORVALUE& c, int count) {
  effect->SetFloatArray(handle, reinterpret_cast<const float*>(&c), static_cast<UINT>(count));
}

float PowerOrMinimum(float power) { return power == 0.0f ? 0.1f : power; }

D3DLIGHT9 DeviceLight(IDirect3DDevice9* device, int index) {
  D3DLIGHT9 light{};
  if (FAILED(device->GetLight(static_cast<DWORD>(index), &light))) light = D3DLIGHT9{};
  return light;
}

D3DXVECTOR4 StageZeroToonColor(IDirect3DDevice9* device) {
  IDirect3DBaseTexture9* texture = nullptr;
  if (FAILED(device->GetTexture(0, &texture))) texture = nullptr;
  const D3DXVECTOR4 colour = ToonColorOf(texture);
  if (texture != nullptr) texture->Release();
  return colour;
}

}  // namespace

void ModelData::SetTransform(ID3DXEffect* effect, int id, D3DXHANDLE handle, bool inverse, bool transpose) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  const FrameSnapshot& s = CurrentFrameSnapshot();
  switch (id) {
    case SemanticId::World:
      SetMatrixVariant(effect, handle, r->world, inverse, transpose);
      break;
    case 12:  // WorldView
      SetMatrixVariant(effect, handle, r->world * s.view, inverse, transpose);
      break;
    case SemanticId::WorldViewProjection:
      SetMatrixVariant(effect, handle, r->world * s.viewProjection, inverse, transpose);
      break;
    case SemanticId::MatWorld:
      SetMatrixVariant(effect, handle, r->hostWorld, inverse, transpose);
      break;
    case SemanticId::MatRotate:
      SetMatrixVariant(effect, handle, r->hostRotation, inverse, transpose);
      break;
    default:
      break;  // the camera's matrices are the frame's
  }
}

void ModelData::SetLightTransform(ID3DXEffect* effect, int id, D3DXHANDLE handle, bool inverse, bool transpose,
                                  int) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  const FrameSnapshot& s = CurrentFrameSnapshot();
  switch (id) {
    case SemanticId::World:
      SetMatrixVariant(effect, handle, r->world, inverse, transpose);
      break;
    case 4:  // View
      SetMatrixVariant(effect, handle, s.lightView, inverse, transpose);
      break;
    case 8:  // Projection
      SetMatrixVariant(effect, handle, s.lightProjection, inverse, transpose);
      break;
    case 12:  // WorldView
      SetMatrixVariant(effect, handle, r->world * s.lightView, inverse, transpose);
      break;
    case 16:  // ViewProjection
      SetMatrixVariant(effect, handle, s.lightViewProjection, inverse, transpose);
      break;
    case SemanticId::WorldViewProjection:
      SetMatrixVariant(effect, handle, r->lightWorldViewProjection, inverse, transpose);
      break;
    default:
      break;
  }
}

void ModelData::SetMaterialColor(ID3DXEffect* effect, int id, D3DXHANDLE handle, int size) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;

  if (id == SemanticId::ToonColor) {
    D3DXVECTOR4 toon(1.0f, 1.0f, 1.0f, 1.0f);
    if (r->hostEffectUsed) {
      if (IsModel() && r->drawType == kDrawObjectSelfShadow) toon = r->hostToonColor;
    } else if (IsModel() && r->drawType == kDrawObject) {
      toon = StageZeroToonColor(device.Get());
    }
    SetFloats(effect, handle, toon, size);
    return;
  }
  if (id == SemanticId::EdgeColor) {
    if (r->drawType == kDrawEdge) SetFloats(effect, handle, r->hostEdgeColor, 4);
    return;
  }

  const DrawMaterial m = MaterialOfDraw(*r);
  switch (id) {
    case SemanticId::Diffuse: {
      D3DCOLORVALUE diffuse = m.material->Diffuse;
      if (!IsModel() && (m.fromBuffer || r->drawType == kDrawObject)) {
        // Accessories are lit at a tenth of the light, so their materials carry ten times the colour.
        diffuse.r *= 10.0f;
        diffuse.g *= 10.0f;
        diffuse.b *= 10.0f;
      }
      if (m.fromBuffer && r->drawType == kDrawObjectSelfShadow) diffuse.a = r->hostEdgeColor.w;
      SetColor(effect, handle, diffuse, size);
      break;
    }
    case SemanticId::Ambient:
      SetColor(effect, handle, m.material->Ambient, size);
      break;
    case SemanticId::Emissive:
      SetColor(effect, handle, m.material->Emissive, size);
      break;
    case SemanticId::Specular:
      SetColor(effect, handle, m.material->Specular, size);
      break;
    case SemanticId::SpecularPower: {
      const float power = PowerOrMinimum(m.material->Power);
      if (size == 1) {
        effect->SetFloat(handle, power);
      } else {
        SetFloats(effect, handle, power, power, power, power, size);
      }
      break;
    }
    default:
      break;
  }
}

void ModelData::SetLightColor(ID3DXEffect* effect, int id, D3DXHANDLE handle, int light, int size) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  D3DLIGHT9 l;
  if (r->drawType == kDrawObject || r->drawType == kDrawShadow) {
    l = DeviceLight(device.Get(), light);
    if (!IsModel() && id == SemanticId::Diffuse && r->drawType == kDrawObject && light == 0) {
      l.Diffuse.r /= 10.0f;
      l.Diffuse.g /= 10.0f;
      l.Diffuse.b /= 10.0f;
    }
  } else {
    l = CurrentFrameSnapshot().light0;
    if (r->drawType != kDrawEdge && !IsModel()) {
      l.Diffuse.r = l.Diffuse.g = l.Diffuse.b = 1.0f;
      l.Ambient.r -= 0.3f;
      l.Ambient.g -= 0.3f;
      l.Ambient.b -= 0.3f;
    }
  }
  const D3DCOLORVALUE* colour = nullptr;
  switch (id) {
    case SemanticId::Diffuse:
      colour = &l.Diffuse;
      break;
    case SemanticId::Ambient:
      colour = &l.Ambient;
      break;
    case SemanticId::Specular:
      colour = &l.Specular;
      break;
    default:
      return;
  }
  SetFloats(effect, handle, colour->r, colour->g, colour->b, 1.0f, size);
}

void ModelData::SetMaterialTexture(ID3DXEffect* effect, int id, D3DXHANDLE handle) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  if (id == SemanticId::MaterialTexture) {
    effect->SetTexture(handle, r->texture);
  } else if (id == SemanticId::MaterialSphereMap) {
    effect->SetTexture(handle, r->sphereMap);
  }
}

void ModelData::SetHostMaterialColor(ID3DXEffect* effect, int id, D3DXHANDLE handle) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  if (r->hostEffectUsed) {
    switch (id) {
      case SemanticId::EgColor:
        SetFloats(effect, handle, r->hostEdgeColor, 4);
        break;
      case SemanticId::SpcColor:
        SetFloats(effect, handle, r->hostSpecularColor, 4);
        break;
      case SemanticId::DifColor:
        SetFloats(effect, handle, r->hostDiffuseColor, 4);
        break;
      default:
        break;
    }
    return;
  }
  // The host's fixed-function colours: the device's material lit by light 0.
  const D3DMATERIAL9& m = DeviceMaterial();
  const D3DLIGHT9& l = DeviceLightZero();
  switch (id) {
    case SemanticId::DifColor:
      SetFloats(effect, handle, l.Diffuse.r * m.Diffuse.r, l.Diffuse.g * m.Diffuse.g, l.Diffuse.b * m.Diffuse.b,
                1.0f, 4);
      break;
    case SemanticId::SpcColor:
      SetFloats(effect, handle, l.Specular.r * m.Specular.r, l.Specular.g * m.Specular.g,
                l.Specular.b * m.Specular.b, PowerOrMinimum(m.Power), 4);
      break;
    case SemanticId::EgColor: {
      const D3DCOLORVALUE& a = IsModel() ? m.Diffuse : m.Ambient;
      SetFloats(effect, handle, l.Ambient.r * a.r + m.Emissive.r, l.Ambient.g * a.g + m.Emissive.g,
                l.Ambient.b * a.b + m.Emissive.b, m.Diffuse.a, 4);
      break;
    }
    default:
      break;
  }
}

void ModelData::SetHostFlag(ID3DXEffect* effect, int id, D3DXHANDLE handle) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  bool value = false;
  switch (id) {
    case SemanticId::Parthf: {
      const HostApi& host = Host();
      ID3DXEffect* hostEffect = host.GetCurrentEffect ? host.GetCurrentEffect() : nullptr;
      const D3DXHANDLE parthf = Plugin().hostEffectParams.parthf;
      BOOL current = FALSE;
      if (hostEffect != nullptr && parthf != nullptr && FAILED(hostEffect->GetBool(parthf, &current))) current = FALSE;
      value = current != FALSE;
      break;
    }
    case SemanticId::Spadd:
      value = r->sphereMapMode == 2;
      break;
    case SemanticId::Transp:
      value = r->hostTransparency != FALSE;
      break;
    case SemanticId::UseTexture:
      value = r->textureUsed;
      break;
    case SemanticId::UseSpheremap:
      value = r->sphereMapMode > 0;
      break;
    case SemanticId::UseToon:
      value = r->toonUsed;
      break;
    default:
      return;
  }
  effect->SetBool(handle, value ? TRUE : FALSE);
}

float ModelData::GetAnimationTime() { return CurrentFrameClock().Time2; }

// ---- what one material walk reads of the device once ------------------------------------------

void ModelData::BeginMaterialWalk() {
  walk_.inWalk = true;
  walk_.read = 0;
}

void ModelData::EndMaterialWalk() { walk_.inWalk = false; }

const D3DMATERIAL9& ModelData::DeviceMaterial() {
  if (!walk_.inWalk || !(walk_.read & WalkValues::kDeviceMaterial)) {
    if (FAILED(device->GetMaterial(&walk_.deviceMaterial))) walk_.deviceMaterial = D3DMATERIAL9{};
    walk_.read |= WalkValues::kDeviceMaterial;
  }
  return walk_.deviceMaterial;
}

const D3DLIGHT9& ModelData::DeviceLightZero() {
  if (!walk_.inWalk || !(walk_.read & WalkValues::kDeviceLight)) {
    walk_.deviceLight = DeviceLight(device.Get(), 0);
    walk_.read |= WalkValues::kDeviceLight;
  }
  return walk_.deviceLight;
}

// The material of the draw in progress: the device's for object and shadow draws, a plain one
// for edges, else the one the host gave at creation for the subset.
ModelData::DrawMaterial ModelData::MaterialOfDraw(const DrawRecord& r) {
  static const D3DMATERIAL9 kNone{};
  static const D3DMATERIAL9 kEdge = [] {
    D3DMATERIAL9 m{};
    m.Diffuse.a = 1.0f;
    m.Ambient.a = 1.0f;
    return m;
  }();
  if (r.drawType == kDrawObject || r.drawType == kDrawShadow) return {&DeviceMaterial(), false};
  if (r.drawType == kDrawEdge) return {&kEdge, false};
  ID3DXBuffer* buffer = materials.Get();
  if (buffer != nullptr && r.subset >= 0 &&
      (static_cast<size_t>(r.subset) + 1) * sizeof(D3DXMATERIAL) <= buffer->GetBufferSize()) {
    return {&static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer())[r.subset].MatD3D, true};
  }
  return {&kNone, true};
}
