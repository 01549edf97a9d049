// The host's 25 exported functions and the hook library's 14 query functions, found by name
// in the modules of the process.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"

struct HostApi {
  // The host executable (cdecl).
  int(__cdecl* ExpGetPmdNum)() = nullptr;
  int(__cdecl* ExpGetPmdID)(int index) = nullptr;
  int(__cdecl* ExpGetPmdOrder)(int index) = nullptr;
  bool(__cdecl* ExpGetPmdDisp)(int index) = nullptr;
  int(__cdecl* ExpGetPmdBoneNum)(int index) = nullptr;
  const char*(__cdecl* ExpGetPmdBoneName)(int index, int bone) = nullptr;
  D3DMATRIX(__cdecl* ExpGetPmdBoneWorldMat)(int index, int bone) = nullptr;
  int(__cdecl* ExpGetPmdMorphNum)(int index) = nullptr;
  const char*(__cdecl* ExpGetPmdMorphName)(int index, int morph) = nullptr;
  float(__cdecl* ExpGetPmdMorphValue)(int index, int morph) = nullptr;
  int(__cdecl* ExpGetAcsNum)() = nullptr;
  int(__cdecl* ExpGetAcsID)(int index) = nullptr;
  int(__cdecl* ExpGetAcsOrder)(int index) = nullptr;
  bool(__cdecl* ExpGetAcsDisp)(int index) = nullptr;
  D3DMATRIX(__cdecl* ExpGetAcsWorldMat)(int index) = nullptr;
  float(__cdecl* ExpGetAcsX)(int index) = nullptr;
  float(__cdecl* ExpGetAcsY)(int index) = nullptr;
  float(__cdecl* ExpGetAcsZ)(int index) = nullptr;
  float(__cdecl* ExpGetAcsRx)(int index) = nullptr;
  float(__cdecl* ExpGetAcsRy)(int index) = nullptr;
  float(__cdecl* ExpGetAcsRz)(int index) = nullptr;
  float(__cdecl* ExpGetAcsSi)(int index) = nullptr;
  float(__cdecl* ExpGetAcsTr)(int index) = nullptr;
  void(__cdecl* ExpSetRenderRepeatCount)(int count) = nullptr;
  int(__cdecl* ExpGetRenderRepeatCount)() = nullptr;

  // The hook library (cdecl, but for GetLightViewProjMatrix).
  HWND(__cdecl* GetKVLMainWindow)() = nullptr;
  HWND(__cdecl* GetDrawnWindow)() = nullptr;
  ID3DXEffect*(__cdecl* GetCurrentEffect)() = nullptr;
  float(__cdecl* GetCurrentFrameTime)() = nullptr;
  bool(__cdecl* IsEditMode)() = nullptr;
  int(__cdecl* GetCurrentDrawType)() = nullptr;
  int(__cdecl* GetCurrentModelID)() = nullptr;
  int(__cdecl* GetCurrentSubsetIndex)() = nullptr;
  bool(__cdecl* IsEffectFileUsed)() = nullptr;
  IDirect3DTexture9*(__cdecl* GetTexture)() = nullptr;
  IDirect3DTexture9*(__cdecl* GetSphereMapTexture)() = nullptr;
  int(__cdecl* GetSphereMapMode)() = nullptr;
  bool(__cdecl* IsToonUsed)() = nullptr;
  void(__stdcall* GetLightViewProjMatrix)(D3DXMATRIX* view, D3DXMATRIX* projection,
                                         D3DXMATRIX* viewProjection) = nullptr;
};

// The functions found by the last LoadHostApi; all null before.
const HostApi& Host();

// The executable first, then every module of the process.
std::vector<HMODULE> ProcessModules();

// Finds every function by name in the first of `modules` that exports it (by default the
// process's modules). On failure lists the missing names in `missing` (blank-separated) and
// leaves every pointer null, so nothing is ever called through a half-filled table.
bool LoadHostApi(const std::vector<HMODULE>& modules, std::string& missing);
bool LoadHostApi(std::string& missing);
