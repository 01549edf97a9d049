// The values a draw gives its effect's material parameters (colours, power, toon and edge
// colours, the host shader's colours, textures and flags), worked out once per draw and then
// written to each parameter that asks for one.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "scene/DrawRecord.h"

struct MaterialValues {
  // Which value a material parameter receives, grouped by how it is written.
  enum Slot : uint8_t {
    // Vectors, written as they stand.
    kDiffuse,
    kAmbient,
    kEmissive,
    kSpecular,
    kPowerVector,  // the power in every component
    kToon,
    kHostEdge,
    kHostSpecular,
    kHostDiffuse,
    kVectorEnd,
    // Textures.
    kTexture = kVectorEnd,
    kSphereMap,
    kTextureEnd,
    // Flags.
    kSpadd = kTextureEnd,
    kUseTexture,
    kUseSpheremap,
    kUseToon,
    kFlagEnd,
    kPower = kFlagEnd,  // a scalar
    kEdge,              // the host's edge colour, written for edge draws only
    kNone,              // not a value of the draw's material
  };

  // What has to be worked out besides the textures and flags: a walk without material colours
  // does not read the device's material, one without a toon colour not its texture.
  enum Reads : unsigned {
    kMaterial = 1,    // Diffuse, Ambient, Emissive, Specular, SpecularPower
    kToonColor = 2,   // ToonColor
    kHostColors = 4,  // EgColor, SpcColor, DifColor
  };

  D3DXVECTOR4 vectors[kVectorEnd];
  IDirect3DBaseTexture9* textures[kTextureEnd - kTexture];
  BOOL flags[kFlagEnd - kSpadd];
  float power;  // never 0: a material without power shines at 0.1
};

// The slot of semantic `id` for a parameter of `size` floats.
MaterialValues::Slot MaterialSlotOf(int id, int size);

// What the value of a slot needs: worked out by the walk (MaterialValues::Reads bits; 0:
// nothing beyond the textures and flags), and asked of the host for the draw's record
// (CapturedValue bits).
struct MaterialNeeds {
  unsigned reads = 0;
  unsigned captured = 0;
};
MaterialNeeds MaterialNeedsOf(MaterialValues::Slot slot);

// Writes the draw's value of `slot` to `handle`; `count` is the number of floats of a vector.
// Inline: the material walk writes every parameter of every draw through it.
inline void WriteMaterialValue(ID3DXEffect* effect, MaterialValues::Slot slot, D3DXHANDLE handle, int count,
                               const MaterialValues& values, const DrawRecord& record) {
  static_assert(sizeof(D3DXVECTOR4) == 4 * sizeof(float));  // vectors are four floats in a row
  if (slot < MaterialValues::kVectorEnd) {
    effect->SetFloatArray(handle, reinterpret_cast<const float*>(&values.vectors[slot]), static_cast<UINT>(count));
  } else if (slot < MaterialValues::kTextureEnd) {
    effect->SetTexture(handle, values.textures[slot - MaterialValues::kTexture]);
  } else if (slot < MaterialValues::kFlagEnd) {
    effect->SetBool(handle, values.flags[slot - MaterialValues::kSpadd]);
  } else if (slot == MaterialValues::kPower) {
    effect->SetFloat(handle, values.power);
  } else if (slot == MaterialValues::kEdge && record.drawType == kDrawEdge) {
    effect->SetFloatArray(handle, reinterpret_cast<const float*>(&record.hostEdgeColor), 4);
  }
}
