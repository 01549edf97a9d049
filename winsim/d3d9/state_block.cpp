// State blocks: Capture and Apply through the device that owns them.
#include "d3d9/state_block.h"

#include "d3d9/device.h"

namespace winsim::d3d9 {

// The block's own state starts from the defaults as if no depth buffer existed, and parts outside
// the mask keep those values.
StateBlock::StateBlock(Device* device, const StateMask& mask, std::string name)
    : com::ComObject<IDirect3DStateBlock9>(com::Lifetime::Own, DeviceUnknown(device), nullptr),
      DeviceChild(device, std::move(name)),
      mask_(mask) {
  state_.SetDefaults(false);
}

// The fault check runs first so that an injected failure returns before any state is copied.
HRESULT STDMETHODCALLTYPE StateBlock::Capture() {
  if (HRESULT hr = Fault("IDirect3DStateBlock9::Capture")) return hr;
  OwnerDevice()->CaptureInto(*this);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE StateBlock::Apply() {
  if (HRESULT hr = Fault("IDirect3DStateBlock9::Apply")) return hr;
  OwnerDevice()->ApplyFrom(*this);
  return D3D_OK;
}

}  // namespace winsim::d3d9
