// An internal reference from device state to an object: keeps the object alive without
// changing the reference count the application sees, as Direct3D's bindings do.
#pragma once

#include "com/com_object.h"

namespace winsim::d3d9 {

template <class I>
class Binding {
 public:
  Binding() = default;
  Binding(const Binding& other) { Reset(other.iface_); }
  Binding& operator=(const Binding& other) {
    Reset(other.iface_);
    return *this;
  }
  ~Binding() { Reset(nullptr); }

  void Reset(I* iface) {
    if (iface == iface_) return;
    com::ObjectBase* object = iface ? dynamic_cast<com::ObjectBase*>(iface) : nullptr;
    if (object) object->Bind();
    com::ObjectBase* old = object_;
    iface_ = iface;
    object_ = object;
    if (old) old->Unbind();  // last, since it may end the old object
  }
  I* get() const { return iface_; }
  explicit operator bool() const { return iface_ != nullptr; }

 private:
  I* iface_ = nullptr;
  com::ObjectBase* object_ = nullptr;
};

}  // namespace winsim::d3d9
