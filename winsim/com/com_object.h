// The one COM base of winsim: QueryInterface, AddRef and Release written once, the live-object
// registry behind them, and the internal "bind" references a device holds on what is bound to it.
#pragma once

#include <atomic>
#include <string>
#include <tuple>
#include <type_traits>

#include "winsim/windef.h"

namespace winsim::com {

// Each interface names its IID and the interface it extends; QueryInterface walks that chain.
template <class I>
struct InterfaceInfo;

template <>
struct InterfaceInfo<IUnknown> {
  static const IID& Id() { return IID_IUnknown; }
  using Base = void;
};

#define WINSIM_INTERFACE(Iface, BaseIface, iid)     \
  template <>                                       \
  struct winsim::com::InterfaceInfo<Iface> {        \
    static const IID& Id() { return iid; }          \
    using Base = BaseIface;                         \
  }

template <class I>
bool Implements(REFIID riid) {
  if (riid == InterfaceInfo<I>::Id()) return true;
  using Base = typename InterfaceInfo<I>::Base;
  if constexpr (std::is_void_v<Base>) {
    return false;
  } else {
    return Implements<Base>(riid);
  }
}

// How an object counts its references.
enum class Lifetime {
  Own,          // its own count; listed by LiveObjects(); holds its parent while referenced
  Container,    // a level of a texture: every reference and binding goes to the container
  ParentOwned,  // implicit surfaces and cached objects the device owns: references go to the device
};

// The counting half of every object. A public reference (AddRef/Release) and an internal binding
// (the device or a state block holding the object) both keep it alive; the parent (the device) is
// referenced only while public references exist, as Direct3D's children reference their device.
class ObjectBase {
 public:
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;

  ULONG AddRefObject();
  ULONG ReleaseObject();
  void Bind();
  void Unbind();
  // References the application holds (for parent-owned objects too, whose references also go to
  // the parent).
  ULONG PublicRefs() const { return refs_.load(); }

  // "IDirect3DSurface9 surface#3 16x16 X8R8G8B8 refs=1": what LiveObjects() prints.
  std::string Describe() const;

 protected:
  // `parent` receives a public reference now and loses it when the public count reaches zero.
  // `container` is the object that Container and ParentOwned lifetimes forward to.
  ObjectBase(Lifetime lifetime, IUnknown* parent, ObjectBase* container);
  virtual ~ObjectBase();

  virtual const char* InterfaceName() const = 0;
  // The part between the interface name and the reference count.
  virtual std::string Details() const = 0;
  IUnknown* Parent() const { return parent_; }
  Lifetime GetLifetime() const { return lifetime_; }

 private:
  friend void DeleteObject(ObjectBase* object);
  Lifetime lifetime_;
  IUnknown* parent_;
  ObjectBase* container_;
  std::atomic<ULONG> refs_{1};
  ULONG binds_ = 0;
  unsigned long long serial_ = 0;
};

// Deletes an object whose owner (a container or the device) ends its life.
void DeleteObject(ObjectBase* object);

// The COM face: one class per object implementing every interface it is given.
template <class... Interfaces>
class ComObject : public Interfaces..., public ObjectBase {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    void* found = nullptr;
    if (riid == IID_IUnknown) {
      found = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
    } else {
      ((found == nullptr && Implements<Interfaces>(riid) ? (found = static_cast<Interfaces*>(this)) : found), ...);
    }
    if (!found) return E_NOINTERFACE;
    AddRefObject();
    *object = found;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }

 protected:
  using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  ComObject(Lifetime lifetime, IUnknown* parent, ObjectBase* container)
      : ObjectBase(lifetime, parent, container) {}
};

}  // namespace winsim::com
