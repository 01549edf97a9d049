// Every model and accessory the host has loaded, as ModelData: in creation order and by the
// host's object id. Registration gives a new object its default main effect.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/api.h"
#include "scene/ModelData.h"

class EffectAssignmentModel;

class ObjectRegistry {
 public:
  ObjectRegistry() = default;
  ~ObjectRegistry();
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  // OnCreateModel: creates the object (referencing the device and both interfaces), appends
  // it, gives it the default main effect and sets "changed". An id registered already is
  // unregistered first, so that one id always names one object.
  ModelData* Register(IDirect3DDevice9* device, int id, const char* path, int kind, int subsetCount,
                      ID3DXBuffer* materials, IUnknown* extra, EffectAssignmentModel& model);
  // OnDeleteModel: sets "changed", removes every other object's effects for the targets the
  // object owns, and destroys it. An unknown id only sets "changed".
  void Unregister(int id, EffectAssignmentModel& model);

  ModelData* Find(int id) const;
  const std::vector<std::unique_ptr<ModelData>>& Objects() const { return objects_; }

  // Removes every object's effects for `target`, which is about to be destroyed; true when
  // any object had one.
  bool ForgetOffScreenTarget(const OffScreenTarget* target);
  // Forgets each of `dropped` (see SetMainEffect) everywhere, then destroys them; true when
  // any object had an effect for one of them.
  bool DiscardOffScreenTargets(std::vector<std::unique_ptr<OffScreenTarget>>& dropped);

  // Destroys every object (Cleanup).
  void Clear();

 private:
  std::vector<std::unique_ptr<ModelData>> objects_;
  std::unordered_map<int, ModelData*> byId_;
};
