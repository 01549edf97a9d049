// Reading the annotations of effect parameters: lookup by name ignoring case, and string
// annotations with a requirement level that decides what a missing or mistyped one reports.
#pragma once

#include <string>

#include "effect/EffectData.h"
#include "platform/api.h"

enum class AnnotationRequirement {
  Optional = 0,       // missing: silent
  Required = 1,       // missing or not a string: an error
  WarnIfMissing = 2,  // missing: a warning, and the annotation counts as absent
};

// The first annotation of `parameter` whose name equals `name` ignoring ASCII case, or null.
D3DXHANDLE FindAnnotation(ID3DXEffect* effect, D3DXHANDLE parameter, const char* name);

// The annotation `name` of `parameter` when it is a readable string, with its value in `text`;
// null otherwise (`text` empty), after appending the message the requirement asks for to
// e.messages.
D3DXHANDLE GetStringAnnotation(const char* name, EffectData& e, D3DXHANDLE parameter,
                               AnnotationRequirement requirement, std::string& text);

// The parameter's name from its description ("" when it cannot be read).
std::string ParameterName(ID3DXEffect* effect, D3DXHANDLE parameter);
