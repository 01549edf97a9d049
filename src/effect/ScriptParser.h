// Compiling the Script annotation of a technique or pass into ScriptCommand records, with the
// names in it resolved to handles and checked for their types.
#pragma once

#include <string_view>
#include <vector>

#include "effect/EffectData.h"
#include "effect/ScriptCommand.h"

// `pass` null means a technique-level script. `commands` is emptied first and receives the
// commands that compiled. Returns 1 when the load must fail; every error and warning has been
// appended to e.messages. Linear in the length of the script.
int ParseScript(D3DXHANDLE technique, D3DXHANDLE pass, EffectData& e, std::string_view script,
                std::vector<ScriptCommand>& commands);
