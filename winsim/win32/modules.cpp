// Modules as dlopen handles: the program and the shared libraries loaded into it, their Windows
// file names, their exported symbols.
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop.h"
#include "resource_script.h"

namespace winsim::detail {

std::vector<HMODULE> LoadedModules() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name ? info->dlpi_name : "");
        return 0;
      },
      &names);
  std::vector<HMODULE> modules;
  for (size_t i = 0; i < names.size(); ++i) {
    // The first entry is the program; the others are found again by name without loading.
    void* handle = i == 0 ? dlopen(nullptr, RTLD_LAZY)
                          : (names[i].empty() ? nullptr
                                              : dlopen(names[i].c_str(), RTLD_LAZY | RTLD_NOLOAD));
    // Entries after the first that have no name, and names dlopen no longer finds, are left out.
    if (!handle) continue;
    dlclose(handle);  // the module stays loaded; only the count taken here is given back
    modules.push_back(static_cast<HMODULE>(handle));
  }
  return modules;
}

namespace {

// Each check walks the whole loaded list again, so a handle to a library closed since is refused
// before it reaches dlinfo, dlsym or dlclose.
bool IsLoadedModule(HMODULE module) {
  for (HMODULE loaded : LoadedModules())
    if (loaded == module) return true;
  return false;
}

std::string ProgramPath() {
  char buffer[PATH_MAX];
  // readlink writes no terminator, so the length it returns builds the string; one byte is kept
  // spare, so a longer path comes back cut to PATH_MAX - 1 bytes.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, n);
}

std::string ModulePath(HMODULE module) {
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
  // The program's own link_map entry has an empty name, so its path comes from /proc/self/exe
  // instead.
  if (!map->l_name || !map->l_name[0]) return ProgramPath();
  char resolved[PATH_MAX];
  // realpath resolves symbolic links and relative names; when it fails, the loader's name is
  // returned as it stands.
  if (realpath(map->l_name, resolved)) return resolved;
  return map->l_name;
}

std::string BaseName(std::string path) {
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) path = path.substr(slash + 1);
  return path;
}

std::string WithoutExtension(const std::string& name) {
  // The first dot ends the stem, so "libfennivar.so.1" gives "libfennivar" and "Fennivar.dll"
  // gives "Fennivar", which then match ignoring case.
  size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

}  // namespace winsim::detail

using namespace winsim::detail;

extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) {
    // A null name means the program itself; the reference dlopen takes is given back at once, so
    // the caller owns no reference.
    void* program = dlopen(nullptr, RTLD_LAZY);
    dlclose(program);
    return static_cast<HMODULE>(program);
  }
  // A name matches a module whose file name is the same ignoring case, or the same without the
  // extension ("Fennivar.dll" finds libfennivar.so's "libfennivar" only by its own name).
  std::string wanted = BaseName(winsim::AnsiToUtf8(moduleName));
  for (HMODULE module : LoadedModules()) {
    std::string name = BaseName(ModulePath(module));
    if (EqualsIgnoringCase(name, wanted) ||
        EqualsIgnoringCase(WithoutExtension(name), WithoutExtension(wanted)))
      return module;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  // A null module is the program; a handle not in the loaded list leaves the path empty and fails
  // with ERROR_MOD_NOT_FOUND.
  if (!module)
    path = ProgramPath();
  else if (IsLoadedModule(module))
    path = ModulePath(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::string windowsPath = winsim::ToWindowsPath(path);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (windowsPath.size() + 1 > size) {
    // Windows truncates, terminates and reports the buffer size.
    std::memcpy(fileName, windowsPath.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, windowsPath.c_str(), windowsPath.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(windowsPath.size());
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
  // Ordinals (IS_INTRESOURCE names) are not looked up. A null module gives ERROR_INVALID_HANDLE;
  // any other refusal, an unknown handle included, gives ERROR_PROC_NOT_FOUND.
  if (!module || !procName || IS_INTRESOURCE(procName) || !IsLoadedModule(module)) {
    SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = dlsym(module, procName);
  // dlsym also searches the module's dependencies; Windows gives only the module's own exports.
  Dl_info info;
  link_map* owner = nullptr;
  if (!symbol || !dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) ||
      static_cast<void*>(owner) != static_cast<void*>(module)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
  // ToHostPath gives an empty string for a drive other than C:, which fails here like a missing
  // file. RTLD_NOW binds every symbol at load and RTLD_LOCAL keeps the library's symbols from
  // resolving later loads; each success adds a reference that FreeLibrary gives back.
  std::string path = fileName ? winsim::ToHostPath(fileName) : std::string();
  void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
  if (!module || !IsLoadedModule(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // dlclose drops one reference; when it fails, FALSE is returned without setting a last error.
  return dlclose(module) == 0 ? TRUE : FALSE;
}

extern "C" BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb,
                                          LPDWORD cbNeeded) {
  // Only the pseudo handle of the current process is accepted.
  if (process != GetCurrentProcess() || !cbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<HMODULE> loaded = LoadedModules();
  *cbNeeded = static_cast<DWORD>(loaded.size() * sizeof(HMODULE));
  // cbNeeded always gets the full size, but only whole handles that fit in cb are copied, and TRUE
  // is returned either way. With 8-byte handles, cb 16 and five modules, two are copied and
  // cbNeeded is 40.
  size_t fits = modules ? cb / sizeof(HMODULE) : 0;
  for (size_t i = 0; i < loaded.size() && i < fits; ++i) modules[i] = loaded[i];
  return TRUE;
}
