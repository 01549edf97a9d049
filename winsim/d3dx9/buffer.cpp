// ID3DXBuffer: a block of bytes D3DX hands out (compiler messages, shader code).
#include <vector>

#include "com/fault.h"
#include "d3dx9/interfaces.h"

namespace winsim::d3dx9 {
namespace {

// Holds a zero-filled byte block whose size is fixed at creation; the buffer owns its reference
// count.
class Buffer final : public com::ComObject<ID3DXBuffer> {
 public:
  explicit Buffer(DWORD size) : ComObject(com::Lifetime::Own, nullptr, nullptr), bytes_(size, 0) {}
  // A zero-sized buffer reports a null pointer.
  LPVOID STDMETHODCALLTYPE GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD STDMETHODCALLTYPE GetBufferSize() override { return DWORD(bytes_.size()); }

 protected:
  const char* InterfaceName() const override { return "ID3DXBuffer"; }
  std::string Details() const override { return std::to_string(bytes_.size()) + " bytes"; }

 private:
  std::vector<BYTE> bytes_;
};

}  // namespace
}  // namespace winsim::d3dx9

// The out pointer is cleared first. A fault is returned before the null check, and an exception
// from the allocation is reported as E_OUTOFMEMORY.
extern "C" HRESULT WINAPI D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer) {
  if (buffer) *buffer = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateBuffer")) return hr;
  if (!buffer) return D3DERR_INVALIDCALL;
  try {
    *buffer = new winsim::d3dx9::Buffer(size);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}
