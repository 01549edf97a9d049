// Resolving a file name given in an annotation: relative names are relative to the folder of
// the effect file; the file must exist and be readable.
#pragma once

#include <string>

#include "effect/EffectData.h"

// `path` receives the full path of the existing, readable file `name`, or "" after appending
// "Error: failed to open file: ..." to e.messages. The process's current directory is not used
// for relative names and never changed.
void ResolveResourcePath(const std::string& name, D3DXHANDLE parameter, EffectData& e, std::string& path);

// The full path `name` denotes when the current directory is the folder of `effectPath`;
// false when that folder cannot be determined or does not exist. Does not check `name` itself.
bool FullPathBesideEffect(const std::string& effectPath, const std::string& name, std::string& full);
