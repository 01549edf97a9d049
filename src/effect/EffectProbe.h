// Testing an effect file before it is assigned, and learning its ScriptOrder.
#pragma once

#include <string>

// Loads `path` once as a probe (no textures, no hardware check of techniques). True with the
// effect's ScriptOrder in `order`; false after the failure was logged and shown.
bool ProbeEffectFile(const std::string& path, int& order);
