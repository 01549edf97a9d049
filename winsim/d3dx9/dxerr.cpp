// DXErr9: one table of the result codes the plug-in can meet, with their names and winsim's own
// short descriptions.
#include <string>

#include "d3dx9/shader_stop.h"
#include "winsim/d3dx9.h"
#include "winsim/dxerr9.h"

namespace {

// One result code, with the name and description that DXGetErrorString9A and
// DXGetErrorDescription9A return for it.
struct ErrorText {
  HRESULT code;
  const char* name;
  const char* description;
};

// Find searches front to back, so if a code were listed twice only its first entry would be used.
const ErrorText kErrors[] = {
    {S_OK, "S_OK", "The call succeeded."},
    {S_FALSE, "S_FALSE", "The call succeeded with a false result."},
    {E_NOTIMPL, "E_NOTIMPL", "The function is not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "The object does not have this interface."},
    {E_POINTER, "E_POINTER", "A pointer argument is not valid."},
    {E_ABORT, "E_ABORT", "The operation was aborted."},
    {E_FAIL, "E_FAIL", "An unspecified failure occurred."},
    {E_UNEXPECTED, "E_UNEXPECTED", "An unexpected failure occurred."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {E_INVALIDARG, "E_INVALIDARG", "An argument is not valid."},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "The texture format is not supported here."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION", "The colour operation is not supported."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG", "The colour argument is not supported."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION", "The alpha operation is not supported."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG", "The alpha argument is not supported."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS", "Too many texture operations for the device."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER", "The texture filters conflict."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE", "The texture factor value is not supported."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE", "The render states conflict."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The texture filter is not supported."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE", "The texture palettes conflict."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "The driver failed internally."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "More data is available than the buffer holds."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device is lost."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device is lost and can be reset."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "The requested feature is not available."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Not enough video memory."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The device type is not valid."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "The driver refused the call."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The device was still drawing."},
    {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN", "The format does not support automatic mipmaps."},
    {D3DXERR_CANNOTMODIFYINDEXBUFFER, "D3DXERR_CANNOTMODIFYINDEXBUFFER", "The index buffer cannot be modified."},
    {D3DXERR_INVALIDMESH, "D3DXERR_INVALIDMESH", "The mesh is not valid."},
    {D3DXERR_CANNOTATTRSORT, "D3DXERR_CANNOTATTRSORT", "Attribute sorting is not supported."},
    {D3DXERR_SKINNINGNOTSUPPORTED, "D3DXERR_SKINNINGNOTSUPPORTED", "Skinning is not supported."},
    {D3DXERR_TOOMANYINFLUENCES, "D3DXERR_TOOMANYINFLUENCES", "Too many bone influences."},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data is not valid."},
    {D3DXERR_LOADEDMESHASNODATA, "D3DXERR_LOADEDMESHASNODATA", "The loaded mesh has no data."},
    {D3DXERR_DUPLICATENAMEDFRAGMENT, "D3DXERR_DUPLICATENAMEDFRAGMENT", "A fragment with this name exists."},
    {D3DXERR_CANNOTREMOVELASTITEM, "D3DXERR_CANNOTREMOVELASTITEM", "The last item cannot be removed."},
};

// Kept per thread: a stop recorded on one thread does not change the text another thread reads. A
// thread holds this default until RecordShaderStop runs on it.
thread_local std::string shaderStopDescription = "A texture shader stopped at a limit of winsim's interpreter.";

// Linear scan; returns null for a code not in the table.
const ErrorText* Find(HRESULT hr) {
  for (const ErrorText& error : kErrors)
    if (error.code == hr) return &error;
  return nullptr;
}

}  // namespace

// Overwrites the current thread's text: a reason of "loop limit" gives "The texture shader
// stopped: loop limit.". A pointer that DXGetErrorDescription9A returned earlier on this thread no
// longer refers to the old text.
void winsim::d3dx9::RecordShaderStop(const std::string& reason) {
  shaderStopDescription = "The texture shader stopped: " + reason + ".";
}

extern "C" {

const char* WINAPI DXGetErrorString9A(HRESULT hr) {
  // kShaderStopped is tested before the table, which does not list it.
  if (hr == winsim::d3dx9::kShaderStopped) return "WINSIM_SHADERSTOPPED";
  const ErrorText* error = Find(hr);
  // Codes missing from the table are named "Unknown".
  return error ? error->name : "Unknown";
}

const char* WINAPI DXGetErrorDescription9A(HRESULT hr) {
  // The pointer stays valid until RecordShaderStop runs again on this thread or the thread ends.
  if (hr == winsim::d3dx9::kShaderStopped) return shaderStopDescription.c_str();
  const ErrorText* error = Find(hr);
  // Codes missing from the table get "n/a".
  return error ? error->description : "n/a";
}

}  // extern "C"
