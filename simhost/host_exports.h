// The functions the host executable exports (25) and the hook library's queries (14), with the
// names the plug-in looks up. fennivar-sim, test_scene and the Windows host export them from the
// executable.
#pragma once

#include "simhost/platform.h"

#ifdef _WIN32
// C linkage keeps each name unmangled, and dllexport puts it in the module's export table, so a
// lookup by the plain name finds the function.
#define SIMHOST_EXPORT extern "C" __declspec(dllexport)
#else
// Default visibility keeps the symbols exported even when the build hides symbols by default.
#define SIMHOST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The host application.
SIMHOST_EXPORT int ExpGetPmdNum();
// Each index is a position in the host's model list, not an object id; ExpGetPmdID maps one to the
// other.
SIMHOST_EXPORT int ExpGetPmdID(int index);
SIMHOST_EXPORT int ExpGetPmdOrder(int index);
SIMHOST_EXPORT bool ExpGetPmdDisp(int index);
SIMHOST_EXPORT int ExpGetPmdBoneNum(int index);
SIMHOST_EXPORT const char* ExpGetPmdBoneName(int index, int bone);
SIMHOST_EXPORT D3DMATRIX ExpGetPmdBoneWorldMat(int index, int bone);
SIMHOST_EXPORT int ExpGetPmdMorphNum(int index);
SIMHOST_EXPORT const char* ExpGetPmdMorphName(int index, int morph);
SIMHOST_EXPORT float ExpGetPmdMorphValue(int index, int morph);
// Accessories are indexed in their own list, counted apart from models.
SIMHOST_EXPORT int ExpGetAcsNum();
SIMHOST_EXPORT int ExpGetAcsID(int index);
SIMHOST_EXPORT int ExpGetAcsOrder(int index);
SIMHOST_EXPORT bool ExpGetAcsDisp(int index);
SIMHOST_EXPORT D3DMATRIX ExpGetAcsWorldMat(int index);
SIMHOST_EXPORT float ExpGetAcsX(int index);
SIMHOST_EXPORT float ExpGetAcsY(int index);
SIMHOST_EXPORT float ExpGetAcsZ(int index);
SIMHOST_EXPORT float ExpGetAcsRx(int index);
SIMHOST_EXPORT float ExpGetAcsRy(int index);
SIMHOST_EXPORT float ExpGetAcsRz(int index);
SIMHOST_EXPORT float ExpGetAcsSi(int index);
SIMHOST_EXPORT float ExpGetAcsTr(int index);
// The count set here is read back as the repetitions still remaining, not as the count requested.
SIMHOST_EXPORT void ExpSetRenderRepeatCount(int count);
SIMHOST_EXPORT int ExpGetRenderRepeatCount();

// The hook library.
SIMHOST_EXPORT HWND GetKVLMainWindow();
SIMHOST_EXPORT HWND GetDrawnWindow();
// The ID3DX and Direct3D pointers come back as plain interface pointers of the host's own objects.
SIMHOST_EXPORT ID3DXEffect* GetCurrentEffect();
SIMHOST_EXPORT float GetCurrentFrameTime();
SIMHOST_EXPORT bool IsEditMode();
SIMHOST_EXPORT int GetCurrentDrawType();
SIMHOST_EXPORT int GetCurrentModelID();
SIMHOST_EXPORT int GetCurrentSubsetIndex();
SIMHOST_EXPORT bool IsEffectFileUsed();
SIMHOST_EXPORT IDirect3DTexture9* GetTexture();
SIMHOST_EXPORT IDirect3DTexture9* GetSphereMapTexture();
SIMHOST_EXPORT int GetSphereMapMode();
SIMHOST_EXPORT bool IsToonUsed();
// __stdcall on Windows; one calling convention natively.
SIMHOST_EXPORT void __stdcall GetLightViewProjMatrix(D3DXMATRIX* view, D3DXMATRIX* projection,
                                                     D3DXMATRIX* viewProjection);

