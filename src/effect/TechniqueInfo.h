// What a technique's annotations say about when to use it, and its compiled script.
// One per technique handle, in EffectData::techniqueInfos; rebuilt at every load.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "effect/PassMode.h"
#include "effect/ScriptCommand.h"
#include "effect/SubsetRange.h"
#include "platform/api.h"

// A pass of the technique, in order, with the index it draws as.
struct TechniquePass {
  D3DXHANDLE handle = nullptr;
  int index = 0;
};

struct TechniqueInfo {
  int passMode = PassModeObject;  // KvlPass
  bool hasScript = false;
  // -1 = any material, 0 = only materials without it, 1 = only materials with it.
  int8_t useTexture = -1;
  int8_t useSpheremap = -1;
  int8_t useToon = -1;
  bool valid = false;  // ValidateTechnique succeeded on this device
  // Neither the technique nor any of its passes has a script: a run draws the passes in order
  // and has no target to switch or put back.
  bool plain = false;
  std::vector<TechniquePass> passes;
  std::vector<ScriptCommand> commands;
  std::set<SubsetRange> subsets;  // empty = all subsets
};
