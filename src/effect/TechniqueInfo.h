// What a technique's annotations say about when to use it, and its compiled script.
// One per technique handle, in EffectData::techniqueInfos; rebuilt at every load.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "effect/PassMode.h"
#include "effect/ScriptCommand.h"
#include "effect/SubsetRange.h"

struct TechniqueInfo {
  int passMode = PassModeObject;  // KvlPass
  bool hasScript = false;
  // -1 = any material, 0 = only materials without it, 1 = only materials with it.
  int8_t useTexture = -1;
  int8_t useSpheremap = -1;
  int8_t useToon = -1;
  bool valid = false;  // ValidateTechnique succeeded on this device
  std::vector<ScriptCommand> commands;
  std::set<SubsetRange> subsets;  // empty = all subsets
};
