// Vertex declarations, and the declarations a device derives from FVF codes.
#pragma once

#include <vector>

#include "d3d9/device_child.h"

namespace winsim::d3d9 {

class VertexDeclaration final : public com::ComObject<IDirect3DVertexDeclaration9>, public DeviceChild {
 public:
  // `fvf` is the code the declaration was derived from (0 for application declarations);
  // `deviceOwned` declarations live as long as the device and count references through it.
  VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf, bool deviceOwned,
                    std::string name);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return GetDeviceImpl(device); }
  HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

  DWORD Fvf() const { return fvf_; }
  const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }  // with the end marker

 protected:
  const char* InterfaceName() const override { return "IDirect3DVertexDeclaration9"; }
  std::string Details() const override;

 private:
  std::vector<D3DVERTEXELEMENT9> elements_;
  DWORD fvf_;
};

// The elements of an FVF code (ending with D3DDECL_END), or false for an invalid code.
bool ElementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* elements);
// Checks a D3DDECL_END-terminated element list; copies it with the end marker.
bool ValidElements(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* copy);

}  // namespace winsim::d3d9
