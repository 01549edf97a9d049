// Fault injection: every winsim entry point asks here first whether this call should fail.
#pragma once

#include "winsim/windef.h"

namespace winsim {

// The HRESULT injected for this call of `method` ("IDirect3DDevice9::CreateRenderTarget",
// "D3DXCreateEffectPool"), or S_OK when the call should go ahead.
HRESULT Fault(const char* method);

// Aborts with a message when `method` is no fault point of the list that scenes are checked
// against (fault_methods.cpp), so that the list stays complete.
void CheckFaultPoint(const char* method);

}  // namespace winsim
