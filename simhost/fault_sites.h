// The fallible calls the plug-in makes into winsim, told apart by where they come from: a call
// site is the method with the chain of the plug-in's return addresses on the stack (offsets in
// the plug-in's file, so the same in every process of one build). Calls winsim makes for the
// host, or for the host's functions that the plug-in calls, are not the plug-in's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/platform.h"

namespace simhost {

struct FaultSite {
  std::string method;            // "IDirect3DDevice9::CreateTexture"
  std::vector<uintptr_t> chain;  // the plug-in's return addresses, innermost first

  // "method 1a2b,3c4d,..." and back.
  std::string Key() const;
  static bool FromKey(std::string_view key, FaultSite& site);
};

// A failure the real platform can return from `method` (D3DERR_OUTOFVIDEOMEMORY from device
// creation calls, D3DERR_DEVICELOST from TestCooperativeLevel, E_OUTOFMEMORY from D3DX and GDI+,
// a read error from ReadFile, ...).
HRESULT PlatformFailureFor(std::string_view method);

// Watches every fault point of the calling process from now on. `pluginPath` names the plug-in
// module whose calls count.
void CountFaultSites(const std::string& pluginPath);
// The sites seen, in the order of their first call, and how many calls they made in all.
const std::vector<FaultSite>& CountedFaultSites();
uint64_t CountedFaultCalls();

// From now on the first call of `site` fails with `hr`.
void FailFaultSite(const std::string& pluginPath, const FaultSite& site, HRESULT hr);
bool FaultSiteReached();

void StopWatchingFaultSites();

}  // namespace simhost
