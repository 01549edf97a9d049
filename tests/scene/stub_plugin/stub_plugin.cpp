// A plug-in of the tests' own, to check the simulated host's side of the contract: it asks for
// repetitions and writes down what the host and the hook library answer in each callback.
// It draws nothing and holds nothing, so the host's behaviour is all that shows.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <winsim/d3d9.h>
#include <winsim/d3dx9.h>

// C linkage and default visibility keep the names unmangled and exported, so the host can find
// them with dlsym.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One record list shared by every callback; StubRecords hands it to the tests.
std::vector<std::string> records;
int repeatCount = 0;

// Looks the name up in the global symbol scope on every call, which finds the host's exported
// functions; nothing is cached.
template <class Function>
Function Host(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Each record is formatted into 256 bytes, and vsnprintf cuts off any longer text.
void Record(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  records.push_back(text);
}

// The host's count of repetitions still to come, written as "rem" in the records.
int RepeatCount() { return Host<int (*)()>("ExpGetRenderRepeatCount")(); }

}  // namespace

// For the tests: the repetitions OnBeginScene asks for (0: none), and what was written down.
STUB_EXPORT void StubSetRepeatCount(int count) { repeatCount = count; }
// Returns the address of the live vector, so the test sees records added after the call.
STUB_EXPORT const std::vector<std::string>* StubRecords() { return &records; }

STUB_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The reason is written as a number, so loading and unloading can be told apart in the records.
  Record("DllMain %u", reason);
  return TRUE;
}

STUB_EXPORT int Initialize(IDirect3DDevice9*) {
  Record("Initialize");
  return 0;
}

STUB_EXPORT void Cleanup(IDirect3DDevice9*) { Record("Cleanup"); }

STUB_EXPORT void OnBeginScene(IDirect3DDevice9*) {
  float time = Host<float (*)()>("GetCurrentFrameTime")();
  bool editing = Host<bool (*)()>("IsEditMode")();
  Record("begin time=%.3f edit=%d", static_cast<double>(time), editing ? 1 : 0);
  // Repetitions are asked for only when a positive count was set; 0 leaves the host's default.
  if (repeatCount > 0) Host<void (*)(int)>("ExpSetRenderRepeatCount")(repeatCount);
}

STUB_EXPORT void OnEndScene(IDirect3DDevice9*) { Record("end rem=%d", RepeatCount()); }

STUB_EXPORT void OnCreateModel(IDirect3DDevice9*, int id, const char* path, int kind, int subsets,
                               ID3DXBuffer* materials, IUnknown* extra) {
  std::string first = "none";
  // Only the first material is described, and only when a buffer is given and there is at least
  // one subset; otherwise it is "none".
  if (materials && subsets > 0) {
    const auto* material = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    char text[96];
    // The red diffuse component with two decimals, then the texture name, or "-" when there is
    // none.
    std::snprintf(text, sizeof text, "%.2f/%s", static_cast<double>(material->MatD3D.Diffuse.r),
                  material->pTextureFilename ? material->pTextureFilename : "-");
    first = text;
  }
  Record("create %d %s kind=%d subsets=%d material=%s extra=%d", id, path, kind, subsets,
         first.c_str(), extra ? 1 : 0);
}

STUB_EXPORT void OnDeleteModel(IDirect3DDevice9*, int id) { Record("delete %d", id); }

STUB_EXPORT HRESULT OnDrawPrimitive(IDirect3DDevice9*, D3DPRIMITIVETYPE type, UINT, UINT count) {
  Record("screen type=%d count=%u draw=%d rem=%d", static_cast<int>(type), count,
         Host<int (*)()>("GetCurrentDrawType")(), RepeatCount());
  return 0;
}

STUB_EXPORT HRESULT OnDrawIndexedPrimitive(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT minVertex,
                                           UINT vertices, UINT startIndex, UINT count) {
  // The range is written as minVertex+vertices/startIndex+count, e.g. "range=0+24/0+36".
  Record("object id=%d subset=%d draw=%d effect=%d toon=%d sphere=%d rem=%d range=%u+%u/%u+%u",
         Host<int (*)()>("GetCurrentModelID")(), Host<int (*)()>("GetCurrentSubsetIndex")(),
         Host<int (*)()>("GetCurrentDrawType")(), Host<bool (*)()>("IsEffectFileUsed")() ? 1 : 0,
         Host<bool (*)()>("IsToonUsed")() ? 1 : 0, Host<int (*)()>("GetSphereMapMode")(),
         RepeatCount(), minVertex, vertices, startIndex, count);
  return 0;
}

STUB_EXPORT void OnLostDevice(IDirect3DDevice9*) { Record("lost"); }

STUB_EXPORT HRESULT OnResetDevice(IDirect3DDevice9*) {
  Record("reset");
  return 0;
}
