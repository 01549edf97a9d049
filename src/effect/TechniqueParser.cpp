// Technique and pass annotations: which pass mode, subsets and materials a technique is for,
// the shader-model rule of each pass, and the Script annotations of both.
#include "effect/TechniqueParser.h"

#include <string>

#include "effect/AsciiCase.h"
#include "effect/ScriptParser.h"

namespace {

struct PassModeWord {
  const char* word;  // lower case
  int mode;
};

// KvlPass values are lowered before they are compared, so "Object_SS" selects PassModeObjectSS.
constexpr PassModeWord kPassModeWords[] = {
    {"object", PassModeObject}, {"object_ss", PassModeObjectSS}, {"shadow", PassModeShadow},
    {"edge", PassModeEdge},     {"zplot", PassModeZplot},
};

std::string TechniqueName(ID3DXEffect* fx, D3DXHANDLE technique, D3DXTECHNIQUE_DESC& desc) {
  desc = D3DXTECHNIQUE_DESC{};
  // On failure the description is zeroed, so Annotations and Passes read 0 and the callers' loops
  // do nothing. A null Name becomes "".
  if (FAILED(fx->GetTechniqueDesc(technique, &desc))) desc = D3DXTECHNIQUE_DESC{};
  return desc.Name ? desc.Name : "";
}

// A string annotation's value; false when it is not a string.
bool ReadString(ID3DXEffect* fx, D3DXHANDLE annotation, std::string& value) {
  LPCSTR text = nullptr;
  // GetString fails, or leaves the text null, for an annotation that is not a string; the caller
  // reports that as a type error.
  if (FAILED(fx->GetString(annotation, &text)) || !text) return false;
  value = text;
  return true;
}

DWORD ShaderVersion(const DWORD* function) {
  // The low 16 bits hold the major and minor version. Masking drops the shader-type bits, so
  // vs_3_0 and ps_3_0 both read 0x0300 and can be compared.
  return function ? (D3DXGetShaderVersion(function) & 0xFFFF) : 0;
}

}  // namespace

bool ShaderVersionsCompatible(DWORD vertexVersion, DWORD pixelVersion) {
  // For example, vs 0x0300 with ps 0x0200 gives false, and vs 0x0300 with no pixel shader (0)
  // gives false. vs 0x0200 with ps 0x0100 gives true.
  const bool model3 = vertexVersion >= 0x0300 || pixelVersion >= 0x0300;
  return !model3 || vertexVersion == pixelVersion;
}

int ParseTechnique(EffectData& e, D3DXHANDLE technique) {
  ID3DXEffect* fx = e.effect.Get();
  if (!fx) return 1;
  D3DXTECHNIQUE_DESC desc;
  const std::string name = TechniqueName(fx, technique, desc);
  const std::string context = "(technique: " + name + ")\n";

  TechniqueInfo info;
  // A failed validation is only recorded here; BuildTechniqueTable reports it when a chosen
  // technique cannot run.
  info.valid = SUCCEEDED(fx->ValidateTechnique(technique));
  std::string script;
  bool failed = false;
  // A type error marks the technique failed but the loop goes on, so every bad annotation gets its
  // own message.
  auto typeError = [&](const char* annotationName) {
    e.messages += std::string("Error: type of annotation '") + annotationName + "' is invalid. " + context;
    failed = true;
  };

  for (UINT i = 0; i < desc.Annotations; ++i) {
    const D3DXHANDLE annotation = fx->GetAnnotation(technique, i);
    D3DXPARAMETER_DESC annotationDesc{};
    // Annotations that are unreadable or unnamed are skipped silently, and so are those with names
    // not tested below.
    if (!annotation || FAILED(fx->GetParameterDesc(annotation, &annotationDesc)) || !annotationDesc.Name)
      continue;
    const std::string_view annotationName = annotationDesc.Name;
    std::string value;
    if (EqualsIgnoreCase(annotationName, "KvlPass")) {
      if (!ReadString(fx, annotation, value)) {
        typeError(annotationDesc.Name);
        continue;
      }
      const std::string lower = ToLowerAscii(value);
      bool known = false;
      for (const PassModeWord& mode : kPassModeWords) {
        if (lower == mode.word) {
          info.passMode = mode.mode;
          known = true;
        }
      }
      // An unknown word leaves passMode at its default, PassModeObject, unless an earlier KvlPass
      // annotation set it.
      if (!known) {
        e.messages += "Error: unknown pass mode: " + value + "  " + context;
        failed = true;
      }
    } else if (EqualsIgnoreCase(annotationName, "UseTexture") ||
               EqualsIgnoreCase(annotationName, "UseSpheremap") ||
               EqualsIgnoreCase(annotationName, "UseToon")) {
      BOOL flag = FALSE;
      if (FAILED(fx->GetBool(annotation, &flag))) {
        typeError(annotationDesc.Name);
        continue;
      }
      // A readable flag replaces the default -1 (any material) with 0 or 1.
      const int8_t value01 = flag ? 1 : 0;
      if (EqualsIgnoreCase(annotationName, "UseTexture"))
        info.useTexture = value01;
      else if (EqualsIgnoreCase(annotationName, "UseSpheremap"))
        info.useSpheremap = value01;
      else
        info.useToon = value01;
    } else if (EqualsIgnoreCase(annotationName, "Subset")) {
      if (!ReadString(fx, annotation, value)) {
        typeError(annotationDesc.Name);
        continue;
      }
      // Subset annotations accumulate into one set. Ranges read before a malformed item stay in
      // the set even though the technique fails.
      if (!ParseSubsetRanges(value, info.subsets)) {
        e.messages += "Error: invalid subset range: '" + value + "' " + context;
        failed = true;
      }
    } else if (EqualsIgnoreCase(annotationName, "Script")) {
      if (!ReadString(fx, annotation, value)) {
        typeError(annotationDesc.Name);
        continue;
      }
      info.hasScript = true;
      // When there are several Script annotations, the last readable one wins; it is compiled
      // once, after the loop.
      script = std::move(value);
    }
  }

  // A null pass tells ParseScript that this is the technique's own script.
  if (info.hasScript && ParseScript(technique, nullptr, e, script, info.commands) != 0) failed = true;
  // The information is stored even when parsing failed, and it replaces any entry this handle had.
  e.techniqueInfos[technique] = std::move(info);
  return failed ? 1 : 0;
}

