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

void SetFloats(ID3DXEffect* effect, D3DXHANDLE handle, const D3DXVECTOR4& v, int count) {
  SetFloats(effect, handle, v.x, v.y, v.z, v.w, count);
}

void SetColor(ID3DXEffect* effect, D3DXHANDLE handle, const D3DCOLORVALUE& c, int count) {
  SetFloats(effect, handle, c.r, c.g, c.b, c.a, count);
}

float PowerOrMinimum(float power) { return power == 0.0f ? 0.1f : power; }

// The material of the draw in progress; `fromBuffer` tells whether it came from the materials
// the host gave at creation rather than from the device.
D3DMATERIAL9 DrawMaterial(const ModelData& object, const DrawRecord& r, bool& fromBuffer) {
  D3DMATERIAL9 m{};
  fromBuffer = false;
  if (r.drawType == kDrawObject || r.drawType == kDrawShadow) {
    if (FAILED(object.device->GetMaterial(&m))) m = D3DMATERIAL9{};
    return m;
  }
  if (r.drawType == kDrawEdge) {
    m.Diffuse.a = 1.0f;
    m.Ambient.a = 1.0f;
    return m;
  }
  fromBuffer = true;
  ID3DXBuffer* buffer = object.materials.Get();
  if (buffer != nullptr && r.subset >= 0 &&
      (static_cast<size_t>(r.subset) + 1) * sizeof(D3DXMATERIAL) <= buffer->GetBufferSize()) {
    m = static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer())[r.subset].MatD3D;
  }
  return m;
}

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

  bool fromBuffer = false;
  D3DMATERIAL9 m = DrawMaterial(*this, *r, fromBuffer);
  if (id == SemanticId::Diffuse && !IsModel() && (fromBuffer || r->drawType == kDrawObject)) {
    // Accessories are lit at a tenth of the light, so their materials carry ten times the colour.
    m.Diffuse.r *= 10.0f;
    m.Diffuse.g *= 10.0f;
    m.Diffuse.b *= 10.0f;
  }
  if (fromBuffer && r->drawType == kDrawObjectSelfShadow) m.Diffuse.a = r->hostEdgeColor.w;
  m.Power = PowerOrMinimum(m.Power);

  switch (id) {
    case SemanticId::Diffuse:
      SetColor(effect, handle, m.Diffuse, size);
      break;
    case SemanticId::Ambient:
      SetColor(effect, handle, m.Ambient, size);
      break;
    case SemanticId::Emissive:
      SetColor(effect, handle, m.Emissive, size);
      break;
    case SemanticId::Specular:
      SetColor(effect, handle, m.Specular, size);
      break;
    case SemanticId::SpecularPower:
      if (size == 1) {
        effect->SetFloat(handle, m.Power);
      } else {
        SetFloats(effect, handle, m.Power, m.Power, m.Power, m.Power, size);
      }
      break;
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
  D3DMATERIAL9 m{};
  if (FAILED(device->GetMaterial(&m))) m = D3DMATERIAL9{};
  const D3DLIGHT9 l = DeviceLight(device.Get(), 0);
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
