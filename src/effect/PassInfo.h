// A pass of a technique: its index within the technique and its compiled Script annotation.
// One per pass handle, in EffectData::passInfos; rebuilt at every load.
#pragma once

#include <vector>

#include "effect/ScriptCommand.h"

struct PassInfo {
  int passIndex = 0;
  bool hasScript = false;
  std::vector<ScriptCommand> commands;
};
