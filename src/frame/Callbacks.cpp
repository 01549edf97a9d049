// The ten callbacks the hook library calls. Each one catches everything at its boundary:
// nothing may unwind into the host.
#include <exception>
#include <memory>
#include <string>

#include "assignment/MappingDialog.h"
#include "diagnostics/ErrorBox.h"
#include "diagnostics/ErrorScope.h"
#include "diagnostics/Language.h"
#include "diagnostics/LogStore.h"
#include "diagnostics/LogWindow.h"
#include "effect/EffectCacheTable.h"
#include "effect/SharedEffectResources.h"
#include "frame/DeviceReport.h"
#include "frame/HostApi.h"
#include "frame/HostMenu.h"
#include "frame/HostWindowProc.h"
#include "frame/PluginState.h"
#include "frame/Version.h"
#include "platform/api.h"
#include "platform/export.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/MouseState.h"
#include "texture/DepthStencilMap.h"
#include "texture/TextureCacheIndex.h"

namespace {

// Reports an exception that reached a callback; reporting must not throw in turn.
void ReportException(const char* callback) {
  // The bare `throw;` rethrows the exception being handled, so this must only be called from
  // inside a catch block, as every callback below does. The outer try swallows anything that
  // building or writing the message throws.
  try {
    std::string what = "unknown exception";
    try {
      throw;
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    WriteLog(std::string("Error: ") + what + " (" + callback + ")\n");
  } catch (...) {
  }
}

// Returns 0 on success and 1 on failure. The host API is loaded first because everything after
// calls through Host(). An early return leaves every later step undone.
int InitializePlugin(IDirect3DDevice9* device) {
  PluginState& plugin = Plugin();
  std::string missing;
  if (!LoadHostApi(missing)) {
    WriteLog("Error: the host does not provide " + missing + "\n");
    return 1;
  }
  const HostApi& host = Host();

  // This sets Owner().hostMainWindow, which AddHostMenu reads next, so it must come first.
  SubclassHostMainWindow(host.GetKVLMainWindow());
  if (!AddHostMenu(false)) return 1;

  // The clock restarts and all three button records are reset, so nothing is carried over from an
  // earlier session.
  CurrentFrameClock().Reset(timeGetTime());
  MouseState& mouse = CurrentMouseState();
  mouse.left = mouse.right = mouse.middle = MouseButtonRecord{};

  // Caches and shared objects are emptied before anything new is created, so a second
  // initialization starts from a clean state.
  ClearEffectCacheTable();
  ClearTextureCacheIndex();
  DepthStencilMap::Clear();
  SharedEffectResources& shared = SharedResources();
  shared.effectPool.Reset();
  shared.auxRenderTarget.Reset();
  // Without a pool effects compile unshared; that is not worth a report.
  if (SUCCEEDED(D3DXCreateEffectPool(shared.effectPool.ReleaseAndGetAddressOf())))
    CreateAuxRenderTarget(device);

  // If initialization returned before this point, both stay null. The scene callbacks then skip
  // their work and the draw callbacks pass straight through to the device.
  plugin.sceneRenderer = std::make_unique<SceneRenderer>(device);
  plugin.assignmentModel = std::make_unique<EffectAssignmentModel>(device);

  ID3DXEffect* hostEffect = host.GetCurrentEffect();
  if (!hostEffect) return 1;
  plugin.hostEffect = ComPtr<ID3DXEffect>(hostEffect);
  // The handles are looked up once, here. A parameter the host effect lacks keeps a null handle.
  plugin.hostEffectParams.Fetch(hostEffect);

  // MapToViewport reads this viewport when it maps mouse positions.
  device->GetViewport(&CurrentFrameSnapshot().viewport);

  WriteLog(std::string(kVersionText) + "\n\n");
  WriteLog(BuildDeviceReport(device) + "\n");
  return 0;
}

// RemoveHostMenu finds the menu bar through Owner().hostMainWindow, which RestoreHostWindows then
// sets to null, so the menu must go first.
void CleanupPlugin() {
  WriteLog("Terminating Fennivar...\n");
  // Its procedure and hook live in this module, and its rows name objects about to go.
  CloseMappingDialog();
  ReleaseGlobalObjects();
  ClearEffectCacheTable();
  ClearTextureCacheIndex();
  DepthStencilMap::Clear();
  RemoveHostMenu();
  RestoreHostWindows();
  WriteLog(std::string(96, '-') + "\n");
  // Its procedure and hook live in this module, which the host is about to unload.
  CloseLogWindow();
}

void BeginScene() {
  OpenErrorScope();
  PluginState& plugin = Plugin();
  // The error scope opened here is closed by EndScene.
  if (plugin.sceneRenderer && plugin.assignmentModel) plugin.sceneRenderer->BeginFrame(*plugin.assignmentModel);
  // Reset every frame so the light matrices are fetched afresh.
  CurrentFrameSnapshot().lightMatricesFetched = false;
}

void EndScene() {
  PluginState& plugin = Plugin();
  if (plugin.sceneRenderer) plugin.sceneRenderer->EndFrame();
  // The mapping dialog is refreshed only if it is open. The flag is cleared either way, so each
  // batch of changes triggers at most one refresh.
  if (plugin.assignmentModel && plugin.assignmentModel->Changed()) {
    if (MappingDialog()) RefreshMappingDialog(false);
    plugin.assignmentModel->SetChanged(false);
  }
  CloseErrorScope();
}

void CreateModel(int id, const char* path, int kind, int subsetCount, ID3DXBuffer* materials, IUnknown* extra) {
  OpenErrorScope();
  PluginState& plugin = Plugin();
  if (plugin.sceneRenderer && plugin.assignmentModel)
    plugin.sceneRenderer->RegisterObject(id, path, kind, subsetCount, materials, extra, *plugin.assignmentModel);
}

void DeleteModel(int id) {
  OpenErrorScope();
  PluginState& plugin = Plugin();
  if (plugin.sceneRenderer && plugin.assignmentModel)
    plugin.sceneRenderer->UnregisterObject(id, *plugin.assignmentModel);
}

// Everything tied to the lost device is released here, and the effect and texture caches are
// emptied so they are rebuilt after the reset.
void LostDevice() {
  PluginState& plugin = Plugin();
  WriteLog("Resetting Fennivar...");
  // The renderer's targets, surfaces and state blocks, and every object's effects.
  if (plugin.sceneRenderer) plugin.sceneRenderer->ReleaseDeviceResources();
  ClearEffectCacheTable();
  ClearTextureCacheIndex();
  SharedResources().auxRenderTarget.Reset();
}

HRESULT ResetDevice(IDirect3DDevice9* device) {
  PluginState& plugin = Plugin();
  HRESULT result = S_OK;
  if (plugin.sceneRenderer) result = plugin.sceneRenderer->RestoreDeviceResources();
  // A failure creating the auxiliary target overrides the renderer's result. Any value other than
  // S_OK, S_FALSE included, counts as failure. Example: renderer S_OK and target E_OUTOFMEMORY
  // returns E_OUTOFMEMORY and shows the box.
  if (const HRESULT hr = CreateAuxRenderTarget(device); hr != S_OK) result = hr;
  if (result == S_OK) {
    WriteLog("done.");
    return S_OK;
  }
  WriteLog("failed.");
  // The language is the one AddHostMenu chose from the host's menu.
  ShowErrorBox(UseJapanese() ? "Fennivarのリセットに失敗しました" : "Failed to reset Fennivar");
  return result;
}

}  // namespace

// An exception is reported and returns 1, the same code as an ordinary initialization failure.
FENNIVAR_CALLBACK(int) Initialize(IDirect3DDevice9* device) {
  try {
    return InitializePlugin(device);
  } catch (...) {
    ReportException("Initialize");
    return 1;
  }
}

FENNIVAR_CALLBACK(void) Cleanup(IDirect3DDevice9*) {
  try {
    CleanupPlugin();
  } catch (...) {
    ReportException("Cleanup");
  }
}

FENNIVAR_CALLBACK(void) OnBeginScene(IDirect3DDevice9*) {
  try {
    BeginScene();
  } catch (...) {
    ReportException("OnBeginScene");
  }
}

FENNIVAR_CALLBACK(void) OnEndScene(IDirect3DDevice9*) {
  try {
    EndScene();
  } catch (...) {
    ReportException("OnEndScene");
  }
}

FENNIVAR_CALLBACK(void) OnCreateModel(IDirect3DDevice9*, int id, const char* path, int kind, int subsetCount,
                                      ID3DXBuffer* materials, IUnknown* extra) {
  try {
    CreateModel(id, path, kind, subsetCount, materials, extra);
  } catch (...) {
    ReportException("OnCreateModel");
  }
}

FENNIVAR_CALLBACK(void) OnDeleteModel(IDirect3DDevice9*, int id) {
  try {
    DeleteModel(id);
  } catch (...) {
    ReportException("OnDeleteModel");
  }
}

// Without a renderer the call goes to the device unchanged. The result is 0 whatever the draw
// returned or threw.
FENNIVAR_CALLBACK(HRESULT) OnDrawPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT startVertex,
                                           UINT primitiveCount) {
  try {
    if (SceneRenderer* renderer = Plugin().sceneRenderer.get())
      renderer->DrawPrimitive(type, startVertex, primitiveCount);
    else
      device->DrawPrimitive(type, startVertex, primitiveCount);
  } catch (...) {
    ReportException("OnDrawPrimitive");
  }
  return 0;
}

FENNIVAR_CALLBACK(HRESULT) OnDrawIndexedPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type,
                                                  INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                                  UINT startIndex, UINT primitiveCount) {
  try {
    if (SceneRenderer* renderer = Plugin().sceneRenderer.get())
      renderer->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
    else
      device->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primitiveCount);
  } catch (...) {
    ReportException("OnDrawIndexedPrimitive");
  }
  return 0;
}

FENNIVAR_CALLBACK(void) OnLostDevice(IDirect3DDevice9*) {
  try {
    LostDevice();
  } catch (...) {
    ReportException("OnLostDevice");
  }
}

FENNIVAR_CALLBACK(HRESULT) OnResetDevice(IDirect3DDevice9* device) {
  try {
    return ResetDevice(device);
  } catch (...) {
    ReportException("OnResetDevice");
    // An exception becomes E_FAIL, so the host sees a failed reset.
    return E_FAIL;
  }
}
