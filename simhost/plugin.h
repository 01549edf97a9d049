// The plug-in as the hook library sees it: a loaded module, its entry point and its ten
// callbacks. Every call is recorded in the host's call record under the callback's name.
#pragma once

#include <string>

#include <winsim/d3d9.h>
#include <winsim/d3dx9.h>
#include <winsim/windows.h>

namespace simhost {

class Plugin {
 public:
  Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin();

  // dlopen and find DllMain and the ten callbacks; on failure says what is missing.
  bool Load(const std::string& path, std::string& error);
  // DllMain with DLL_PROCESS_ATTACH / DLL_PROCESS_DETACH; the module handle is the dlopen handle.
  bool Attach();
  void Detach();
  // dlclose. Returns whether the module really left the process (a module that cannot be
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
  using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);
  using DeviceFn = void (*)(IDirect3DDevice9*);
  using InitializeFn = int (*)(IDirect3DDevice9*);
  using CreateModelFn = void (*)(IDirect3DDevice9*, int, const char*, int, int, ID3DXBuffer*,
                                 IUnknown*);
  using DeleteModelFn = void (*)(IDirect3DDevice9*, int);
  using DrawPrimitiveFn = int (*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT);
  using DrawIndexedPrimitiveFn = int (*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT, UINT,
                                         UINT, UINT);
  using ResetDeviceFn = HRESULT (*)(IDirect3DDevice9*);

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
