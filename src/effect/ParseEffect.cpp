// ParseEffect: the effect description parameter and the classification of parameters through
// the semantic table and the host parameter name table.
#include "effect/ParseEffect.h"

#include <cstdio>
#include <string>

#include "effect/Annotation.h"
#include "effect/AsciiCase.h"
#include "effect/EffectLevelScript.h"
#include "effect/HostParameterNameTable.h"
#include "effect/RegisterParameter.h"
#include "effect/SemanticId.h"
#include "effect/SemanticTable.h"

namespace {

struct NamedValue {
  const char* name;
  int value;
};

// The names are lowercase, and Lookup lowercases the annotation, so matching ignores ASCII case.
constexpr NamedValue kClasses[] = {{"object", ScriptClassObject}, {"scene", ScriptClassScene},
                                   {"sceneorobject", ScriptClassSceneOrObject}};
constexpr NamedValue kOrders[] = {{"standard", ScriptOrderStandard}, {"preprocess", ScriptOrderPreprocess},
                                  {"postprocess", ScriptOrderPostprocess}};

template <size_t N>
bool Lookup(const NamedValue (&table)[N], const std::string& value, int& out) {
  const std::string lower = ToLowerAscii(value);
  for (const NamedValue& row : table) {
    if (lower == row.name) {
      out = row.value;
      return true;
    }
  }
  return false;
}

// Only the first parameter whose semantic is STANDARDSGLOBAL (ignoring case) is returned; later
// ones are classified like any other. Parameters whose handle or description cannot be read are
// skipped.
D3DXHANDLE FindDescriptionParameter(ID3DXEffect* effect, UINT parameterCount) {
  for (UINT i = 0; i < parameterCount; ++i) {
    D3DXHANDLE parameter = effect->GetParameter(nullptr, i);
    D3DXPARAMETER_DESC desc{};
    if (parameter == nullptr || FAILED(effect->GetParameterDesc(parameter, &desc))) continue;
    if (desc.Semantic != nullptr && EqualsIgnoreCase(desc.Semantic, "STANDARDSGLOBAL")) return parameter;
  }
  return nullptr;
}

// SAS version, ScriptOutput, ScriptClass, ScriptOrder and Script of the description parameter.
int ParseDescription(EffectData& e, D3DXHANDLE parameter) {
  const std::string name = ParameterName(e.effect.Get(), parameter);

  FLOAT version = 0.0f;
  // A failed read and a value of zero or less are rejected before the version comparison.
  if (FAILED(e.effect->GetFloat(parameter, &version)) || version <= 0.0f) {
    e.messages += "Error: SAS version is invalid. (parameter: '" + name + "')\n";
    return 1;
  }
  // The comparison is exact in single precision: 0.8 written in the effect compiles to the same
  // float as 0.8f, while 0.80001 is reported, printed by %g.
  if (version != 0.8f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(version));
    e.messages += "Error: SAS version '" + std::string(text) + "' is not supported. (parameter: '" + name + "')\n";
    return 1;
  }

  std::string value;
  // Each of these annotations is optional. An absent one keeps the default, and a present one with
  // a value outside its table fails the load.
  if (GetStringAnnotation("ScriptOutput", e, parameter, AnnotationRequirement::Optional, value) &&
      ToLowerAscii(value) != "color") {
    e.messages += "Error: output type '" + value + "' is not supported. (parameter: " + name + ")\n";
    return 1;
  }
  if (GetStringAnnotation("ScriptClass", e, parameter, AnnotationRequirement::Optional, value) &&
      !Lookup(kClasses, value, e.scriptClass)) {
    e.messages += "Error: effect class '" + value + "' is not supported. (parameter: " + name + ")\n";
    return 1;
  }
  if (GetStringAnnotation("ScriptOrder", e, parameter, AnnotationRequirement::Optional, value) &&
      !Lookup(kOrders, value, e.scriptOrder)) {
    e.messages += "Error: effect order '" + value + "' is not supported. (parameter: " + name + ")\n";
    return 1;
  }
  // Script runs last, on the full technique list ParseEffect gathered. RunEffectLevelScript
  // empties that list and writes its own messages, so none is added here.
  if (GetStringAnnotation("Script", e, parameter, AnnotationRequirement::Optional, value) &&
      RunEffectLevelScript(e, value, name) != 0) {
    return 1;
  }
  return 0;
}

