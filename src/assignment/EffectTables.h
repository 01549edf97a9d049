// Operations on one object's effect tables: the effect it uses for a subset on the main target
// or on an offscreen target, and replacing or removing those effects. A negative subset is the
// whole object. The object owns every effect in its tables and destroys what is replaced.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ModelData;
struct EffectData;
struct OffScreenTarget;

// How an effect is written in FVM files and shown in the mapping dialog: "hide" for no effect,
// "none" for an effect without a file, else the effect's path.
std::string EffectText(const EffectData* effect);

// The subset's override on the main target, else the main effect (null: not drawn).
EffectData* GetSubsetEffect(ModelData& object, int subset);
// The subset's override on `target`, else the whole object's effect there, else null.
EffectData* GetOffScreenEffect(ModelData& object, OffScreenTarget* target, int subset);

// Installs `effect` as the main effect and destroys the old one. Unless both effects have the
// same file path (ignoring case), the object's offscreen targets belong to the old effect and
// are moved into `dropped`: the caller must remove every object's effects for them (for
// example ObjectRegistry::DiscardOffScreenTargets) before letting them go, since other
// objects' tables use them as keys. Targets that stay lose their declaration until the new
// effect is loaded and declares them again.
void SetMainEffect(ModelData& object, std::unique_ptr<EffectData> effect,
                   std::vector<std::unique_ptr<OffScreenTarget>>& dropped);

// Destroys every subset override, on the main target and on every offscreen target.
void ClearSubsetEffects(ModelData& object);

// Replaces the whole object's effect on `target` (negative subset) or the subset's override.
void SetOffScreenEffect(ModelData& object, OffScreenTarget* target, std::unique_ptr<EffectData> effect, int subset);

// Destroys the object's effects on `target`: the whole object's and every subset override.
void RemoveOffScreenEffects(ModelData& object, OffScreenTarget* target);

// Whether any subset has an override, on any target.
bool HasSubsetEffects(const ModelData& object);

// Whether the object's main effect runs as pre- or post-processing (ScriptOrder other than
// standard): assignments and offscreen defaults pass such objects over.
bool CarriesSceneEffect(const ModelData& object);

// Removes every trace of `target` from the object's tables (keys included), for a target that
// is about to be destroyed; true when the object had any effect entry for it.
bool ForgetOffScreenTarget(ModelData& object, const OffScreenTarget* target);
