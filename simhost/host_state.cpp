// The one host state of the process.
#include "simhost/host_state.h"

#include <cstring>

namespace simhost {

namespace {

HostState host;

template <class T>
void ReleaseOnce(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

HostObject::~HostObject() {
  ReleaseOnce(materials);
  ReleaseOnce(vertices);
  ReleaseOnce(indices);
}

HostObject* HostState::Find(int id) {
  for (auto* list : {&models, &accessories}) {
    for (auto& object : *list) {
      if (object->scene.id == id) return object.get();
    }
  }
  return nullptr;
}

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
  bool recording = host.calls.Enabled();
  host.models.clear();
  host.accessories.clear();
  host.draw = CurrentDraw{};
  host.repeatRequested = 0;
  host.repeatRemaining = 0;
  host.frameTime = 0;
  host.editMode = true;
  host.mainWindow = nullptr;
  host.drawnWindow = nullptr;
  host.effect = nullptr;
  // The SDK's D3DXMATRIX has a constructor that leaves it uninitialised: zero the bytes.
  std::memset(static_cast<void*>(&host.lightView), 0, sizeof host.lightView);
  host.lightProjection = host.lightViewProjection = host.lightView;
  host.calls.Clear();
  host.calls.SetEnabled(recording);
}

}  // namespace simhost
