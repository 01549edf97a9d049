// Vertex and pixel shader objects: the function token stream they were created from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "d3d9/device_child.h"
#include "fx/LaneProgram.h"

namespace winsim::d3d9 {

template <class Iface>
class Shader : public com::ComObject<Iface>, public DeviceChild {
 public:
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return GetDeviceImpl(device); }
  HRESULT STDMETHODCALLTYPE GetFunction(void* data, UINT* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    const UINT bytes = UINT(tokens_.size() * sizeof(DWORD));
    if (!data) {
      *size = bytes;
      return D3D_OK;
    }
    if (*size < bytes) return D3DERR_INVALIDCALL;
    std::copy(tokens_.begin(), tokens_.end(), static_cast<DWORD*>(data));
    *size = bytes;
    return D3D_OK;
  }
  DWORD Version() const { return tokens_.empty() ? 0 : tokens_[0]; }

  // The lane code draws run: what the effect framework compiled for the shader, or the reason
  // it could not. Shaders made from bare tokens have neither and are not run.
  void AttachProgram(std::shared_ptr<const fx::lane::Program> program, std::string error) {
    program_ = std::move(program);
    error_ = std::move(error);
  }
  const std::shared_ptr<const fx::lane::Program>& Program() const { return program_; }
  const std::string& ProgramError() const { return error_; }
  // Whether a draw has reported that the shader cannot run: that is said once.
  bool reported = false;

 protected:
  Shader(Device* device, std::vector<DWORD> tokens, std::string name)
      : com::ComObject<Iface>(com::Lifetime::Own, DeviceUnknown(device), nullptr),
        DeviceChild(device, std::move(name)),
        tokens_(std::move(tokens)) {}
  std::string Details() const override { return Name(); }

 private:
  std::vector<DWORD> tokens_;
  std::shared_ptr<const fx::lane::Program> program_;
  std::string error_;
};

class VertexShader final : public Shader<IDirect3DVertexShader9> {
 public:
  VertexShader(Device* device, std::vector<DWORD> tokens, std::string name)
      : Shader(device, std::move(tokens), std::move(name)) {}

 protected:
  const char* InterfaceName() const override { return "IDirect3DVertexShader9"; }
};

class PixelShader final : public Shader<IDirect3DPixelShader9> {
 public:
  PixelShader(Device* device, std::vector<DWORD> tokens, std::string name)
      : Shader(device, std::move(tokens), std::move(name)) {}

 protected:
  const char* InterfaceName() const override { return "IDirect3DPixelShader9"; }
};

// The tokens of a shader function up to and including its end token; false when the stream does
// not start with a version token of the expected kind (0xFFFE vertex, 0xFFFF pixel).
bool CopyShaderTokens(const DWORD* function, DWORD kind, std::vector<DWORD>* tokens);

}  // namespace winsim::d3d9