int ParsePass(EffectData& e, D3DXHANDLE technique, D3DXHANDLE pass, int passIndex) {
  ID3DXEffect* fx = e.effect.Get();
  if (!fx) return 1;
  D3DXTECHNIQUE_DESC techniqueDesc;
  const std::string techniqueName = TechniqueName(fx, technique, techniqueDesc);
  D3DXPASS_DESC desc{};
  // When the pass description cannot be read, both versions read 0, which is compatible, and there
  // are no annotations to read.
  if (FAILED(fx->GetPassDesc(pass, &desc))) desc = D3DXPASS_DESC{};
  const std::string context =
      std::string("(pass: ") + (desc.Name ? desc.Name : "") + ", technique: " + techniqueName + ")\n";

  PassInfo info;
  info.passIndex = passIndex;
  const DWORD vs = ShaderVersion(desc.pVertexShaderFunction);
  const DWORD ps = ShaderVersion(desc.pPixelShaderFunction);
  if (!ShaderVersionsCompatible(vs, ps)) {
    e.messages += "Error: vs_3_0 or ps_3_0 may not be used with any other shader versions. " + context;
    // On a version error, the pass is stored with no script and its annotations are never read.
    e.passInfos[pass] = std::move(info);
    return 1;
  }

  bool failed = false;
  std::string script;
  for (UINT i = 0; i < desc.Annotations; ++i) {
    const D3DXHANDLE annotation = fx->GetAnnotation(pass, i);
    D3DXPARAMETER_DESC annotationDesc{};
    if (!annotation || FAILED(fx->GetParameterDesc(annotation, &annotationDesc)) || !annotationDesc.Name)
      continue;
    if (!EqualsIgnoreCase(annotationDesc.Name, "Script")) continue;
    // ReadString assigns only on success, so a bad Script annotation leaves any earlier readable
    // script in place.
    if (!ReadString(fx, annotation, script)) {
      e.messages += std::string("Error: type of annotation '") + annotationDesc.Name + "' is invalid. " + context;
      failed = true;
      continue;
    }
    info.hasScript = true;
  }

  if (info.hasScript && ParseScript(technique, pass, e, script, info.commands) != 0) failed = true;
  e.passInfos[pass] = std::move(info);
  return failed ? 1 : 0;
}

int ParseTechniquesAndPasses(EffectData& e) {
  ID3DXEffect* fx = e.effect.Get();
  // A missing effect returns 0 here, whereas ParseTechnique returns 1.
  if (!fx) return 0;
  int failed = 0;
  for (const D3DXHANDLE technique : e.techniques) {
    failed |= ParseTechnique(e, technique);
    D3DXTECHNIQUE_DESC desc{};
    // When the description fails, the passes are not listed and plain keeps its default, false.
    if (FAILED(fx->GetTechniqueDesc(technique, &desc))) continue;
    TechniqueInfo& info = e.techniqueInfos[technique];
    // plain starts as the technique's own state and is cleared by any pass that has a script.
    info.plain = !info.hasScript;
    for (UINT i = 0; i < desc.Passes; ++i) {
      const D3DXHANDLE pass = fx->GetPass(technique, i);
      if (pass) failed |= ParsePass(e, technique, pass, static_cast<int>(i));
      // A pass that could not be read draws as pass 0.
      const auto parsed = e.passInfos.find(pass);
      const bool known = pass && parsed != e.passInfos.end();
      // Every pass index gets an entry, even for a null handle, so info.passes keeps the
      // technique's pass count and order.
      info.passes.push_back({pass, known ? parsed->second.passIndex : 0});
      if (known && parsed->second.hasScript) info.plain = false;
    }
  }
  return failed;
}
