// Call sites from the stack: at a fault point the stack holds the observer (simhost), winsim's
// entry point and its helpers, then whoever called winsim. Only when that caller is the plug-in
// is the call one of the plug-in's; its site is every plug-in frame from there outwards.
#include "simhost/fault_sites.h"

#include <execinfo.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>

#include <winsim/control.h>

namespace simhost {
namespace {

// The failures a fault point can be made to return; PlatformFailureFor picks one of them by the
// method's name.
constexpr HRESULT kOutOfVideoMemory = static_cast<HRESULT>(0x8876017C);
constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x8876086C);
constexpr HRESULT kDeviceLost = static_cast<HRESULT>(0x88760868);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);
constexpr HRESULT kReadFault = static_cast<HRESULT>(0x8007001E);  // HRESULT_FROM_WIN32(ERROR_READ_FAULT)

// A half-open address range, [begin, end).
struct Range {
  uintptr_t begin = 0, end = 0;
  bool Holds(uintptr_t address) const { return address >= begin && address < end; }
};

// The mapped segments of one loaded object and its load base; subtracting `base` turns an address
// into an offset that stays the same across processes.
struct Module {
  std::vector<Range> segments;
  uintptr_t base = 0;
  bool Holds(uintptr_t address) const {
    for (const Range& r : segments)
      if (r.Holds(address)) return true;
    return false;
  }
};

// Off lets every call through, Count records each plug-in call site, and Fail fails one chosen
// site once.
enum class Mode { Off, Count, Fail };

// Process-wide state shared by Observe, which winsim calls at each fault point, and by the public
// functions that set it up.
struct Watch {
  Mode mode = Mode::Off;
  std::string pluginPath;  // resolved
  Module plugin, winsim;
  bool pluginFound = false;
  std::vector<FaultSite> sites;
  // A site is stored only when its key is new, so `sites` keeps each site once, in the order of
  // its first call.
  std::map<std::string, size_t> known;  // key -> index in sites
  uint64_t calls = 0;
  FaultSite target;
  HRESULT failure = S_OK;
  // Set at the first matching call, so only that call fails and later calls of the same site
  // succeed.
  bool reached = false;
};

Watch& TheWatch() {
  static Watch watch;
  return watch;
}

// Passed to CollectModule through dl_iterate_phdr's data pointer.
struct Search {
  const std::string* name = nullptr;  // a module's path, or null to find `address`
  uintptr_t address = 0;
  Module* found = nullptr;
};

// Returning 1 stops dl_iterate_phdr and makes it return 1, which FindModule reads as found; 0
// moves on to the next object.
int CollectModule(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  Module module;
  module.base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    // Only PT_LOAD segments are mapped; p_vaddr is relative to the object's load address
    // dlpi_addr.
    if (header.p_type != PT_LOAD) continue;
    const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    module.segments.push_back({begin, begin + header.p_memsz});
  }
  bool match = false;
  if (search->name) {
    char resolved[PATH_MAX];
    // The main program has an empty dlpi_name and is skipped; the path is resolved because Begin
    // stores `pluginPath` resolved.
    match = info->dlpi_name && info->dlpi_name[0] && realpath(info->dlpi_name, resolved) &&
            *search->name == resolved;
  } else {
    match = module.Holds(search->address);
  }
  if (!match) return 0;
  *search->found = std::move(module);
  return 1;
}

// False when no loaded object matched; `module` is then left as it was.
bool FindModule(const std::string* name, uintptr_t address, Module& module) {
  Search search{name, address, &module};
  return dl_iterate_phdr(CollectModule, &search) != 0;
}

// The plug-in's frames of this call, innermost first; empty when the plug-in did not make it.
std::vector<uintptr_t> PluginChain(Watch& watch) {
  // The plug-in is looked up again at each fault point until it is found, because Begin resets
  // pluginFound.
  if (!watch.pluginFound) {
    watch.pluginFound = FindModule(&watch.pluginPath, 0, watch.plugin);
    if (!watch.pluginFound) return {};
  }
  void* frames[96];
  // Stacks deeper than 96 frames are cut off, so a chain holds at most the plug-in frames among
  // the innermost 96.
  const int count = backtrace(frames, 96);
  int i = 0;
  // The observer itself, then winsim's entry point and its helpers.
  while (i < count && !watch.winsim.Holds(reinterpret_cast<uintptr_t>(frames[i]))) ++i;
  while (i < count && watch.winsim.Holds(reinterpret_cast<uintptr_t>(frames[i]))) ++i;
  // When the first frame past winsim is not the plug-in's, winsim was called by the host or for
  // it, and the call is not counted.
  if (i >= count || !watch.plugin.Holds(reinterpret_cast<uintptr_t>(frames[i]))) return {};
  std::vector<uintptr_t> chain;
  // Frames of other modules between the plug-in's own frames are skipped; only plug-in addresses
  // go into the chain.
  for (; i < count; ++i) {
    const auto address = reinterpret_cast<uintptr_t>(frames[i]);
    // A return address points after its call: one byte back is inside the call instruction.
    if (watch.plugin.Holds(address)) chain.push_back(address - 1 - watch.plugin.base);
  }
  return chain;
}

