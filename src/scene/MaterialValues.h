// The values a draw gives its effect's material parameters (colours, power, toon and edge
// colours, the host shader's colours, textures and flags), worked out once per draw and then
// written to each parameter that asks for one.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "scene/DrawRecord.h"

struct MaterialValues {
  // Which value a material parameter receives. The vectors come first: they are written as
  // they stand, so the walk writes them without looking further.
  enum Slot : uint8_t {
    kDiffuse,
    kAmbient,
    kEmissive,
    kSpecular,
    kToon,
    kHostEdge,
    kHostSpecular,
    kHostDiffuse,
    kVectorCount,
    kPower = kVectorCount,  // a scalar, or a vector of it
    kEdge,                  // the host's edge colour, written for edge draws only
    kTexture,
    kSphereMap,
    kSpadd,
    kUseTexture,
    kUseSpheremap,
    kUseToon,
    kNone,  // not a value of the draw's material
  };

  // What a walk works out before it writes its parameters: a walk without material colours
  // does not read the device's material, one without a toon colour not its texture.
  enum Reads : unsigned {
    kMaterial = 1,    // Diffuse, Ambient, Emissive, Specular, SpecularPower
    kToonColor = 2,   // ToonColor
    kHostColors = 4,  // EgColor, SpcColor, DifColor
  };

  D3DXVECTOR4 vectors[kVectorCount];
  float power;  // never 0: a material without power shines at 0.1
};

// The slot of semantic `id`, and what its value needs worked out (0: nothing).
MaterialValues::Slot MaterialSlotOf(int id);
unsigned MaterialReadsOf(MaterialValues::Slot slot);

// Writes the draw's value of `slot` to `handle`: a vector of `count` floats, the power as a
// scalar when `count` is 1, a texture or a flag of the draw.
void WriteMaterialValue(ID3DXEffect* effect, MaterialValues::Slot slot, D3DXHANDLE handle, int count,
                        const MaterialValues& values, const DrawRecord& record);
