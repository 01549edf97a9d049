// The Script annotation of the STANDARDSGLOBAL parameter: a list of Technique commands that
// replaces the effect's candidate techniques. White space anywhere in it is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "effect/EffectData.h"

struct EffectScriptCommand {
  std::string text;   // name=value as written (without white space)
  std::string name;
  std::string value;
};

struct EffectScriptSplit {
  std::vector<EffectScriptCommand> commands;  // the commands before any syntax error
  bool syntaxError = false;
  std::string errorText;  // the unparsable rest, up to its first ";"
};

// Normalises the script and splits it into commands, in time linear in its length.
EffectScriptSplit SplitEffectScript(std::string_view script);

// Runs the effect-level script on e.techniques (emptied first). Returns 1 when the load must
// fail; messages quote `parameterName`.
int RunEffectLevelScript(EffectData& e, std::string_view script, const std::string& parameterName);
