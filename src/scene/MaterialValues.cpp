// Which material value each semantic receives.
#include "scene/MaterialValues.h"

#include "effect/SemanticId.h"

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
    default:
      return MaterialValues::kNone;
  }
}

unsigned MaterialReadsOf(MaterialValues::Slot slot) {
  switch (slot) {
    case MaterialValues::kDiffuse:
    case MaterialValues::kAmbient:
    case MaterialValues::kEmissive:
    case MaterialValues::kSpecular:
    case MaterialValues::kPowerVector:
    case MaterialValues::kPower:
      return MaterialValues::kMaterial;
    case MaterialValues::kToon:
      return MaterialValues::kToonColor;
    case MaterialValues::kHostEdge:
    case MaterialValues::kHostSpecular:
    case MaterialValues::kHostDiffuse:
      return MaterialValues::kHostColors;
    default:
      return 0;
  }
}
