// Which material value each semantic receives, and writing it.
#include "scene/MaterialValues.h"

#include "effect/SemanticId.h"

MaterialValues::Slot MaterialSlotOf(int id) {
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
      return MaterialValues::kPower;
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

void WriteMaterialValue(ID3DXEffect* effect, MaterialValues::Slot slot, D3DXHANDLE handle, int count,
                        const MaterialValues& values, const DrawRecord& record) {
  constexpr int kDrawEdge = 4;  // GetCurrentDrawType of an edge
  static_assert(sizeof(D3DXVECTOR4) == 4 * sizeof(float));  // vectors are four floats in a row
  const auto floats = [&](const D3DXVECTOR4& v, int n) {
    effect->SetFloatArray(handle, reinterpret_cast<const float*>(&v), static_cast<UINT>(n));
  };
  const auto flag = [&](bool value) { effect->SetBool(handle, value ? TRUE : FALSE); };
  if (slot < MaterialValues::kVectorCount) {
    floats(values.vectors[slot], count);
    return;
  }
  switch (slot) {
    case MaterialValues::kPower:
      if (count == 1) {
        effect->SetFloat(handle, values.power);
      } else {
        const float p = values.power;
        floats(D3DXVECTOR4(p, p, p, p), count);
      }
      break;
    case MaterialValues::kEdge:
      if (record.drawType == kDrawEdge) floats(record.hostEdgeColor, 4);
      break;
    case MaterialValues::kTexture:
      effect->SetTexture(handle, record.texture);
      break;
    case MaterialValues::kSphereMap:
      effect->SetTexture(handle, record.sphereMap);
      break;
    case MaterialValues::kSpadd:
      flag(record.sphereMapMode == 2);
      break;
    case MaterialValues::kUseTexture:
      flag(record.textureUsed);
      break;
    case MaterialValues::kUseSpheremap:
      flag(record.sphereMapMode > 0);
      break;
    case MaterialValues::kUseToon:
      flag(record.toonUsed);
      break;
    default:
      break;
  }
}
