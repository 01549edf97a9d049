// Registering and unregistering the host's objects.
#include "scene/ObjectRegistry.h"

#include <algorithm>

#include "assignment/EffectAssignmentModel.h"
#include "assignment/EffectTables.h"
#include "effect/EffectData.h"

ObjectRegistry::~ObjectRegistry() { Clear(); }

ModelData* ObjectRegistry::Register(IDirect3DDevice9* device, int id, const char* path, int kind, int subsetCount,
                                    ID3DXBuffer* materials, IUnknown* extra, EffectAssignmentModel& model) {
  // Replacing an id destroys the old object and forgets its offscreen targets before the new one
  // is appended.
  if (byId_.count(id)) Unregister(id, model);
  objects_.push_back(std::make_unique<ModelData>(device, id, path, kind, subsetCount, materials, extra));
  ModelData* object = objects_.back().get();
  byId_[id] = object;
  // The default is looked up by id, so the object is registered before it is asked for.
  std::vector<std::unique_ptr<OffScreenTarget>> dropped;
  // `dropped` receives the targets that SetMainEffect lets go of. Discarding them removes every
  // object's effects for them before they are destroyed.
  SetMainEffect(*object, model.DefaultEffectFor(*this, nullptr, id), dropped);
  DiscardOffScreenTargets(dropped);
  model.SetChanged(true);
  return object;
}

void ObjectRegistry::Unregister(int id, EffectAssignmentModel& model) {
  // "Changed" is set before the lookup, so it is set even for an id that is not registered.
  model.SetChanged(true);
  auto found = byId_.find(id);
  if (found == byId_.end()) return;
  ModelData* object = found->second;
  // Each target the object owns is forgotten by every object, the owner included, while the object
  // still exists.
  for (const auto& target : object->ownedOffScreenTargets) {
    if (ForgetOffScreenTarget(target.get())) model.SetChanged(true);
  }
  byId_.erase(found);
  auto it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
  // The object is moved out before erasing, so its destructor runs at the end of the function,
  // after it has left both `byId_` and `objects_`.
  std::unique_ptr<ModelData> doomed = std::move(*it);
  objects_.erase(it);
}

ModelData* ObjectRegistry::Find(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

bool ObjectRegistry::ForgetOffScreenTarget(const OffScreenTarget* target) {
  bool any = false;
  // `|| any` comes second, so no object is skipped once one has answered true.
  for (const auto& object : objects_) any = ::ForgetOffScreenTarget(*object, target) || any;
  return any;
}

bool ObjectRegistry::DiscardOffScreenTargets(std::vector<std::unique_ptr<OffScreenTarget>>& dropped) {
  bool any = false;
  for (const auto& target : dropped) any = ForgetOffScreenTarget(target.get()) || any;
  dropped.clear();
  return any;
}

void ObjectRegistry::Clear() {
  // Clearing the map first leaves no id pointing into destroyed objects.
  byId_.clear();
  objects_.clear();
}
