// What reading one compilation found (candidate techniques, description, classified parameters,
// technique and pass records), with every handle written as indices that name the same
// parameter, technique or pass in each clone. Kept with the compilation, so that later loads of
// the same file version copy it instead of reading the effect again. It never changes once made
// and each load gets copies of its own; parameters that own resources (textures, targets,
// animated images) are registered afresh by every load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectData.h"
#include "effect/ParseEffect.h"

// A handle of the effect as indices: a top-level parameter, a technique, or a technique's pass.
struct EffectHandleRef {
  enum Kind : uint8_t { None, Parameter, Technique, Pass };
  Kind kind = None;
  uint32_t index = 0;  // parameter or technique
  uint32_t pass = 0;   // the pass within technique `index`
};

struct ParsedParameter {
  uint32_t index = 0;              // top-level parameter
  bool registerAgain = false;      // owns resources: registered at every load as `kind`
  int kind = 0;                    // as ParameterEntry::kind
  int elementCount = 0;
  bool boolType = false;
  int objectSelector = 0;
  std::string controlName;
  std::string controlItem;
};

struct ParsedTechnique {
  EffectHandleRef technique;
  TechniqueInfo info;                      // its handles null; they come from the refs below
  std::vector<EffectHandleRef> passes;     // of info.passes
  std::vector<EffectHandleRef> commands;   // of info.commands
};

struct ParsedPass {
  EffectHandleRef pass;
  PassInfo info;                           // its command handles null
  std::vector<EffectHandleRef> commands;
};

struct ParsedEffect {
  uint32_t parameterCount = 0;
  uint32_t techniqueCount = 0;
  std::vector<EffectHandleRef> techniques;  // EffectData::techniques
  int scriptClass = ScriptClassObject;
  int scriptOrder = ScriptOrderStandard;
  std::string messages;                     // the warnings the reading wrote
  std::vector<ParsedParameter> parameters;  // in parameter order
  std::vector<ParsedTechnique> techniqueInfos;
  std::vector<ParsedPass> passInfos;
};

// The record of a reading of `e` that succeeded: `classified` from ParseEffect, the reading's
// messages from `messagesStart` on. Null when it cannot be shared: a handle that is not a
// top-level parameter, technique or pass, or warnings next to parameters registered at every
// load (their order against those parameters' own messages would be lost).
std::shared_ptr<const ParsedEffect> RecordParsedEffect(const EffectData& e,
                                                       const std::vector<ClassifiedParameter>& classified,
                                                       size_t messagesStart);

// Gives the freshly cloned `e` what ParseEffect and ParseTechniquesAndPasses would, `rc` being
// their result: 0, or 1 when the effect must not be used (a parameter registered afresh failed;
// the reasons are in e.messages). False, with `e` untouched, when the clone does not show the
// recorded parameters and techniques: the caller reads it in full.
bool ApplyParsedEffect(const ParsedEffect& parsed, EffectData& e, int& rc);
