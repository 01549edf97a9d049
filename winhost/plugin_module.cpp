// Loading the plug-in with LoadLibrary: the loader runs its DllMain; the module handle is the HMODULE.
#include "simhost/plugin.h"

namespace simhost::module {

void* Open(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) error = "cannot load the plug-in " + path + ": error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* Symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

bool Close(void* handle, const std::string& path) {
  FreeLibrary(static_cast<HMODULE>(handle));
  return GetModuleHandleA(path.c_str()) == nullptr;
}

bool EntryPointByLoader() { return true; }

}  // namespace simhost::module
