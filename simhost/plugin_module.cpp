// Loading the plug-in with dlopen: the module handle is the dlopen handle and the host calls
// DllMain itself, as the Windows loader would.
#include <dlfcn.h>

#include "simhost/plugin.h"

namespace simhost::module {

void* Open(const std::string& path, std::string& error) {
  // RTLD_LOCAL: the plug-in finds the host's functions in the executable, not the other way.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = "cannot load the plug-in " + path + ": " + (reason ? reason : "unknown reason");
  }
  return handle;
}

void* Symbol(void* handle, const char* name) { return dlsym(handle, name); }

bool Close(void* handle, const std::string& path) {
  dlclose(handle);
  void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still) dlclose(still);
  return still == nullptr;
}

bool EntryPointByLoader() { return false; }

}  // namespace simhost::module