bool IsTextureType(D3DXPARAMETER_TYPE type) {
  return type == D3DXPT_TEXTURE || type == D3DXPT_TEXTURE2D || type == D3DXPT_TEXTURE3D || type == D3DXPT_TEXTURECUBE;
}

// Returns false when the parameter failed; `kind` receives the kind it was registered as, or
// stays -1 when it is not the plug-in's to set.
bool ClassifyParameter(EffectData& e, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc, int& kind) {
  // A missing name reads as empty in messages. FindHostParameterNameRow below still receives the
  // raw pointer and returns null for it.
  const std::string name = desc.Name != nullptr ? desc.Name : "";
  // `kind` is set before registering, so the caller records the kind even when RegisterParameter
  // fails.
  const auto registerAs = [&](int id) {
    kind = id;
    return RegisterParameter(parameter, e, id) == 0;
  };

  // The order of the tests: a known semantic first, then a host parameter name, then the texture
  // rule. A parameter with no semantic or an unknown one goes straight to the name test.
  if (desc.Semantic != nullptr && desc.Semantic[0] != '\0') {
    if (const SemanticRow* row = FindSemanticRow(desc.Semantic)) {
      switch (CheckSemanticRow(*row, desc)) {
        case SemanticCheck::Pass:
          return registerAs(row->id);
        case SemanticCheck::Fail:
          e.messages += "Error: type of parameter '" + name + "' is invalid (semantic: " + row->name + ").\n";
          return false;
        case SemanticCheck::Abandon:
          break;  // an object named like a colour: try its name
      }
    }
  }

  if (const HostParameterNameRow* row = FindHostParameterNameRow(desc.Name)) {
    if (CheckHostParameterNameRow(*row, desc)) return registerAs(row->id);
    // A shape mismatch on any other named row falls through silently. For example, a float3
    // LightDir is not a texture, so it ends as not the plug-in's to set.
    if (IsMaterialFlagRow(*row)) {
      e.messages += "Error: type of parameter '" + name + "' is invalid.\n";
      return false;
    }
  }

  // Any texture that neither a semantic nor a host name claimed is registered as a plain texture.
  if (IsTextureType(desc.Type)) return registerAs(SemanticId::PlainTexture);
  return true;  // not the plug-in's to set
}

}  // namespace

int ClassifyParameters(EffectData& e, std::vector<ClassifiedParameter>* classified) {
  // Classification goes on after a failed parameter, so the messages of every bad parameter are
  // gathered in one load. `classified` records each registered parameter by its index in the
  // effect.
  e.walks.Reset();  // the parameters change: the walks are derived again
  D3DXEFFECT_DESC effectDesc{};
  if (FAILED(e.effect->GetDesc(&effectDesc))) return 1;
  bool failed = false;
  for (UINT i = 0; i < effectDesc.Parameters; ++i) {
    D3DXHANDLE parameter = e.effect->GetParameter(nullptr, i);
    D3DXPARAMETER_DESC desc{};
    if (parameter == nullptr || FAILED(e.effect->GetParameterDesc(parameter, &desc))) continue;
    int kind = -1;
    if (!ClassifyParameter(e, parameter, desc, kind)) failed = true;
    if (classified && kind >= 0) classified->push_back({i, kind});
  }
  return failed ? 1 : 0;
}

int ParseEffect(EffectData& e, std::vector<ClassifiedParameter>* classified) {
  D3DXEFFECT_DESC effectDesc{};
  if (FAILED(e.effect->GetDesc(&effectDesc))) return 1;

  // All techniques are listed in declaration order, skipping null handles. The class and order are
  // reset, so a reload without the annotations does not keep earlier values.
  e.techniques.clear();
  for (UINT i = 0; i < effectDesc.Techniques; ++i) {
    if (D3DXHANDLE technique = e.effect->GetTechnique(i)) e.techniques.push_back(technique);
  }
  e.scriptClass = ScriptClassObject;
  e.scriptOrder = ScriptOrderStandard;

  if (D3DXHANDLE description = FindDescriptionParameter(e.effect.Get(), effectDesc.Parameters)) {
    // A description error returns before any parameter is classified, so no parameter gets
    // registered on this path.
    if (ParseDescription(e, description) != 0) return 1;
  }
  return ClassifyParameters(e, classified);
}
