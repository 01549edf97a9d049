// Vertex and index buffers: bytes that are locked by range.
#pragma once

#include <vector>

#include "d3d9/device_child.h"

namespace winsim::d3d9 {

template <class Iface, class Desc>
class Buffer : public Resource<Iface> {
 public:
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD) override {
    // The out pointer is cleared first, so a caller sees null on every failure, an injected one
    // included.
    if (data) *data = nullptr;
    if (HRESULT hr = Fault(lockName_)) return hr;
    if (!data) return D3DERR_INVALIDCALL;
    // A size of 0 means "to the end" and only checks the offset. For a 64-byte buffer, offset 64
    // with size 0 passes and gives the end pointer, while offset 60 with size 8 is refused.
    if (offset > bytes_.size() || (size && offset + size > bytes_.size())) return D3DERR_INVALIDCALL;
    *data = bytes_.data() + offset;
    // Locks nest: each Lock is matched by one Unlock. The data is handed out in place, so nothing
    // is copied back on Unlock.
    ++locks_;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock() override {
    if (HRESULT hr = Fault(unlockName_)) return hr;
    if (locks_ == 0) return D3D_OK;  // Direct3D tolerates an extra unlock of a buffer
    --locks_;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  const Desc& Description() const { return desc_; }

 protected:
  // `lockName` and `unlockName` are kept as raw pointers, so they must outlive the buffer; the
  // subclasses pass string literals.
  Buffer(Device* device, D3DRESOURCETYPE type, const Desc& desc, std::string name, const char* lockName,
         const char* unlockName)
      : Resource<Iface>(device, com::Lifetime::Own, nullptr, type, desc.Pool, std::move(name)),
        desc_(desc),
        bytes_(desc.Size, 0),
        lockName_(lockName),
        unlockName_(unlockName) {}
  // The name, the size in bytes and the pool: the part LiveObjects prints between the interface
  // name and the reference count.
  std::string Details() const override {
    return this->Name() + " " + std::to_string(desc_.Size) + " bytes " + PoolName(desc_.Pool);
  }

 private:
  Desc desc_;
  std::vector<uint8_t> bytes_;
  int locks_ = 0;
  const char* lockName_;
  const char* unlockName_;
};

class VertexBuffer final : public Buffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> {
 public:
  VertexBuffer(Device* device, const D3DVERTEXBUFFER_DESC& desc, std::string name)
      : Buffer(device, D3DRTYPE_VERTEXBUFFER, desc, std::move(name), "IDirect3DVertexBuffer9::Lock",
               "IDirect3DVertexBuffer9::Unlock") {}

 protected:
  const char* InterfaceName() const override { return "IDirect3DVertexBuffer9"; }
};

class IndexBuffer final : public Buffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> {
 public:
  IndexBuffer(Device* device, const D3DINDEXBUFFER_DESC& desc, std::string name)
      : Buffer(device, D3DRTYPE_INDEXBUFFER, desc, std::move(name), "IDirect3DIndexBuffer9::Lock",
               "IDirect3DIndexBuffer9::Unlock") {}

 protected:
  const char* InterfaceName() const override { return "IDirect3DIndexBuffer9"; }
};

}  // namespace winsim::d3d9
