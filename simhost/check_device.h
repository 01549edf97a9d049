// The Direct3D device and effect pool on which fennivar-sim's linked-in copy of the plug-in's
// code loads effects for --check and --bindings, as the plug-in loads them on the host's device.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

namespace simhost {

class CheckDevice {
 public:
  CheckDevice() = default;
  CheckDevice(const CheckDevice&) = delete;
  CheckDevice& operator=(const CheckDevice&) = delete;
  ~CheckDevice() { Release(); }

  // A default HAL device and the plug-in's effect pool; false when either cannot be made.
  bool Create();
  IDirect3DDevice9* Get() const { return device_.Get(); }
  // Forgets the effect cache and gives back the pool, the device and Direct3D.
  void Release();

 private:
  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
};

}  // namespace simhost
