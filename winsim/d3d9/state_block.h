// IDirect3DStateBlock9: a copy of the parts of the device state its mask names, captured from
// and applied to the device.
#pragma once

#include "d3d9/device_child.h"
#include "d3d9/state.h"

namespace winsim::d3d9 {

class StateBlock final : public com::ComObject<IDirect3DStateBlock9>, public DeviceChild {
 public:
  StateBlock(Device* device, const StateMask& mask, std::string name);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return GetDeviceImpl(device); }
  HRESULT STDMETHODCALLTYPE Capture() override;
  HRESULT STDMETHODCALLTYPE Apply() override;

  DeviceState& State() { return state_; }
  StateMask& Mask() { return mask_; }
  bool BlocksReset() const override { return true; }

 protected:
  const char* InterfaceName() const override { return "IDirect3DStateBlock9"; }
  std::string Details() const override { return Name(); }

 private:
  StateMask mask_;
  DeviceState state_;
};

}  // namespace winsim::d3d9
