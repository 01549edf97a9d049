// The plug-in's global state: one instance, created by Initialize in this order and released
// by Cleanup, device loss and reset.
#pragma once

#include <memory>

#include "assignment/EffectAssignmentModel.h"
#include "frame/HostEffectParams.h"
#include "platform/ComPtr.h"
#include "platform/api.h"
#include "scene/SceneRenderer.h"

struct PluginState {
  ULONG_PTR gdiplusToken = 0;

  WNDPROC previousMainWindowProc = nullptr;
  HMENU popupMenu = nullptr;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  std::unique_ptr<EffectAssignmentModel> assignmentModel;
  ComPtr<ID3DXEffect> hostEffect;
  HostEffectParams hostEffectParams;
  HWND drawnWindow = nullptr;
  WNDPROC previousDrawnWindowProc = nullptr;
};

PluginState& Plugin();

// Releases what Initialize created from step 4 on, the assignment model first.
void ReleaseGlobalObjects();
