// Which effect each object uses on each render target: the assignments waiting for the next
// frame, the default value for objects without an effect file of their own name, and the
// "changed" flag that asks the mapping dialog to refresh.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/api.h"

struct EffectData;
struct OffScreenTarget;
class ModelData;
class ObjectRegistry;

// A queued request for the main render target; subset -1 (any negative) is the whole object.
struct MainAssignment {
  int objectId = 0;
  std::string value;  // "hide", "none", "inherit" or an effect file path
  int subset = -1;
};

// A queued request for the offscreen target (ownerId, targetName).
struct OffScreenAssignment {
  int ownerId = 0;
  std::string targetName;
  int objectId = 0;
  std::string value;
  int subset = -1;
};

// A request turned into the effect it asks for (null hides). `position` is the request's
// place in its queue, so that both kinds of request can be applied in the order they came.
struct ResolvedEffect {
  int objectId = 0;
  std::unique_ptr<EffectData> effect;
  int subset = -1;
  size_t position = 0;
};

// An "inherit" request: the override of `subset` goes away.
struct ResolvedInherit {
  int objectId = 0;
  int subset = -1;
  size_t position = 0;
};

class EffectAssignmentModel {
 public:
  explicit EffectAssignmentModel(IDirect3DDevice9* device);
  ~EffectAssignmentModel();
  EffectAssignmentModel(const EffectAssignmentModel&) = delete;
  EffectAssignmentModel& operator=(const EffectAssignmentModel&) = delete;

  IDirect3DDevice9* Device() const { return device_.Get(); }
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  // The value of an object whose own-name effect file does not exist; "none" at start.
  const std::string& DefaultValue() const { return defaultValue_; }
  void SetDefaultValue(std::string value) { defaultValue_ = std::move(value); }

  // Queue a request; it takes effect at the next frame update. Later requests win.
  void AddMainAssignment(const std::string& value, int objectId, int subset);
  void AddOffScreenAssignment(const std::string& targetName, int ownerId, int objectId,
                              const std::string& value, int subset);
  const std::vector<MainAssignment>& MainAssignments() const { return mainAssignments_; }
  const std::vector<OffScreenAssignment>& OffScreenAssignments() const { return offScreenAssignments_; }
  void ClearPendingAssignments();

  // The registered objects in registry order; `excludeSceneEffects` leaves out those whose
  // main effect has a ScriptClass other than object.
  static std::vector<ModelData*> ListObjects(const ObjectRegistry& registry, bool excludeSceneEffects);
  // The scene's offscreen targets (`owned`: what the frame collected); `declaredOnly` keeps
  // those whose owner's effect still declares them.
  static std::vector<OffScreenTarget*> ListOffScreenTargets(const std::vector<OffScreenTarget*>& owned,
                                                            bool declaredOnly);

  // The queued requests for `target` (null: the main target) whose objects are registered, in
  // queue order: "inherit" requests in `inherits`, every other one made into its effect.
  void ResolveAssignments(const ObjectRegistry& registry, const OffScreenTarget* target,
                          std::vector<ResolvedEffect>& effects, std::vector<ResolvedInherit>& inherits) const;

  // "" and "hide": null; "none": an effect with no file; anything else: an effect of that path.
  std::unique_ptr<EffectData> MakeAssignedEffect(const std::string& value) const;

  // The value object `objectId` gets by default on `target` (null: the main target): its own
  // name's effect file, a [name.fx] in its file name, or the target's DefaultEffect rules.
  // An empty main-target value shows an error box.
  std::string DefaultEffectValue(const ObjectRegistry& registry, const OffScreenTarget* target,
                                 int objectId) const;
  std::unique_ptr<EffectData> DefaultEffectFor(const ObjectRegistry& registry, const OffScreenTarget* target,
                                               int objectId) const;

 private:
  ComPtr<IDirect3DDevice9> device_;
  std::vector<MainAssignment> mainAssignments_;
  std::vector<OffScreenAssignment> offScreenAssignments_;
  std::string defaultValue_ = "none";
  bool changed_ = false;
};
