// Where a module's resources come from: the resource script it names in the symbol
// winsim_module_resource_script, or one registered for it. Parsed scripts are kept per file.
#include <dlfcn.h>
#include <link.h>

#include <map>
#include <mutex>

#include "com/host_file.h"
#include "desktop.h"
#include "resource_script.h"

namespace {

std::mutex resourcesMutex;
std::map<HINSTANCE, std::string> registeredScripts;
std::map<std::string, std::shared_ptr<const winsim::detail::ResourceScript>> parsedScripts;

std::string ScriptPathOf(HINSTANCE module) {
  {
    std::lock_guard lock(resourcesMutex);
    auto registered = registeredScripts.find(module);
    if (registered != registeredScripts.end()) return registered->second;
  }
  bool loaded = false;
  for (HMODULE candidate : winsim::detail::LoadedModules()) loaded |= candidate == module;
  if (!loaded) return {};
  void* symbol = dlsym(module, "winsim_module_resource_script");
  if (!symbol) return {};
  // dlsym also searches the module's dependencies: the symbol must be the module's own.
  Dl_info info;
  link_map* map = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ||
      static_cast<void*>(map) != static_cast<void*>(module))
    return {};
  return static_cast<const char*>(symbol);
}

}  // namespace

namespace winsim {

void RegisterModuleResources(HINSTANCE module, std::string resourceScriptPath) {
  std::lock_guard lock(resourcesMutex);
  registeredScripts[module] = std::move(resourceScriptPath);
}

}  // namespace winsim

namespace winsim::detail {

std::shared_ptr<const ResourceScript> ModuleResources(HINSTANCE module) {
  std::string path = ScriptPathOf(module);
  if (path.empty()) return nullptr;
  std::lock_guard lock(resourcesMutex);
  auto cached = parsedScripts.find(path);
  if (cached != parsedScripts.end()) return cached->second;
  std::string content;
  if (winsim::ReadHostFile(path, content) != winsim::HostFileRead::Ok) return nullptr;
  auto script = std::make_shared<const ResourceScript>(ParseResourceScript(content));
  parsedScripts[path] = script;
  return script;
}

}  // namespace winsim::detail
