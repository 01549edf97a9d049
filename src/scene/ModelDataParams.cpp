// ModelData's values of the draw being issued, read from the current record: its material walk,
// which works out the draw's material values once and writes them, and as a setter the light
// colours and host flags. Runs for every draw: no allocation, no lookup by name.
#include "scene/ModelData.h"

#include "effect/EffectData.h"
#include "effect/SemanticId.h"
#include "frame/HostApi.h"
#include "frame/PluginState.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/MaterialValues.h"
#include "scene/ParameterDispatch.h"
#include "scene/ToonColor.h"

namespace {

// Writes the first `count` of r, g, b, a, e.g. count 3 drops the alpha; the array holds four
// values.
void SetFloats(ID3DXEffect* effect, D3DXHANDLE handle, float r, float g, float b, float a, int count) {
  const float values[4] = {r, g, b, a};
  effect->SetFloatArray(handle, values, static_cast<UINT>(count));
}

D3DXVECTOR4 Vector(const D3DCOLORVALUE& c) { return D3DXVECTOR4(c.r, c.g, c.b, c.a); }

// Only an exact zero is replaced: a material power of 0 shines at 0.1, and any other value passes
// unchanged.
float PowerOrMinimum(float power) { return power == 0.0f ? 0.1f : power; }

// A light index the device cannot return gives an all-zero light.
D3DLIGHT9 DeviceLight(IDirect3DDevice9* device, int index) {
  D3DLIGHT9 light{};
  if (FAILED(device->GetLight(static_cast<DWORD>(index), &light))) light = D3DLIGHT9{};
  return light;
}

// GetTexture adds a reference that is released once ToonColorOf has read the texture; a failed
// call hands ToonColorOf null.
D3DXVECTOR4 StageZeroToonColor(IDirect3DDevice9* device) {
  IDirect3DBaseTexture9* texture = nullptr;
  if (FAILED(device->GetTexture(0, &texture))) texture = nullptr;
  const D3DXVECTOR4 colour = ToonColorOf(texture);
  if (texture != nullptr) texture->Release();
  return colour;
}

}  // namespace

// Object and shadow draws read light `light` from the device; every other draw type uses the
// frame's light 0 from the snapshot, whatever `light` asks.
void ModelData::SetLightColor(ID3DXEffect* effect, int id, D3DXHANDLE handle, int light, int size) {
  const DrawRecord* r = currentRecord;
  if (r == nullptr) return;
  D3DLIGHT9 l;
  if (r->drawType == kDrawObject || r->drawType == kDrawShadow) {
    l = DeviceLight(device.Get(), light);
    // An accessory's object draw sees light 0's diffuse at a tenth, matching the tenfold material
    // diffuse of ReadMaterialValues: light 0.6 becomes 0.06, and with a material diffuse of 0.5
    // written as 5 the product stays 0.3.
    if (!IsModel() && id == SemanticId::Diffuse && r->drawType == kDrawObject && light == 0) {
      l.Diffuse.r /= 10.0f;
      l.Diffuse.g /= 10.0f;
      l.Diffuse.b /= 10.0f;
    }
  } else {
    l = CurrentFrameSnapshot().light0;
    // Accessory draws other than object, shadow and edge draws get a white diffuse and an ambient
    // lowered by 0.3 with no clamp, e.g. 0.5 becomes 0.2 and 0.1 becomes -0.2.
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
    // Other ids, Emissive among them, write nothing.
    default:
      return;
  }
  // Alpha is always 1; a three-float parameter gets the colour alone.
  SetFloats(effect, handle, colour->r, colour->g, colour->b, 1.0f, size);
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
      // The flag reads false when the host offers no current effect, the handle was not found or
      // GetBool fails.
      if (hostEffect != nullptr && parthf != nullptr && FAILED(hostEffect->GetBool(parthf, &current))) current = FALSE;
      value = current != FALSE;
      break;
    }
    case SemanticId::Transp:
      value = r->hostTransparency != FALSE;
      break;
    default:
      return;
  }
  effect->SetBool(handle, value ? TRUE : FALSE);
}

// Time2 follows the animation even while the host edits, unlike Time.
float ModelData::GetAnimationTime() { return CurrentFrameClock().Time2; }

// ---- the draw's material values ----------------------------------------------------------------

namespace {

// The material the host gave at creation for the draw's subset, a plain one for edges, or null
// for object and shadow draws, whose material is the device's; `fromBuffer` tells whether it is
// the one the host gave for the subset.
const D3DMATERIAL9* MaterialOfDraw(const ModelData& object, const DrawRecord& r, bool& fromBuffer) {
  // A subset the buffer does not cover gets this all-zero material, whose power becomes 0.1 in
  // ReadMaterialValues.
  static const D3DMATERIAL9 kNone{};
  // Edges use a black material with full alpha on diffuse and ambient.
  static const D3DMATERIAL9 kEdge = [] {
    D3DMATERIAL9 m{};
    m.Diffuse.a = 1.0f;
    m.Ambient.a = 1.0f;
    return m;
  }();
  fromBuffer = false;
  if (r.drawType == kDrawObject || r.drawType == kDrawShadow) return nullptr;
  if (r.drawType == kDrawEdge) return &kEdge;
  fromBuffer = true;
  ID3DXBuffer* buffer = object.materials.Get();
  // Subset s lies inside the buffer when s + 1 entries fit: subset 2 needs room for three
  // D3DXMATERIALs.
  if (buffer != nullptr && r.subset >= 0 &&
      (static_cast<size_t>(r.subset) + 1) * sizeof(D3DXMATERIAL) <= buffer->GetBufferSize()) {
    return &static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer())[r.subset].MatD3D;
  }
  return &kNone;
}

