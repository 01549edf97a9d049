// Looks the host's and the hook library's functions up by name over the process's modules
// (GetProcAddress on Windows; winsim answers the same calls natively).
#include "frame/HostApi.h"

namespace {

// The table Host() returns. It is replaced only as a whole, at the end of LoadHostApi.
HostApi host;

// Takes the first module in order that exports `name`. The cast goes through void* to turn FARPROC
// into the typed pointer. With no match the pointer is left as it was, and the name is appended to
// `missing` after a blank when the list is not empty.
template <class Function>
void Find(const std::vector<HMODULE>& modules, Function& function, const char* name,
          std::string& missing) {
  for (HMODULE module : modules) {
    if (FARPROC address = GetProcAddress(module, name)) {
      function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
      return;
    }
  }
  if (!missing.empty()) missing += ' ';
  missing += name;
}

}  // namespace

std::vector<HMODULE> ProcessModules() {
  std::vector<HMODULE> modules;
  // The executable goes first so its exports win in Find. It usually appears again in the
  // enumeration, which does no harm.
  if (HMODULE executable = GetModuleHandleA(nullptr)) modules.push_back(executable);
  std::vector<HMODULE> all(256);
  DWORD needed = 0;
  // `needed` reports the bytes the full list takes. Example: 256 slots and 300 modules gives count
  // 300, so the vector grows to 300 and the call repeats. When it fits, the vector shrinks to the
  // real count. If the call fails, only the executable is returned.
  while (EnumProcessModules(GetCurrentProcess(), all.data(),
                            static_cast<DWORD>(all.size() * sizeof(HMODULE)), &needed)) {
    const size_t count = needed / sizeof(HMODULE);
    if (count <= all.size()) {
      all.resize(count);
      modules.insert(modules.end(), all.begin(), all.end());
      break;
    }
    all.resize(count);  // more modules than room: ask again
  }
  return modules;
}

const HostApi& Host() { return host; }

bool LoadHostApi(std::string& missing) { return LoadHostApi(ProcessModules(), missing); }

// Lookups fill a local table, and `host` takes all of it or none. `missing` is cleared first so
// names from an earlier call do not linger.
bool LoadHostApi(const std::vector<HMODULE>& modules, std::string& missing) {
  HostApi found;
  missing.clear();
// The macro stringizes the member name, so each field and the exported name it looks up cannot
// drift apart.
#define FENNIVAR_FIND(name) Find(modules, found.name, #name, missing)
  FENNIVAR_FIND(ExpGetPmdNum);
  FENNIVAR_FIND(ExpGetPmdID);
  FENNIVAR_FIND(ExpGetPmdOrder);
  FENNIVAR_FIND(ExpGetPmdDisp);
  FENNIVAR_FIND(ExpGetPmdBoneNum);
  FENNIVAR_FIND(ExpGetPmdBoneName);
  FENNIVAR_FIND(ExpGetPmdBoneWorldMat);
  FENNIVAR_FIND(ExpGetPmdMorphNum);
  FENNIVAR_FIND(ExpGetPmdMorphName);
  FENNIVAR_FIND(ExpGetPmdMorphValue);
  FENNIVAR_FIND(ExpGetAcsNum);
  FENNIVAR_FIND(ExpGetAcsID);
  FENNIVAR_FIND(ExpGetAcsOrder);
  FENNIVAR_FIND(ExpGetAcsDisp);
  FENNIVAR_FIND(ExpGetAcsWorldMat);
  FENNIVAR_FIND(ExpGetAcsX);
  FENNIVAR_FIND(ExpGetAcsY);
  FENNIVAR_FIND(ExpGetAcsZ);
  FENNIVAR_FIND(ExpGetAcsRx);
  FENNIVAR_FIND(ExpGetAcsRy);
  FENNIVAR_FIND(ExpGetAcsRz);
  FENNIVAR_FIND(ExpGetAcsSi);
  FENNIVAR_FIND(ExpGetAcsTr);
  FENNIVAR_FIND(ExpSetRenderRepeatCount);
  FENNIVAR_FIND(ExpGetRenderRepeatCount);
  FENNIVAR_FIND(GetKVLMainWindow);
  FENNIVAR_FIND(GetDrawnWindow);
  FENNIVAR_FIND(GetCurrentEffect);
  FENNIVAR_FIND(GetCurrentFrameTime);
  FENNIVAR_FIND(IsEditMode);
  FENNIVAR_FIND(GetCurrentDrawType);
  FENNIVAR_FIND(GetCurrentModelID);
  FENNIVAR_FIND(GetCurrentSubsetIndex);
  FENNIVAR_FIND(IsEffectFileUsed);
  FENNIVAR_FIND(GetTexture);
  FENNIVAR_FIND(GetSphereMapTexture);
  FENNIVAR_FIND(GetSphereMapMode);
  FENNIVAR_FIND(IsToonUsed);
  FENNIVAR_FIND(GetLightViewProjMatrix);
#undef FENNIVAR_FIND
  host = missing.empty() ? found : HostApi{};
  return missing.empty();
}
