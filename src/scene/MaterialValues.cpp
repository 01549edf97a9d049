// Which material value each semantic receives.
#include "scene/MaterialValues.h"

#include "effect/SemanticId.h"

// Every id not listed, including ones with no material meaning, gives kNone, for which
// WriteMaterialValue writes nothing.
MaterialValues::Slot MaterialSlotOf(int id, int size) {
  switch (id) {
    case SemanticId::Diffuse:
      return MaterialValues::kDiffuse;
    case SemanticId::Ambient:
      return MaterialValues::kAmbient;
    case SemanticId::Emissive:
      return MaterialValues::kEmissive;
    case SemanticId::Specular:
      return MaterialValues::kSpecular;
    case SemanticId::SpecularPower:
      // A one-float parameter takes the scalar power; any other size takes kPowerVector, the power
      // in all four components, of which WriteMaterialValue writes `size` floats, e.g. a float3
      // gets (p, p, p).
      return size == 1 ? MaterialValues::kPower : MaterialValues::kPowerVector;
    case SemanticId::ToonColor:
      return MaterialValues::kToon;
    case SemanticId::EdgeColor:
      return MaterialValues::kEdge;
    case SemanticId::EgColor:
      return MaterialValues::kHostEdge;
    case SemanticId::SpcColor:
      return MaterialValues::kHostSpecular;
    case SemanticId::DifColor:
      return MaterialValues::kHostDiffuse;
    case SemanticId::MaterialTexture:
      return MaterialValues::kTexture;
    case SemanticId::MaterialSphereMap:
      return MaterialValues::kSphereMap;
    case SemanticId::Spadd:
      return MaterialValues::kSpadd;
    case SemanticId::UseTexture:
      return MaterialValues::kUseTexture;
    case SemanticId::UseSpheremap:
      return MaterialValues::kUseSpheremap;
    case SemanticId::UseToon:
      return MaterialValues::kUseToon;
    case SemanticId::AnimatedTexture:
      return MaterialValues::kAnimatedTexture;
    default:
      return MaterialValues::kNone;
  }
}

// kNone, kAnimatedTexture and any other unlisted slot need nothing and give {0, 0}.
MaterialNeeds MaterialNeedsOf(MaterialValues::Slot slot) {
  switch (slot) {
    // The captured edge colour is needed because ReadMaterialValues takes its w as the diffuse
    // alpha of a self-shadowed draw whose material comes from the buffer.
    case MaterialValues::kDiffuse:  // a self-shadowed draw's alpha is the host's edge alpha
      return {MaterialValues::kMaterial, kHostEdgeColor};
    case MaterialValues::kAmbient:
    case MaterialValues::kEmissive:
    case MaterialValues::kSpecular:
    case MaterialValues::kPowerVector:
    case MaterialValues::kPower:
      return {MaterialValues::kMaterial, 0};
    case MaterialValues::kToon:
      return {MaterialValues::kToonColor, kHostToonColor};
    case MaterialValues::kHostEdge:
      return {MaterialValues::kHostColors, kHostEdgeColor};
    case MaterialValues::kHostSpecular:
      return {MaterialValues::kHostColors, kHostSpecularColor};
    case MaterialValues::kHostDiffuse:
      return {MaterialValues::kHostColors, kHostDiffuseColor};
    // Nothing to work out: WriteMaterialValue copies the record's hostEdgeColor as it stands, and
    // only on edge draws.
    case MaterialValues::kEdge:
      return {0, kHostEdgeColor};
    case MaterialValues::kTexture:
    case MaterialValues::kUseTexture:
      return {0, kDrawTexture};
    case MaterialValues::kSphereMap:
      return {0, kDrawSphereMap};
    case MaterialValues::kSpadd:
    // Both come from the record's sphereMapMode: 2 means added, any value above 0 means used.
    case MaterialValues::kUseSpheremap:
      return {0, kDrawSphereMapMode};
    case MaterialValues::kUseToon:
      return {0, kDrawToonUsed};
    default:
      return {};
  }
}