// Works out the material values (MaterialValues::Reads) of the object's draw `r`.
void ReadMaterialValues(const ModelData& object, const DrawRecord& r, unsigned reads, MaterialValues& values) {
  // The device's material, read at most once.
  D3DMATERIAL9 deviceMaterial;
  bool deviceMaterialRead = false;
  // Shared by the material and host-colour branches, so GetMaterial runs at most once per draw; a
  // failed read gives an all-zero material.
  const auto readDeviceMaterial = [&]() -> const D3DMATERIAL9& {
    if (!deviceMaterialRead) {
      if (FAILED(object.device->GetMaterial(&deviceMaterial))) deviceMaterial = D3DMATERIAL9{};
      deviceMaterialRead = true;
    }
    return deviceMaterial;
  };

  if (reads & MaterialValues::kMaterial) {
    bool fromBuffer = false;
    const D3DMATERIAL9* material = MaterialOfDraw(object, r, fromBuffer);
    if (material == nullptr) material = &readDeviceMaterial();
    D3DCOLORVALUE diffuse = material->Diffuse;
    // Only accessories, and only for buffer materials or object draws; edge and shadow draws keep
    // the diffuse as it is.
    if (!object.IsModel() && (fromBuffer || r.drawType == kDrawObject)) {
      // Accessories are lit at a tenth of the light, so their materials carry ten times the colour.
      diffuse.r *= 10.0f;
      diffuse.g *= 10.0f;
      diffuse.b *= 10.0f;
    }
    // A self-shadowed draw with its buffer material takes its alpha from the host's edge colour
    // captured in the record.
    if (fromBuffer && r.drawType == kDrawObjectSelfShadow) diffuse.a = r.hostEdgeColor.w;
    values.vectors[MaterialValues::kDiffuse] = Vector(diffuse);
    values.vectors[MaterialValues::kAmbient] = Vector(material->Ambient);
    values.vectors[MaterialValues::kEmissive] = Vector(material->Emissive);
    values.vectors[MaterialValues::kSpecular] = Vector(material->Specular);
    const float power = PowerOrMinimum(material->Power);
    values.power = power;
    values.vectors[MaterialValues::kPowerVector] = D3DXVECTOR4(power, power, power, power);
  }

  if (reads & MaterialValues::kToonColor) {
    D3DXVECTOR4& toon = values.vectors[MaterialValues::kToon];
    // White, unless a model's self-shadowed draw under the host effect takes the captured toon
    // colour, or a model's object draw without it takes the colour of the stage-0 texture.
    toon = D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f);
    if (r.hostEffectUsed) {
      if (object.IsModel() && r.drawType == kDrawObjectSelfShadow) toon = r.hostToonColor;
    } else if (object.IsModel() && r.drawType == kDrawObject) {
      toon = StageZeroToonColor(object.device.Get());
    }
  }

  if (reads & MaterialValues::kHostColors) {
    D3DXVECTOR4& hostEdge = values.vectors[MaterialValues::kHostEdge];
    D3DXVECTOR4& hostSpecular = values.vectors[MaterialValues::kHostSpecular];
    D3DXVECTOR4& hostDiffuse = values.vectors[MaterialValues::kHostDiffuse];
    if (r.hostEffectUsed) {
      hostEdge = r.hostEdgeColor;
      hostSpecular = r.hostSpecularColor;
      hostDiffuse = r.hostDiffuseColor;
    } else {
      // The host's fixed-function colours: the device's material lit by light 0.
      const D3DMATERIAL9& m = readDeviceMaterial();
      const D3DLIGHT9 l = DeviceLight(object.device.Get(), 0);
      // Lit colours per channel, e.g. light diffuse 0.8 times material 0.5 gives 0.4; alpha is 1
      // and the specular w carries the power.
      hostDiffuse = D3DXVECTOR4(l.Diffuse.r * m.Diffuse.r, l.Diffuse.g * m.Diffuse.g, l.Diffuse.b * m.Diffuse.b, 1.0f);
      hostSpecular = D3DXVECTOR4(l.Specular.r * m.Specular.r, l.Specular.g * m.Specular.g,
                                 l.Specular.b * m.Specular.b, PowerOrMinimum(m.Power));
      // Models weigh the ambient light by the material's diffuse, accessories by its ambient;
      // emissive is added and the alpha is the material's diffuse alpha.
      const D3DCOLORVALUE& a = object.IsModel() ? m.Diffuse : m.Ambient;
      hostEdge = D3DXVECTOR4(l.Ambient.r * a.r + m.Emissive.r, l.Ambient.g * a.g + m.Emissive.g,
                             l.Ambient.b * a.b + m.Emissive.b, m.Diffuse.a);
    }
  }
}

}  // namespace

// Without a current record the generic setter version runs; otherwise the values are worked out
// once and each material call is written from them.
void ApplyMaterialParams(EffectData& e, ModelData& object) {
  ID3DXEffect* effect = e.effect.Get();
  if (effect == nullptr) return;
  const DrawRecord* record = object.currentRecord;
  if (record == nullptr) return ApplyMaterialParams(e, static_cast<EffectParamSetter&>(object));
  const ParameterWalks& walks = WalksOf(e);
  const std::vector<ParameterCall>& calls = walks.lists[ParameterWalks::Material];
  // An effect with no material parameters skips reading the device altogether.
  if (calls.empty()) return;
  MaterialValues values;
  ReadMaterialValues(object, *record, walks.materialReads, values);
  for (const ParameterCall& c : calls) {
    // Animated textures are set by their entry, outside the material values.
    if (c.slot == MaterialValues::kAnimatedTexture)
      SetAnimatedTexture(effect, *c.entry, object);
    else
      WriteMaterialValue(effect, static_cast<MaterialValues::Slot>(c.slot), c.handle, c.size, values, *record);
  }
}
