// The values a draw gives its effect's material parameters: colours, power, toon and edge
// colours and the host shader's colours, worked out once per draw, and the textures and flags
// of the draw's record; each written to every parameter that asks for it.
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
    kAnimatedTexture,   // the current frame of an animated texture, not a value of the material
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
  float power;  // never 0: a material without power shines at 0.1
};

// The slot of semantic `id` for a parameter of `size` floats.
MaterialValues::Slot MaterialSlotOf(int id, int size);

// What the value of a slot needs: worked out by the walk (MaterialValues::Reads bits; 0:
// nothing, as for the textures and flags), and asked of the host for the draw's record
// (CapturedValue bits).
struct MaterialNeeds {
  unsigned reads = 0;
  unsigned captured = 0;
};
MaterialNeeds MaterialNeedsOf(MaterialValues::Slot slot);

// The value of flag `slot` for the draw of `record`.
inline BOOL MaterialFlag(MaterialValues::Slot slot, const DrawRecord& record) {
  switch (slot) {
    case MaterialValues::kSpadd:  // the sphere map is added, not multiplied
      return record.sphereMapMode == 2;
    case MaterialValues::kUseTexture:
      return record.textureUsed;
    case MaterialValues::kUseSpheremap:
      return record.sphereMapMode > 0;
    default:
      return record.toonUsed;
  }
}

// Writes the draw's value of `slot` to `handle`; `count` is the number of floats of a vector.
// Inline: the material walk writes every parameter of every draw through it.
inline void WriteMaterialValue(ID3DXEffect* effect, MaterialValues::Slot slot, D3DXHANDLE handle, int count,
                               const MaterialValues& values, const DrawRecord& record) {
  static_assert(sizeof(D3DXVECTOR4) == 4 * sizeof(float));  // vectors are four floats in a row
  if (slot < MaterialValues::kVectorEnd) {
    effect->SetFloatArray(handle, reinterpret_cast<const float*>(&values.vectors[slot]), static_cast<UINT>(count));
  } else if (slot < MaterialValues::kTextureEnd) {
    effect->SetTexture(handle, slot == MaterialValues::kTexture ? record.texture : record.sphereMap);
  } else if (slot < MaterialValues::kFlagEnd) {
    effect->SetBool(handle, MaterialFlag(slot, record));
  } else if (slot == MaterialValues::kPower) {
    effect->SetFloat(handle, values.power);
  } else if (slot == MaterialValues::kEdge && record.drawType == kDrawEdge) {
    effect->SetFloatArray(handle, reinterpret_cast<const float*>(&record.hostEdgeColor), 4);
  }
}
