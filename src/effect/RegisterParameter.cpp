// The annotations of each parameter kind: Object for matrices, colours, positions and
// directions, SyncInEditMode for times, Name and Item for control objects, and the image of an
// animated texture; texture kinds are handed to the texture code.
#include "effect/RegisterParameter.h"

#include <string>
#include <utility>

#include "diagnostics/LogStore.h"
#include "effect/Annotation.h"
#include "effect/AsciiCase.h"
#include "effect/ResourcePath.h"
#include "effect/SemanticId.h"
#include "texture/AnimatedTextureFactory.h"
#include "texture/TextureParameter.h"

namespace {

// Which values of the Object annotation a kind accepts, and the selector each one gives.
struct ObjectRule {
  bool camera;    // "camera" -> 0
  bool geometry;  // "geometry" -> 0
  bool light;     // "light", "light0" -> 1
};

// Matrices use camera or light, colours and places use geometry or light (or camera or light), and
// Emissive and SpecularPower use geometry only.
constexpr ObjectRule kCameraOrLight{true, false, true};
constexpr ObjectRule kGeometryOrLight{false, true, true};
constexpr ObjectRule kGeometryOnly{false, true, false};

// The selector for `value` (as written), or -1 when the kind does not accept it.
int ObjectSelector(const ObjectRule& rule, const std::string& value) {
  // The comparison ignores case. For example, "Light0" under kGeometryOrLight gives 1, while
  // "camera" under kGeometryOnly gives -1.
  const std::string lower = ToLowerAscii(value);
  if (rule.camera && lower == "camera") return 0;
  if (rule.geometry && lower == "geometry") return 0;
  if (rule.light && (lower == "light" || lower == "light0")) return 1;
  return -1;
}

void WarnObjectType(EffectData& e, const std::string& value, const std::string& name) {
  e.messages += "Warning: object type '" + value + "' is not supported. ignored. (parameter: " + name + ")\n";
}

void ErrorFailedToGet(EffectData& e, const char* annotation, const std::string& name) {
  e.messages += "Error: failed to get '" + std::string(annotation) + "' (parameter: '" + name + "')\n";
}

bool IsShared(const D3DXPARAMETER_DESC& desc) { return (desc.Flags & D3DX_PARAMETER_SHARED) != 0; }

// Register stores the entry, Skip returns 0 without storing it, and Fail returns 1.
enum class Outcome { Register, Skip, Fail };

// Matrices, colours, Position and Direction: the Object annotation picks camera, geometry or light.
Outcome ReadObject(EffectData& e, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc, const ObjectRule& rule,
                   AnnotationRequirement requirement, ParameterEntry& entry) {
  // This applies only to WarnIfMissing kinds. Optional kinds go on to read Object even when
  // shared.
  if (requirement == AnnotationRequirement::WarnIfMissing && IsShared(desc) &&
      FindAnnotation(e.effect.Get(), parameter, "Object") == nullptr) {
    // A shared parameter without its own Object belongs to the effect that declared it first.
    return Outcome::Skip;
  }
  std::string value;
  if (GetStringAnnotation("Object", e, parameter, requirement, value) == nullptr) {
    // If Object cannot be read, WarnIfMissing kinds are skipped. Optional kinds are registered
    // with the entry's default selector.
    return requirement == AnnotationRequirement::WarnIfMissing ? Outcome::Skip : Outcome::Register;
  }
  const int selector = ObjectSelector(rule, value);
  if (selector < 0) {
    WarnObjectType(e, value, desc.Name);
    return Outcome::Skip;
  }
  entry.objectSelector = selector;
  return Outcome::Register;
}

// Time, ElapsedTime, Time2, ElapsedTime2: SyncInEditMode picks the clock that follows the
// animation in edit mode (true) or the wall clock (false).
Outcome ReadSyncInEditMode(EffectData& e, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc, ParameterEntry& entry) {
  D3DXHANDLE annotation = FindAnnotation(e.effect.Get(), parameter, "SyncInEditMode");
  // With no annotation, the kind stays as classified.
  if (annotation == nullptr) return Outcome::Register;
  BOOL sync = FALSE;
  if (FAILED(e.effect->GetBool(annotation, &sync))) {
    ErrorFailedToGet(e, "SyncInEditMode", desc.Name);
    return Outcome::Fail;
  }
  const int b = sync ? 1 : 0;
  const bool elapsed = entry.kind == SemanticId::ElapsedTime || entry.kind == SemanticId::ElapsedTime2;
  // The kind is rebuilt from the annotation, so either pair member can become either. For example,
  // ElapsedTime2 with SyncInEditMode false becomes ElapsedTime, and Time with true becomes Time +
  // 2.
  entry.kind = (elapsed ? SemanticId::ElapsedTime : SemanticId::Time) + 2 * b;
  return Outcome::Register;
}

Outcome ReadControlObject(EffectData& e, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc, ParameterEntry& entry) {
  // A shared parameter without Name is skipped. Otherwise Name is required, while Item may be
  // missing and leaves controlName's partner empty.
  if (IsShared(desc) && FindAnnotation(e.effect.Get(), parameter, "Name") == nullptr) return Outcome::Skip;
  if (GetStringAnnotation("Name", e, parameter, AnnotationRequirement::Required, entry.controlName) == nullptr)
    return Outcome::Fail;
  GetStringAnnotation("Item", e, parameter, AnnotationRequirement::Optional, entry.controlItem);
  return Outcome::Register;
}

// Offset or Speed of an animated texture, when present.
bool ReadFloatAnnotation(EffectData& e, D3DXHANDLE parameter, const char* name, const std::string& parameterName,
                         double& value) {
  D3DXHANDLE annotation = FindAnnotation(e.effect.Get(), parameter, name);
  // An absent annotation leaves `value` at the texture's own default and is not an error.
  if (annotation == nullptr) return true;
  FLOAT f = 0.0f;
  if (FAILED(e.effect->GetFloat(annotation, &f))) {
    ErrorFailedToGet(e, name, parameterName);
    return false;
  }
  value = f;
  return true;
}

Outcome ReadAnimatedTexture(EffectData& e, D3DXHANDLE parameter, const D3DXPARAMETER_DESC& desc, ParameterEntry& entry) {
  if (IsShared(desc) && FindAnnotation(e.effect.Get(), parameter, "ResourceName") == nullptr) return Outcome::Skip;
  // Probes skip before any file is resolved or opened, so they write no message about the image.
  if (e.probeOnly) return Outcome::Skip;  // a probe opens no image file

  std::string value;
  if (GetStringAnnotation("ResourceName", e, parameter, AnnotationRequirement::Required, value) == nullptr)
    return Outcome::Fail;
  std::string fullPath;
  ResolveResourcePath(value, parameter, e, fullPath);
  // ResolveResourcePath has already written the reason when it returns an empty path.
  if (fullPath.empty()) return Outcome::Fail;

  const std::string name = desc.Name;
  const std::string unsupported = "Error: unsupported file type: " + value + " (parameter: " + name + ")\n";
  // At least four characters are needed to hold an extension such as ".png".
  if (value.size() < 4) {
    e.messages += unsupported;
    return Outcome::Fail;
  }
  WriteLog("Loading texture file: " + fullPath, false);

  // The extension is taken from the last four characters, ignoring case; for example, "walk.GIF"
  // gives ".gif".
  const std::string extension = ToLowerAscii(std::string_view(value).substr(value.size() - 4));
  AnimatedImageType type;
  if (extension == ".png") {
    type = AnimatedImageType::Png;
  } else if (extension == ".gif") {
    type = AnimatedImageType::Gif;
  } else {
    e.messages += unsupported;
    return Outcome::Fail;
  }
  std::unique_ptr<CAnimeTex> texture = CreateAnimatedTexture(type, fullPath, e.device.Get());
  // A texture reporting an error text is dropped with its unique_ptr, and that text becomes the
  // load's message.
  if (!texture->errorText.empty()) {
    e.messages += texture->errorText;
    return Outcome::Fail;
  }
  if (!ReadFloatAnnotation(e, parameter, "Offset", name, texture->offset)) return Outcome::Fail;
  if (!ReadFloatAnnotation(e, parameter, "Speed", name, texture->speed)) return Outcome::Fail;

  std::string seekName;
  // SeekVariable is optional. When it is present, it must name a parameter of type bool, int or
  // float.
  if (GetStringAnnotation("SeekVariable", e, parameter, AnnotationRequirement::Optional, seekName) != nullptr) {
    D3DXHANDLE seek = e.effect->GetParameterByName(nullptr, seekName.c_str());
    if (seek == nullptr) {
      e.messages += "Error: unknown parameter name: " + seekName + " (parameter: '" + name + "')\n";
      return Outcome::Fail;
    }
    D3DXPARAMETER_DESC seekDesc{};
    if (FAILED(e.effect->GetParameterDesc(seek, &seekDesc)) ||
        (seekDesc.Type != D3DXPT_BOOL && seekDesc.Type != D3DXPT_INT && seekDesc.Type != D3DXPT_FLOAT)) {
      e.messages += "Error: type of SeekVariable must be 'float': " + seekName + " (parameter: '" + name + "')\n";
      return Outcome::Fail;
    }
    entry.seekVariable = seek;
  }
  // The texture moves into the entry only after every check has passed; on any earlier Fail it is
  // destroyed here.
  entry.animatedTexture = std::move(texture);
  return Outcome::Register;
}

// Each kind's annotations as wrappers of one signature, so the kinds can be a table.
Outcome ReadCameraOrLight(EffectData& e, D3DXHANDLE p, const D3DXPARAMETER_DESC& d, ParameterEntry& entry) {
  // Matrices: Object may be missing.
  return ReadObject(e, p, d, kCameraOrLight, AnnotationRequirement::Optional, entry);
}
Outcome ReadGeometryOrLight(EffectData& e, D3DXHANDLE p, const D3DXPARAMETER_DESC& d, ParameterEntry& entry) {
  // Colours: a missing Object skips the parameter.
  return ReadObject(e, p, d, kGeometryOrLight, AnnotationRequirement::WarnIfMissing, entry);
}
Outcome ReadGeometry(EffectData& e, D3DXHANDLE p, const D3DXPARAMETER_DESC& d, ParameterEntry& entry) {
  return ReadObject(e, p, d, kGeometryOnly, AnnotationRequirement::Optional, entry);
}
Outcome ReadPlace(EffectData& e, D3DXHANDLE p, const D3DXPARAMETER_DESC& d, ParameterEntry& entry) {
  return ReadObject(e, p, d, kCameraOrLight, AnnotationRequirement::WarnIfMissing, entry);
}

using AnnotationReader = Outcome (*)(EffectData&, D3DXHANDLE, const D3DXPARAMETER_DESC&, ParameterEntry&);

// The kinds that read annotations; every other kind is registered as it is.
struct KindAnnotations {
  // The range is inclusive at both ends.
  int first, last;  // SemanticId range
  AnnotationReader read;
};

// RegisterParameter uses the first row whose range holds the kind and stops there, so row order
// decides any overlap.
constexpr KindAnnotations kKindAnnotations[] = {
    {SemanticId::World, SemanticId::LastMatrix, ReadCameraOrLight},
    {SemanticId::Diffuse, SemanticId::Ambient, ReadGeometryOrLight},
    {SemanticId::Emissive, SemanticId::Emissive, ReadGeometry},
    {SemanticId::Specular, SemanticId::Specular, ReadGeometryOrLight},
    {SemanticId::SpecularPower, SemanticId::SpecularPower, ReadGeometry},
    {SemanticId::Position, SemanticId::Direction, ReadPlace},
    {SemanticId::Time, SemanticId::ElapsedTime2, ReadSyncInEditMode},
    {SemanticId::ControlObject, SemanticId::ControlObject, ReadControlObject},
    {SemanticId::AnimatedTexture, SemanticId::AnimatedTexture, ReadAnimatedTexture},
};

bool IsTextureKind(int kind) {
  return kind == SemanticId::RenderColorTarget || kind == SemanticId::RenderDepthStencilTarget ||
         kind == SemanticId::PlainTexture || kind == SemanticId::OffScreenRenderTarget;
}

}  // namespace

