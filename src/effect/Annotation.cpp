// Annotation lookup and string annotations with their messages.
#include "effect/Annotation.h"

#include "effect/AsciiCase.h"

D3DXHANDLE FindAnnotation(ID3DXEffect* effect, D3DXHANDLE parameter, const char* name) {
  D3DXPARAMETER_DESC desc{};
  if (effect == nullptr || FAILED(effect->GetParameterDesc(parameter, &desc))) return nullptr;
  // Checks every annotation by index and returns the first whose name matches ignoring ASCII case;
  // an annotation that cannot be read is skipped, and the search goes on.
  for (UINT i = 0; i < desc.Annotations; ++i) {
    D3DXHANDLE annotation = effect->GetAnnotation(parameter, i);
    D3DXPARAMETER_DESC annotationDesc{};
    if (annotation == nullptr || FAILED(effect->GetParameterDesc(annotation, &annotationDesc))) continue;
    if (annotationDesc.Name != nullptr && EqualsIgnoreCase(annotationDesc.Name, name)) return annotation;
  }
  return nullptr;
}

std::string ParameterName(ID3DXEffect* effect, D3DXHANDLE parameter) {
  D3DXPARAMETER_DESC desc{};
  // The name is only used inside messages, so any failure gives an empty name rather than an
  // error.
  if (effect == nullptr || FAILED(effect->GetParameterDesc(parameter, &desc)) || desc.Name == nullptr) return {};
  return desc.Name;
}

D3DXHANDLE GetStringAnnotation(const char* name, EffectData& e, D3DXHANDLE parameter,
                               AnnotationRequirement requirement, std::string& text) {
  // Cleared first, so every null return leaves text empty.
  text.clear();
  ID3DXEffect* effect = e.effect.Get();
  D3DXHANDLE annotation = FindAnnotation(effect, parameter, name);
  // A missing annotation is reported by requirement: Required adds an error, WarnIfMissing adds a
  // warning, and Optional adds nothing.
  if (annotation == nullptr) {
    if (requirement == AnnotationRequirement::Required) {
      e.messages += "Error: annotation '" + std::string(name) + "' is not found. (parameter: " +
                    ParameterName(effect, parameter) + ")\n";
    } else if (requirement == AnnotationRequirement::WarnIfMissing) {
      e.messages += "Warning: annotation '" + std::string(name) + "' is not found. ignored. (parameter: " +
                    ParameterName(effect, parameter) + ")\n";
    }
    return nullptr;
  }
  const char* value = nullptr;
  // A found annotation whose value is not a readable string falls through to the type message
  // below.
  if (SUCCEEDED(effect->GetString(annotation, &value)) && value != nullptr) {
    text = value;
    return annotation;
  }
  // Unlike a missing one, a mistyped annotation is never silent: Optional and WarnIfMissing both
  // add the "ignored" warning.
  if (requirement == AnnotationRequirement::Required) {
    e.messages += "Error: type of annotation '" + std::string(name) + "' is invalid. (parameter: " +
                  ParameterName(effect, parameter) + ")\n";
  } else {
    e.messages += "Warning: type of annotation '" + std::string(name) + "' is invalid. ignored. (parameter: " +
                  ParameterName(effect, parameter) + ")\n";
  }
  return nullptr;
}
