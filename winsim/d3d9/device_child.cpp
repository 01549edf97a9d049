// Device children: registration with their device and private data.
#include "d3d9/device_child.h"

#include <cstring>

#include "d3d9/device.h"

namespace winsim::d3d9 {

// Registration needs a non-null device, and the device must outlive the child, since the
// destructor calls back into it.
DeviceChild::DeviceChild(Device* device, std::string name) : device_(device), name_(std::move(name)) {
  device_->RegisterChild(this);
}

DeviceChild::~DeviceChild() { device_->UnregisterChild(this); }

// The out pointer is not cleared on failure; on success the caller gets its own reference.
HRESULT DeviceChild::GetDeviceImpl(IDirect3DDevice9** device) const {
  if (!device) return D3DERR_INVALIDCALL;
  *device = DeviceInterface(device_);
  (*device)->AddRef();
  return D3D_OK;
}

PrivateData::~PrivateData() {
  for (Entry& entry : entries_)
    if (entry.object) entry.object->Release();
}

// Any old entry under the GUID is freed first, even if the new value is then rejected, so each
// GUID has at most one entry; null data is allowed only with size 0, and with D3DSPD_IUNKNOWN the
// data holds the pointer itself, which gets a reference of its own.
HRESULT PrivateData::Set(REFGUID guid, const void* data, DWORD size, DWORD flags) {
  if (!data && size) return D3DERR_INVALIDCALL;
  Free(guid);
  Entry entry{guid, {}, nullptr};
  if (flags & D3DSPD_IUNKNOWN) {
    if (size != sizeof(IUnknown*)) return D3DERR_INVALIDCALL;
    entry.object = *static_cast<IUnknown* const*>(data);
    if (entry.object) entry.object->AddRef();
  } else {
    entry.bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  }
  entries_.push_back(std::move(entry));
  return D3D_OK;
}

HRESULT PrivateData::Get(REFGUID guid, void* data, DWORD* size) const {
  if (!size) return D3DERR_INVALIDCALL;
  for (const Entry& entry : entries_) {
    if (entry.guid != guid) continue;
    const DWORD needed = entry.object ? DWORD(sizeof(IUnknown*)) : DWORD(entry.bytes.size());
    // A null buffer is a size query.
    if (!data) {
      *size = needed;
      return D3D_OK;
    }
    // Too small: the needed size is reported and nothing is copied.
    if (*size < needed) {
      *size = needed;
      return D3DERR_MOREDATA;
    }
    if (entry.object) {
      // The caller receives a new reference along with the pointer.
      entry.object->AddRef();
      std::memcpy(data, &entry.object, sizeof entry.object);
    } else if (needed) {
      std::memcpy(data, entry.bytes.data(), needed);
    }
    *size = needed;
    return D3D_OK;
  }
  return D3DERR_NOTFOUND;
}

// Releases a held object and erases the entry; NOTFOUND when the GUID has none.
HRESULT PrivateData::Free(REFGUID guid) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->guid != guid) continue;
    if (it->object) it->object->Release();
    entries_.erase(it);
    return D3D_OK;
  }
  return D3DERR_NOTFOUND;
}

const char* PoolName(D3DPOOL pool) {
  switch (pool) {
    case D3DPOOL_DEFAULT: return "DEFAULT";
    case D3DPOOL_MANAGED: return "MANAGED";
    case D3DPOOL_SYSTEMMEM: return "SYSTEMMEM";
    case D3DPOOL_SCRATCH: return "SCRATCH";
    // Unknown pools print as "?".
    default: return "?";
  }
}

}  // namespace winsim::d3d9
