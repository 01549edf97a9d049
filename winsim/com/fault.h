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

// For Win32 functions that report failure through GetLastError: whether this call of `method`
// should fail; if so the last error is set from the injected HRESULT (E_OUTOFMEMORY gives
// ERROR_OUTOFMEMORY).
bool Win32Fault(const char* method);

}  // namespace winsim
