// The 39 exported functions of the fake host: an empty scene, a main window and an effect.
#include "FakeHost.h"

// C linkage keeps the names unmangled, and default visibility keeps them in the program's export
// table, so a lookup by name finds them as it would find the real host's.
#define FAKE_HOST_EXPORT extern "C" __attribute__((visibility("default")))

// A function-local static: built on first use and shared by every export and every test. Tests
// start clean by assigning FakeHost{} to it.
FakeHost& TheFakeHost() {
  static FakeHost host;
  return host;
}

namespace {
// Value-initialization zeroes all sixteen entries, so only the diagonal needs setting.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}
}  // namespace

// These scene queries describe an empty scene: zero counts, -1 for any ID, empty names, zero
// floats and identity matrices.
FAKE_HOST_EXPORT int ExpGetPmdNum() { return 0; }
FAKE_HOST_EXPORT int ExpGetPmdID(int) { return -1; }
FAKE_HOST_EXPORT int ExpGetPmdOrder(int) { return 0; }
FAKE_HOST_EXPORT bool ExpGetPmdDisp(int) { return false; }
FAKE_HOST_EXPORT int ExpGetPmdBoneNum(int) { return 0; }
FAKE_HOST_EXPORT const char* ExpGetPmdBoneName(int, int) { return ""; }
FAKE_HOST_EXPORT D3DMATRIX ExpGetPmdBoneWorldMat(int, int) { return Identity(); }
FAKE_HOST_EXPORT int ExpGetPmdMorphNum(int) { return 0; }
FAKE_HOST_EXPORT const char* ExpGetPmdMorphName(int, int) { return ""; }
FAKE_HOST_EXPORT float ExpGetPmdMorphValue(int, int) { return 0.0f; }
FAKE_HOST_EXPORT int ExpGetAcsNum() { return 0; }
FAKE_HOST_EXPORT int ExpGetAcsID(int) { return -1; }
FAKE_HOST_EXPORT int ExpGetAcsOrder(int) { return 0; }
FAKE_HOST_EXPORT bool ExpGetAcsDisp(int) { return false; }
FAKE_HOST_EXPORT D3DMATRIX ExpGetAcsWorldMat(int) { return Identity(); }
FAKE_HOST_EXPORT float ExpGetAcsX(int) { return 0.0f; }
FAKE_HOST_EXPORT float ExpGetAcsY(int) { return 0.0f; }
FAKE_HOST_EXPORT float ExpGetAcsZ(int) { return 0.0f; }
FAKE_HOST_EXPORT float ExpGetAcsRx(int) { return 0.0f; }
FAKE_HOST_EXPORT float ExpGetAcsRy(int) { return 0.0f; }
FAKE_HOST_EXPORT float ExpGetAcsRz(int) { return 0.0f; }
// ExpGetAcsSi and ExpGetAcsTr answer 1.0 instead of 0.0; HostApiTest checks ExpGetAcsSi(0) against
// 1.
FAKE_HOST_EXPORT float ExpGetAcsSi(int) { return 1.0f; }
FAKE_HOST_EXPORT float ExpGetAcsTr(int) { return 1.0f; }
// Only records the request and leaves renderRepeatCount alone, so a test sets the answer and
// checks the request separately.
FAKE_HOST_EXPORT void ExpSetRenderRepeatCount(int count) { TheFakeHost().lastRequestedRepeats = count; }
FAKE_HOST_EXPORT int ExpGetRenderRepeatCount() {
  // Each read is counted, so a test can tell how often the plug-in asked.
  ++TheFakeHost().repeatCountReads;
  return TheFakeHost().renderRepeatCount;
}

// These answers come from TheFakeHost's fields, so a test chooses the windows, effect, frame time
// and mode before the plug-in asks.
FAKE_HOST_EXPORT HWND GetKVLMainWindow() { return TheFakeHost().mainWindow; }
FAKE_HOST_EXPORT HWND GetDrawnWindow() { return TheFakeHost().drawnWindow; }
FAKE_HOST_EXPORT ID3DXEffect* GetCurrentEffect() { return TheFakeHost().effect; }
FAKE_HOST_EXPORT float GetCurrentFrameTime() { return TheFakeHost().frameTime; }
FAKE_HOST_EXPORT bool IsEditMode() { return TheFakeHost().editMode; }
FAKE_HOST_EXPORT int GetCurrentDrawType() { return TheFakeHost().drawType; }
FAKE_HOST_EXPORT int GetCurrentModelID() { return -1; }
FAKE_HOST_EXPORT int GetCurrentSubsetIndex() { return 0; }
FAKE_HOST_EXPORT bool IsEffectFileUsed() { return false; }
FAKE_HOST_EXPORT IDirect3DTexture9* GetTexture() { return nullptr; }
FAKE_HOST_EXPORT IDirect3DTexture9* GetSphereMapTexture() { return nullptr; }
FAKE_HOST_EXPORT int GetSphereMapMode() { return 0; }
FAKE_HOST_EXPORT bool IsToonUsed() { return false; }
FAKE_HOST_EXPORT void __stdcall GetLightViewProjMatrix(D3DXMATRIX* view, D3DXMATRIX* projection,
                                                       D3DXMATRIX* viewProjection) {
  ++TheFakeHost().lightMatrixFetches;
  // The three pointers are not checked and must all be valid. The chained assignment runs right to
  // left, writing one identity into each matrix through its D3DMATRIX base; the fetch is counted
  // first.
  static_cast<D3DMATRIX&>(*view) = static_cast<D3DMATRIX&>(*projection) = static_cast<D3DMATRIX&>(*viewProjection) = Identity();
}
