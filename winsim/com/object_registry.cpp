// The live-object registry and the reference counting of ObjectBase: every object with its own
// count is listed until it dies, so a test can see what leaked.
#include <map>
#include <mutex>

#include "com/com_object.h"
#include "com/live_objects.h"
#include "winsim/control.h"

namespace winsim::com {
namespace {

struct Registry {
  std::mutex mutex;
  unsigned long long nextSerial = 1;
  std::map<unsigned long long, const ObjectBase*> objects;  // creation order
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static object that may still release
  return *registry;
}

}  // namespace

ObjectBase::ObjectBase(Lifetime lifetime, IUnknown* parent, ObjectBase* container)
    : lifetime_(lifetime), parent_(parent), container_(container) {
  // A parent-owned object counts the references the application holds on it (they go to the
  // parent as well), so that its owner can tell when nobody holds it any more.
  if (lifetime_ == Lifetime::ParentOwned) refs_ = 0;
  if (lifetime_ != Lifetime::Own) return;
  if (parent_) parent_->AddRef();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  serial_ = registry.nextSerial++;
  registry.objects.emplace(serial_, this);
}

ObjectBase::~ObjectBase() {
  if (lifetime_ != Lifetime::Own) return;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.objects.erase(serial_);
}

ULONG ObjectBase::AddRefObject() {
  if (lifetime_ == Lifetime::Container) return container_->AddRefObject();
  if (lifetime_ == Lifetime::ParentOwned) {
    ++refs_;
    return parent_->AddRef();
  }
  ULONG refs = ++refs_;
  if (refs == 1 && parent_) parent_->AddRef();  // revived through a Get* of a bound object
  return refs;
}

ULONG ObjectBase::ReleaseObject() {
  if (lifetime_ == Lifetime::Container) return container_->ReleaseObject();
  if (lifetime_ == Lifetime::ParentOwned) {
    if (refs_.load() > 0) --refs_;
    return parent_->Release();
  }
  ULONG refs = --refs_;
  if (refs == 0) {
    // Releasing the parent may end the device, which unbinds and deletes this object: nothing
    // below may touch `this` after the parent's release.
    IUnknown* parent = parent_;
    if (binds_ == 0) delete this;
    if (parent) parent->Release();
  }
  return refs;
}

void ObjectBase::Bind() {
  if (lifetime_ == Lifetime::Container) return container_->Bind();
  if (lifetime_ == Lifetime::ParentOwned) return;
  ++binds_;
}

void ObjectBase::Unbind() {
  if (lifetime_ == Lifetime::Container) return container_->Unbind();
  if (lifetime_ == Lifetime::ParentOwned) return;
  if (--binds_ == 0 && refs_.load() == 0) delete this;
}

std::string ObjectBase::Describe() const {
  std::string text = InterfaceName();
  std::string details = Details();
  if (!details.empty()) text += " " + details;
  return text + " refs=" + std::to_string(refs_.load());
}

void DeleteObject(ObjectBase* object) { delete object; }

void ForEachLiveObject(const std::function<void(ObjectBase*)>& visit) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (const auto& [serial, object] : registry.objects) visit(const_cast<ObjectBase*>(object));
}

}  // namespace winsim::com

namespace winsim {

std::vector<std::string> LiveObjects() {
  com::Registry& registry = com::TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<std::string> lines;
  for (const auto& [serial, object] : registry.objects) lines.push_back(object->Describe());
  return lines;
}

}  // namespace winsim
