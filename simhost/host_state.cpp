// The one host state of the process.
#include "simhost/host_state.h"

#include <cstring>

namespace simhost {

namespace {

// Internal linkage: the rest of the program reaches this single instance only through HostNow.
HostState host;

// Nulls the slot after releasing it, so a second call on the same slot does nothing.
template <class T>
void ReleaseOnce(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

// Releases every per-subset texture and sphere map, then the materials buffer and the vertex and
// index buffers; null slots are skipped.
HostObject::~HostObject() {
  for (auto* list : {&textures, &sphereMaps}) {
    for (IDirect3DTexture9*& texture : *list) ReleaseOnce(texture);
  }
  ReleaseOnce(materials);
  ReleaseOnce(vertices);
  ReleaseOnce(indices);
}

// Models are searched before accessories and the first match wins, so an id present in both lists
// finds the model.
HostObject* HostState::Find(int id) {
  for (auto* list : {&models, &accessories}) {
    for (auto& object : *list) {
      if (object->scene.id == id) return object.get();
    }
  }
  return nullptr;
}

// Only the first bone with the step's name changes; an unknown model or name leaves everything as
// it was.
void HostState::SetBone(const BoneStep& step) {
  HostObject* object = Find(step.model);
  if (!object) return;
  for (Bone& bone : object->scene.bones) {
    if (bone.name == step.name) {
      bone.world = step.world;
      return;
    }
  }
}

void HostState::SetMorph(const MorphStep& step) {
  HostObject* object = Find(step.model);
  if (!object) return;
  for (Morph& morph : object->scene.morphs) {
    if (morph.name == step.name) {
      morph.value = step.value;
      return;
    }
  }
}

// The world matrix and each of the eight settings change only when the step carries them; a step
// with only tr set changes tr alone.
void HostState::SetAccessory(const AccessoryStep& step) {
  HostObject* object = Find(step.id);
  if (!object) return;
  SceneObject& o = object->scene;
  if (step.world) o.world = *step.world;
  for (auto [value, field] : {std::pair{step.x, &o.x}, {step.y, &o.y}, {step.z, &o.z}, {step.rx, &o.rx},
                              {step.ry, &o.ry}, {step.rz, &o.rz}, {step.si, &o.si}, {step.tr, &o.tr}}) {
    if (value) *field = *value;
  }
}

// Takes the first match, models first; later objects shift down one index, and the object's
// Direct3D resources are released when the returned pointer is dropped.
std::unique_ptr<HostObject> HostState::Remove(int id) {
  for (auto* list : {&models, &accessories}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      if ((*it)->scene.id == id) {
        std::unique_ptr<HostObject> object = std::move(*it);
        list->erase(it);
        return object;
      }
    }
  }
  return nullptr;
}

HostState& HostNow() { return host; }

void ResetHost() {
  // The enabled flag is saved before Clear and restored after it, so recording stays on or off
  // across a reset.
  bool recording = host.calls.Enabled();
  // Clearing the lists destroys each object and so releases its textures and buffers.
  host.models.clear();
  host.accessories.clear();
  host.draw = CurrentDraw{};
  host.repeatRequested = 0;
  host.repeatRemaining = 0;
  host.repeatScene = true;
  host.frameTime = 0;
  host.editMode = true;
  host.mainWindow = nullptr;
  host.drawnWindow = nullptr;
  host.effect = nullptr;
  // The SDK's D3DXMATRIX has a constructor that leaves it uninitialised: zero the bytes.
  std::memset(static_cast<void*>(&host.lightView), 0, sizeof host.lightView);
  // The other two light matrices copy the zeroed one, so all three start as zeros.
  host.lightProjection = host.lightViewProjection = host.lightView;
  host.calls.Clear();
  host.calls.SetEnabled(recording);
}

}  // namespace simhost