// Returning S_OK lets the call go on; the failure returned in Fail mode is the one the call then
// reports.
HRESULT Observe(const char* method) {
  Watch& watch = TheWatch();
  switch (watch.mode) {
    case Mode::Off:
      return S_OK;
    case Mode::Count: {
      std::vector<uintptr_t> chain = PluginChain(watch);
      if (chain.empty()) return S_OK;
      ++watch.calls;
      FaultSite site{method, std::move(chain)};
      std::string key = site.Key();
      // The index is taken before push_back, so it is the new site's position; `calls` counts
      // repeated calls too.
      if (watch.known.emplace(std::move(key), watch.sites.size()).second) watch.sites.push_back(std::move(site));
      return S_OK;
    }
    case Mode::Fail: {
      // The method is compared first, so a backtrace is taken only for calls of the target method.
      if (watch.reached || watch.target.method != method) return S_OK;
      // The whole chain must match, so the same method reached through other callers in the
      // plug-in counts as a different site.
      if (PluginChain(watch) != watch.target.chain) return S_OK;
      watch.reached = true;
      return watch.failure;
    }
  }
  return S_OK;
}

// The observer is installed last, after the path, the winsim module and the mode are set, so
// Observe never sees them half set.
void Begin(const std::string& pluginPath, Mode mode) {
  Watch& watch = TheWatch();
  char resolved[PATH_MAX];
  // When realpath fails the path is kept as given, and CollectModule, which compares resolved
  // names, may then never find the plug-in.
  watch.pluginPath = realpath(pluginPath.c_str(), resolved) ? resolved : pluginPath;
  watch.pluginFound = false;
  FindModule(nullptr, reinterpret_cast<uintptr_t>(&winsim::SetFaultObserver), watch.winsim);
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before the first fault point needs it
  watch.mode = mode;
  winsim::SetFaultObserver(Observe);
}

}  // namespace

// For example, method "M" with chain {0x1a2b, 0x3c4d} gives "M 1a2b,3c4d".
std::string FaultSite::Key() const {
  std::string key = method + " ";
  char hex[24];
  for (size_t i = 0; i < chain.size(); ++i) {
    std::snprintf(hex, sizeof hex, i ? ",%zx" : "%zx", static_cast<size_t>(chain[i]));
    key += hex;
  }
  return key;
}

// Rejects a key with no blank or a leading blank, a part that is not hex, a stray character after
// a number, or an empty chain; "M 1a2b,3c4d" gives back the chain {0x1a2b, 0x3c4d}.
bool FaultSite::FromKey(std::string_view key, FaultSite& site) {
  const size_t blank = key.find(' ');
  if (blank == std::string_view::npos || blank == 0) return false;
  site.method = std::string(key.substr(0, blank));
  site.chain.clear();
  std::string rest(key.substr(blank + 1));
  const char* p = rest.c_str();
  while (*p) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(p, &end, 16);
    if (end == p) return false;
    site.chain.push_back(static_cast<uintptr_t>(value));
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  return !site.chain.empty();
}

// The first matching test wins: "IDirect3DDevice9::CreateTexture" gets kOutOfVideoMemory,
// "D3DXCreateEffect" gets kOutOfMemory, and an unlisted method gets kInvalidCall.
HRESULT PlatformFailureFor(std::string_view method) {
  auto starts = [&](std::string_view prefix) { return method.substr(0, prefix.size()) == prefix; };
  if (method == "IDirect3DDevice9::TestCooperativeLevel" || method == "IDirect3DDevice9::Present" ||
      method == "IDirect3DDevice9::Reset")
    return kDeviceLost;
  if (starts("IDirect3DDevice9::Create") || method == "IDirect3D9::CreateDevice" ||
      method == "ID3DXEffect::OnResetDevice")
    return kOutOfVideoMemory;
  if (method == "ReadFile") return kReadFault;
  if (method == "CreateFileA" || method == "fopen_s") return kAccessDenied;
  if (starts("D3DX") || starts("Gdip") || method == "ID3DXEffect::CloneEffect" ||
      method == "CreateStreamOnHGlobal" || method == "CreateDialogParamA" || method == "CreateSolidBrush" ||
      method == "LoadMenuA" || method == "InsertMenuItemA" || method == "SetWindowsHookExA" ||
      method == "Direct3DCreate9" || method == "CreateHostEffect")
    return kOutOfMemory;
  return kInvalidCall;
}

// Counts are cleared before Begin installs the observer, so a new counting run starts from
// nothing.
void CountFaultSites(const std::string& pluginPath) {
  Watch& watch = TheWatch();
  watch.sites.clear();
  watch.known.clear();
  watch.calls = 0;
  Begin(pluginPath, Mode::Count);
}

const std::vector<FaultSite>& CountedFaultSites() { return TheWatch().sites; }
uint64_t CountedFaultCalls() { return TheWatch().calls; }

// The target is set before Begin installs the observer that compares calls against it.
void FailFaultSite(const std::string& pluginPath, const FaultSite& site, HRESULT hr) {
  Watch& watch = TheWatch();
  watch.target = site;
  watch.failure = hr;
  watch.reached = false;
  Begin(pluginPath, Mode::Fail);
}

bool FaultSiteReached() { return TheWatch().reached; }

// The observer is removed first, so winsim stops calling Observe; the Off mode also lets any call
// that is still in flight through.
void StopWatchingFaultSites() {
  winsim::SetFaultObserver(nullptr);
  TheWatch().mode = Mode::Off;
}

}  // namespace simhost
