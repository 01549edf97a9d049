// The binding report: the plug-in's classification of each parameter (semantic table first, then
// the host shader's names, then the texture rule) read back from the loaded effect, with the
// annotations that decided it.
#include "simhost/bindings_report.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <variant>

#include <winsim/control.h>

#include "effect/Annotation.h"
#include "effect/AsciiCase.h"
#include "effect/EffectData.h"
#include "effect/EffectUpdate.h"
#include "effect/HostParameterNameTable.h"
#include "effect/SemanticId.h"
#include "effect/SemanticTable.h"
#include "simhost/check_device.h"
#include "simhost/output.h"
#include "simhost/scene.h"

namespace simhost {
namespace {

// Converts the plug-in's ANSI text so that each report line is UTF-8.
std::string Utf8(const std::string& ansi) { return winsim::AnsiToUtf8(ansi.c_str()); }
std::string Quoted(const std::string& ansi) { return "\"" + EscapeText(Utf8(ansi), true) + "\""; }

// The type as HLSL writes it: float, float3, float4x4, bool[2], texture2D, sampler, struct.
std::string TypeText(const D3DXPARAMETER_DESC& desc) {
  // The table is indexed by the D3DXPARAMETER_TYPE value; any value from 20 up prints "?".
  static const char* const kNames[] = {"void",      "bool",      "int",          "float",         "string",
                                       "texture",   "texture1D", "texture2D",    "texture3D",     "textureCUBE",
                                       "sampler",   "sampler1D", "sampler2D",    "sampler3D",     "samplerCUBE",
                                       "pixelshader", "vertexshader", "pixelfragment", "vertexfragment", "unsupported"};
  // Examples: a float vector with 3 columns gives "float3", a 4x4 float matrix gives "float4x4",
  // and a scalar bool with 2 elements gives "bool[2]". The struct class replaces the type name
  // altogether.
  std::string text = desc.Class == D3DXPC_STRUCT ? "struct" : unsigned(desc.Type) < 20 ? kNames[desc.Type] : "?";
  if (desc.Class == D3DXPC_VECTOR) text += std::to_string(desc.Columns);
  if (desc.Class == D3DXPC_MATRIX_ROWS || desc.Class == D3DXPC_MATRIX_COLUMNS)
    text += std::to_string(desc.Rows) + "x" + std::to_string(desc.Columns);
  if (desc.Elements) text += "[" + std::to_string(desc.Elements) + "]";
  return text;
}

std::string StringAnnotation(ID3DXEffect* effect, D3DXHANDLE parameter, const char* name, bool& present) {
  present = false;
  D3DXHANDLE annotation = FindAnnotation(effect, parameter, name);
  LPCSTR text = nullptr;
  // A missing annotation, a failed read and a null string all return "" with `present` false. This
  // lets callers tell an absent annotation from one that holds an empty string.
  if (!annotation || FAILED(effect->GetString(annotation, &text)) || !text) return "";
  present = true;
  return text;
}

// Matrix kinds are decoded as kind / 4 for the base and kind % 4 for the variant. For example,
// kind 9 gives "Projection" with "Inverse".
const char* const kMatrixBases[] = {"World", "View", "Projection", "WorldView", "ViewProjection", "WorldViewProjection"};
const char* const kMatrixVariants[] = {"", "Inverse", "Transpose", "InverseTranspose"};

// Where a registered parameter of `kind` takes its value from.
std::string Source(const EffectData& e, D3DXHANDLE handle, const ParameterEntry& entry, const SceneObjectItems* scene,
                   bool& fed) {
  // `fed` starts out true; only the ControlObject lookup against a scene can leave it false.
  fed = true;
  const int kind = entry.kind;
  // An objectSelector of 1 means the light; any other value means the camera for geometry kinds
  // and the material for colour kinds.
  const char* side = entry.objectSelector == 1 ? "light." : "camera.";
  const char* colourSide = entry.objectSelector == 1 ? "light." : "material.";
  if (kind <= SemanticId::LastMatrix) return side + std::string(kMatrixBases[kind / 4]) + kMatrixVariants[kind % 4];
  switch (kind) {
    case SemanticId::Diffuse: return colourSide + std::string("Diffuse");
    case SemanticId::Ambient: return colourSide + std::string("Ambient");
    case SemanticId::Specular: return colourSide + std::string("Specular");
    case SemanticId::Emissive: return "material.Emissive";
    case SemanticId::SpecularPower: return "material.SpecularPower";
    case SemanticId::ToonColor: return "material.ToonColor";
    case SemanticId::EdgeColor: return "material.EdgeColor";
    case SemanticId::MaterialTexture: return "material.Texture";
    case SemanticId::MaterialSphereMap: return "material.SphereMap";
    case SemanticId::Position: return side + std::string("Position");
    case SemanticId::Direction: return side + std::string("Direction");
    case SemanticId::ViewportPixelSize: return "viewport.PixelSize";
    case SemanticId::Time: return "time.Time";
    case SemanticId::ElapsedTime: return "time.ElapsedTime";
    case SemanticId::Time2: return "time.Time SyncInEditMode=true";
    case SemanticId::ElapsedTime2: return "time.ElapsedTime SyncInEditMode=true";
    case SemanticId::MousePosition: return "mouse.Position";
    case SemanticId::LeftMouseDown: return "mouse.LeftButton";
    case SemanticId::MiddleMouseDown: return "mouse.MiddleButton";
    case SemanticId::RightMouseDown: return "mouse.RightButton";
    case SemanticId::RenderColorTarget: return "render target";
    case SemanticId::RenderDepthStencilTarget: return "depth-stencil target";
    case SemanticId::OffScreenRenderTarget:
      // The offscreen target's description is added only when offscreen data was registered.
      return "offscreen target" +
             (entry.offScreenData ? " " + Quoted(entry.offScreenData->description) : std::string());
    case SemanticId::AnimatedTexture: {
      bool present = false;
      // Whether the annotation exists is ignored here; a missing ResourceName prints as "".
      return "animated texture " + Quoted(StringAnnotation(e.effect.Get(), handle, "ResourceName", present));
    }
    case SemanticId::PlainTexture: {
      const TextureData* t = entry.textureData.get();
      // A texture with a shader function is reported by its function and target. Otherwise the
      // file path is reported, which is "" when no texture data was registered.
      if (t && !t->function.empty()) return "texture shader " + Quoted(t->function) + " " + Quoted(t->target);
      return "texture file " + Quoted(t ? t->resourcePath : std::string());
    }
    case SemanticId::ControlObject: {
      std::string text = "control object " + Quoted(entry.controlName);
      if (!entry.controlItem.empty()) text += " item " + Quoted(entry.controlItem);
      // Without a scene, or for the offscreen owner's name, the annotation is reported as written
      // and `fed` stays true.
      if (!scene || entry.controlName == "(OffscreenOwner)") return text;  // the offscreen target's owner
      const auto object = scene->find(entry.controlName);
      // `fed` is false on both early returns below and is set back to true only once the object,
      // and any named item, are found in the scene.
      fed = false;
      if (object == scene->end()) return "Name " + Quoted(entry.controlName) + " names no object of the scene";
      // The item is checked only when the annotation names one. The comparison is exact against
      // the names AddObject stored.
      if (!entry.controlItem.empty() && object->second.count(entry.controlItem) == 0)
        return "Item " + Quoted(entry.controlItem) + " names nothing of " + Quoted(entry.controlName);
      fed = true;
      return text;
    }
    default:
      break;
  }
  // Kinds the switch does not name are looked up in the host parameter name table by id, and the
  // first match wins. An unknown kind prints as its number.
  int count = 0;
  const HostParameterNameRow* rows = HostParameterNameRows(&count);
  for (int i = 0; i < count; ++i) {
    if (rows[i].id == kind) return "host." + std::string(rows[i].name);
  }
  return "kind " + std::to_string(kind);
}

bool IsTexture(D3DXPARAMETER_TYPE type) {
  return type == D3DXPT_TEXTURE || type == D3DXPT_TEXTURE2D || type == D3DXPT_TEXTURE3D || type == D3DXPT_TEXTURECUBE;
}

// Why a parameter the plug-in registered nothing for is left alone, following its classification.
std::string Reason(const EffectData& e, D3DXHANDLE handle, const D3DXPARAMETER_DESC& desc) {
  ID3DXEffect* effect = e.effect.Get();
  const std::string semantic = desc.Semantic ? desc.Semantic : "";
  // The semantic is compared without regard to case.
  if (EqualsIgnoreCase(semantic, "STANDARDSGLOBAL")) return "the effect's description";
  const bool shared = (desc.Flags & D3DX_PARAMETER_SHARED) != 0;
  const SemanticRow* row = semantic.empty() ? nullptr : FindSemanticRow(semantic.c_str());
  // The semantic matched its table row and fits the parameter's type, so only the Object
  // annotation or sharing can explain why nothing was registered.
  if (row && CheckSemanticRow(*row, desc) == SemanticCheck::Pass) {
    bool present = false;
    const std::string object = StringAnnotation(effect, handle, "Object", present);
    if (present) return "Object " + Quoted(object) + " names no object this semantic takes";
    if (shared) return "shared: fed by the effect that declared it first";
    return "no Object annotation";
  }
  // A host name whose type fits does not decide the reason; the checks below then apply.
  if (const HostParameterNameRow* host = FindHostParameterNameRow(desc.Name)) {
    if (!CheckHostParameterNameRow(*host, desc)) return "type does not fit the host's " + std::string(host->name);
  }
  // The texture rule is checked after the host names and before the semantic's type mismatch,
  // following the order of classification.
  if (IsTexture(desc.Type)) return shared ? "shared: fed by the effect that declared it first" : "no ResourceName or Function";
  if (row) return "type does not fit semantic " + std::string(row->name);
  if (!semantic.empty()) return "unknown semantic";
  return "no semantic and no host name";
}

}  // namespace

void PrintBindings(const EffectData& e, const SceneObjectItems* scene, std::ostream& out) {
  ID3DXEffect* effect = e.effect.Get();
  D3DXEFFECT_DESC effectDesc{};
  // Nothing is printed when there is no effect or its description cannot be read. Parameters whose
  // handle or description fails are skipped without a line.
  if (!effect || FAILED(effect->GetDesc(&effectDesc))) return;
  for (UINT i = 0; i < effectDesc.Parameters; ++i) {
    D3DXHANDLE handle = effect->GetParameter(nullptr, i);
    D3DXPARAMETER_DESC desc{};
    if (!handle || FAILED(effect->GetParameterDesc(handle, &desc))) continue;
    out << "binding " << Utf8(desc.Name ? desc.Name : "") << " type=" << TypeText(desc)
        << " semantic=" << Utf8(desc.Semantic ? desc.Semantic : "");
    const auto entry = e.parameters.find(handle);
    bool fed = false;
    // Parameters the plug-in registered, found by handle, get their source; the rest get the
    // reason, and `fed` stays false, so the line says "unfed=".
    const std::string text = entry != e.parameters.end() ? Source(e, handle, entry->second, scene, fed) : Reason(e, handle, desc);
    out << (fed ? " from=" : " unfed=") << text << "\n";
  }
}

namespace {

void AddObject(const SceneObject& object, SceneObjectItems& items) {
  const std::string path = winsim::Utf8ToAnsi(object.file);
  // The key is the file name after the last slash or backslash. With no separator, npos + 1 wraps
  // to 0 and the whole path is kept. A second object from the same file merges into the same set.
  std::set<std::string>& names = items[path.substr(path.find_last_of("\\/") + 1)];
  if (object.kind == ObjectKind::Model) {
    for (const Bone& bone : object.bones) names.insert(winsim::Utf8ToAnsi(bone.name));
    for (const Morph& morph : object.morphs) names.insert(winsim::Utf8ToAnsi(morph.name));
  } else {
    // Objects that are not models all offer this fixed list of items.
    names.insert({"X", "Y", "Z", "XYZ", "Rx", "Ry", "Rz", "Rxyz", "Si", "Tr"});
  }
}

}  // namespace

SceneObjectItems ObjectItemsOf(const Scene& scene) {
  SceneObjectItems items;
  for (const SceneObject& object : scene.objects) AddObject(object, items);
  // Objects created later by the timeline are included, so ControlObject annotations that name
  // them are not reported as missing.
  for (const TimelineStep& step : scene.timeline) {
    if (const auto* create = std::get_if<CreateStep>(&step.action)) AddObject(create->object, items);
  }
  return items;
}

int PrintRunBindings(const Scene& scene, const std::vector<std::string>& logLines, std::ostream& out) {
  const std::string prefix = "Loading effect file: ";
  std::vector<std::string> paths;
  for (const std::string& line : logLines) {
    // rfind at position 0 is a starts-with test, so only lines that begin with the prefix count.
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string path = line.substr(prefix.size());
    // Each path is kept once, at its first occurrence, so the report follows the order of first
    // loads.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  }
  // When no effect was loaded, nothing is printed and no device is created.
  if (paths.empty()) return 0;

  CheckDevice device;
  if (!device.Create()) return 3;
  const SceneObjectItems items = ObjectItemsOf(scene);
  // The checker's loads are not the run's: their log lines and boxes are not printed.
  winsim::SetMessageBoxHandler([](const winsim::MessageBoxRecord&) { return IDOK; });
  for (const std::string& path : paths) {
    EffectData e(device.Get(), winsim::Utf8ToAnsi(path), false);
    bool changed = false;
    // A load counts only when UpdateEffect returns 0 and an effect object exists.
    const bool loaded = UpdateEffect(e, 1, changed) == 0 && e.effect;
    out << "bindings " << path << (loaded ? "" : " not loaded") << "\n";
    if (loaded) PrintBindings(e, &items, out);
  }
  // The handler is cleared after all loads; the early return for a missing device happens before
  // it was set.
  winsim::SetMessageBoxHandler(nullptr);
  return 0;
}

}  // namespace simhost
