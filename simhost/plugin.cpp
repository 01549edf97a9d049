// Loading the plug-in module and calling its callbacks.
#include "simhost/plugin.h"

#include "simhost/host_state.h"

namespace simhost {

namespace {

// Casts the symbol to the callback's pointer type; a name not found leaves the pointer null and is
// added to the blank-separated missing list, e.g. "Cleanup OnEndScene".
template <class Function>
void Find(void* handle, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(module::Symbol(handle, name));
  if (!function) missing += (missing.empty() ? "" : " ") + std::string(name);
}

}  // namespace

Plugin::~Plugin() { Unload(); }

bool Plugin::Load(const std::string& path, std::string& error) {
  // Any module already loaded is released first, so one Plugin holds at most one module.
  Unload();
  handle_ = module::Open(path, error);
  if (!handle_) return false;
  path_ = path;
  std::string missing;
  // DllMain is required only where the host calls it itself; where the loader runs it, dllMain_
  // stays null.
  if (!module::EntryPointByLoader()) Find(handle_, "DllMain", dllMain_, missing);
  Find(handle_, "Initialize", initialize_, missing);
  Find(handle_, "Cleanup", cleanup_, missing);
  Find(handle_, "OnBeginScene", beginScene_, missing);
  Find(handle_, "OnEndScene", endScene_, missing);
  Find(handle_, "OnCreateModel", createModel_, missing);
  Find(handle_, "OnDeleteModel", deleteModel_, missing);
  Find(handle_, "OnDrawPrimitive", drawPrimitive_, missing);
  Find(handle_, "OnDrawIndexedPrimitive", drawIndexedPrimitive_, missing);
  Find(handle_, "OnLostDevice", lostDevice_, missing);
  Find(handle_, "OnResetDevice", resetDevice_, missing);
  // All or nothing: on any missing export the module is closed again, so after a true return every
  // callback pointer is set and the forwarding methods below call them unchecked; they must only
  // be called after Load returned true.
  if (!missing.empty()) {
    error = "the plug-in " + path + " does not export: " + missing;
    Unload();
    return false;
  }
  return true;
}

bool Plugin::Attach() {
  HostNow().calls.Add("DllMain", DLL_PROCESS_ATTACH);
  // The call is recorded whether or not DllMain runs; with no dllMain_ the attach counts as
  // successful.
  return !dllMain_ || dllMain_(Module(), DLL_PROCESS_ATTACH, nullptr) != FALSE;
}

void Plugin::Detach() {
  HostNow().calls.Add("DllMain", DLL_PROCESS_DETACH);
  if (dllMain_) dllMain_(Module(), DLL_PROCESS_DETACH, nullptr);
}

bool Plugin::Unload() {
  // Nothing loaded counts as unloaded. The handle and pointers are cleared before Close, so
  // Loaded() is already false while the module closes, and Close gets the saved handle with path_.
  if (!handle_) return true;
  void* handle = handle_;
  handle_ = nullptr;
  dllMain_ = nullptr;
  initialize_ = nullptr;
  cleanup_ = beginScene_ = endScene_ = lostDevice_ = nullptr;
  createModel_ = nullptr;
  deleteModel_ = nullptr;
  drawPrimitive_ = nullptr;
  drawIndexedPrimitive_ = nullptr;
  resetDevice_ = nullptr;
  return module::Close(handle, path_);
}

int Plugin::Initialize(IDirect3DDevice9* device) {
  HostNow().calls.Add("Initialize");
  return initialize_(device);
}

void Plugin::Cleanup(IDirect3DDevice9* device) {
  HostNow().calls.Add("Cleanup");
  cleanup_(device);
}

void Plugin::OnBeginScene(IDirect3DDevice9* device) {
  HostNow().calls.Add("OnBeginScene");
  beginScene_(device);
}

void Plugin::OnEndScene(IDirect3DDevice9* device) {
  HostNow().calls.Add("OnEndScene");
  endScene_(device);
}

void Plugin::OnCreateModel(IDirect3DDevice9* device, int id, const char* path, int kind,
                           int subsets, ID3DXBuffer* materials, IUnknown* extra) {
  // The id is recorded with the name, as for OnDeleteModel; each call is recorded before the
  // plug-in's callback runs.
  HostNow().calls.Add("OnCreateModel", id);
  createModel_(device, id, path, kind, subsets, materials, extra);
}

void Plugin::OnDeleteModel(IDirect3DDevice9* device, int id) {
  HostNow().calls.Add("OnDeleteModel", id);
  deleteModel_(device, id);
}

int Plugin::OnDrawPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT startVertex,
                            UINT primitiveCount) {
  HostNow().calls.Add("OnDrawPrimitive");
  return drawPrimitive_(device, type, startVertex, primitiveCount);
}

int Plugin::OnDrawIndexedPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type,
                                   INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                   UINT startIndex, UINT primitiveCount) {
  HostNow().calls.Add("OnDrawIndexedPrimitive");
  return drawIndexedPrimitive_(device, type, baseVertexIndex, minVertexIndex, numVertices,
                               startIndex, primitiveCount);
}

void Plugin::OnLostDevice(IDirect3DDevice9* device) {
  HostNow().calls.Add("OnLostDevice");
  lostDevice_(device);
}

HRESULT Plugin::OnResetDevice(IDirect3DDevice9* device) {
  HostNow().calls.Add("OnResetDevice");
  return resetDevice_(device);
}

}  // namespace simhost
