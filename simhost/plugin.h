// The plug-in as the hook library sees it: a loaded module, its entry point and its ten
// callbacks (__stdcall in the DLL). Every call is recorded in the host's call record under the
// callback's name.
#pragma once

#include <string>

#include "simhost/platform.h"

namespace simhost {

// The platform's module loader: dlopen natively (plugin_module.cpp), LoadLibrary in the Windows
// host (winhost/). Open and Close run the entry point themselves when EntryPointByLoader().
namespace module {
void* Open(const std::string& path, std::string& error);
void* Symbol(void* handle, const char* name);
// Closes the module; true when it really left the process.
bool Close(void* handle, const std::string& path);
bool EntryPointByLoader();
}  // namespace module

class Plugin {
 public:
  Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin();

  // Load the module and find the ten callbacks (and DllMain where the host calls it itself);
  // on failure says what is missing.
  bool Load(const std::string& path, std::string& error);
  // DllMain with DLL_PROCESS_ATTACH / DLL_PROCESS_DETACH; the module handle is the dlopen handle.
  // Where the loader calls the entry point (Windows) these only record the call.
  bool Attach();
  void Detach();
  // dlclose or FreeLibrary. Returns whether the module really left the process (a module that cannot be
  // unloaded keeps its globals for the next load).
  bool Unload();
  bool Loaded() const { return handle_ != nullptr; }
  HINSTANCE Module() const { return static_cast<HINSTANCE>(handle_); }

  int Initialize(IDirect3DDevice9* device);
  void Cleanup(IDirect3DDevice9* device);
  void OnBeginScene(IDirect3DDevice9* device);
  void OnEndScene(IDirect3DDevice9* device);
  void OnCreateModel(IDirect3DDevice9* device, int id, const char* path, int kind, int subsets,
                     ID3DXBuffer* materials, IUnknown* extra);
  void OnDeleteModel(IDirect3DDevice9* device, int id);
  int OnDrawPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT startVertex,
                      UINT primitiveCount);
  int OnDrawIndexedPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                             UINT minVertexIndex, UINT numVertices, UINT startIndex,
                             UINT primitiveCount);
  void OnLostDevice(IDirect3DDevice9* device);
  HRESULT OnResetDevice(IDirect3DDevice9* device);

 private:
  using DllMainFn = BOOL(__stdcall*)(HINSTANCE, DWORD, LPVOID);
  using DeviceFn = void(__stdcall*)(IDirect3DDevice9*);
  using InitializeFn = int(__stdcall*)(IDirect3DDevice9*);
  using CreateModelFn = void(__stdcall*)(IDirect3DDevice9*, int, const char*, int, int,
                                         ID3DXBuffer*, IUnknown*);
  using DeleteModelFn = void(__stdcall*)(IDirect3DDevice9*, int);
  using DrawPrimitiveFn = int(__stdcall*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT);
  using DrawIndexedPrimitiveFn = int(__stdcall*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT,
                                                 UINT, UINT, UINT);
  using ResetDeviceFn = HRESULT(__stdcall*)(IDirect3DDevice9*);

  void* handle_ = nullptr;
  std::string path_;
  DllMainFn dllMain_ = nullptr;
  InitializeFn initialize_ = nullptr;
  DeviceFn cleanup_ = nullptr;
  DeviceFn beginScene_ = nullptr;
  DeviceFn endScene_ = nullptr;
  CreateModelFn createModel_ = nullptr;
  DeleteModelFn deleteModel_ = nullptr;
  DrawPrimitiveFn drawPrimitive_ = nullptr;
  DrawIndexedPrimitiveFn drawIndexedPrimitive_ = nullptr;
  DeviceFn lostDevice_ = nullptr;
  ResetDeviceFn resetDevice_ = nullptr;
};

}  // namespace simhost