bool RegistersResources(int kind) { return IsTextureKind(kind) || kind == SemanticId::AnimatedTexture; }

int RegisterParameter(D3DXHANDLE parameter, EffectData& e, int kind) {
  // Texture kinds are handled entirely by the texture code; no entry is made here.
  if (IsTextureKind(kind)) return ParseTextureParameter(e, parameter, kind);

  D3DXPARAMETER_DESC desc{};
  if (FAILED(e.effect->GetParameterDesc(parameter, &desc))) return 1;
  // A null name becomes "", so the message text built from desc.Name always has a string to join.
  if (desc.Name == nullptr) desc.Name = "";

  ParameterEntry entry;
  entry.handle = parameter;
  entry.kind = kind;
  // Rows times columns: float4 gives 1 × 4 = 4, and float4x4 gives 16.
  entry.elementCount = static_cast<int>(desc.Rows * desc.Columns);
  entry.boolType = desc.Type == D3DXPT_BOOL;

  for (const KindAnnotations& row : kKindAnnotations) {
    if (kind < row.first || kind > row.last) continue;
    switch (row.read(e, parameter, desc, entry)) {
      case Outcome::Fail:
        return 1;
      case Outcome::Skip:
        return 0;  // never written by the plug-in
      case Outcome::Register:
        break;
    }
    break;
  }
  // Registering a handle again replaces its earlier entry.
  e.parameters.insert_or_assign(parameter, std::move(entry));
  return 0;
}
