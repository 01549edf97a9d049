// What every object a device creates shares: its device, its trace name, its private data, and
// for resources the IDirect3DResource9 methods.
#pragma once

#include <string>
#include <vector>

#include "com/com_object.h"
#include "com/fault.h"
#include "d3d9/interfaces.h"

namespace winsim::d3d9 {

class Device;

// The device as the parent every child references (defined with the device).
IUnknown* DeviceUnknown(Device* device);
IDirect3DDevice9* DeviceInterface(Device* device);

class DeviceChild {
 public:
  Device* OwnerDevice() const { return device_; }
  const std::string& Name() const { return name_; }
  // Explicit default-pool resources and state blocks: Reset fails while they live.
  virtual bool BlocksReset() const { return false; }

 protected:
  DeviceChild(Device* device, std::string name);
  virtual ~DeviceChild();
  HRESULT GetDeviceImpl(IDirect3DDevice9** device) const;

 private:
  Device* device_;
  std::string name_;
};

// SetPrivateData and friends: bytes, or a referenced IUnknown with D3DSPD_IUNKNOWN.
class PrivateData {
 public:
  ~PrivateData();
  HRESULT Set(REFGUID guid, const void* data, DWORD size, DWORD flags);
  HRESULT Get(REFGUID guid, void* data, DWORD* size) const;
  HRESULT Free(REFGUID guid);

 private:
  struct Entry {
    GUID guid;
    std::vector<BYTE> bytes;
    IUnknown* object = nullptr;
  };
  std::vector<Entry> entries_;
};

template <class Iface>
class Resource : public com::ComObject<Iface>, public DeviceChild {
 public:
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return GetDeviceImpl(device); }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override {
    return privateData_.Set(guid, data, size, flags);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override {
    return privateData_.Get(guid, data, size);
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return privateData_.Free(guid); }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override {
    if (pool_ != D3DPOOL_MANAGED) return 0;  // only managed resources have a priority
    DWORD old = priority_;
    priority_ = priority;
    return old;
  }
  DWORD STDMETHODCALLTYPE GetPriority() override { return pool_ == D3DPOOL_MANAGED ? priority_ : 0; }
  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return type_; }

  D3DPOOL Pool() const { return pool_; }
  bool BlocksReset() const override {
    return pool_ == D3DPOOL_DEFAULT && this->GetLifetime() == com::Lifetime::Own;
  }

 protected:
  Resource(Device* device, com::Lifetime lifetime, com::ObjectBase* container, D3DRESOURCETYPE type,
           D3DPOOL pool, std::string name)
      : com::ComObject<Iface>(lifetime, DeviceUnknown(device), container),
        DeviceChild(device, std::move(name)),
        type_(type),
        pool_(pool) {}

 private:
  D3DRESOURCETYPE type_;
  D3DPOOL pool_;
  DWORD priority_ = 0;
  PrivateData privateData_;
};

const char* PoolName(D3DPOOL pool);

}  // namespace winsim::d3d9
