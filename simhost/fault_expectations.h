// Which failed calls the user must hear of, and the plug-in's names for a call site. A site is
// described by the plug-in's functions on its stack (inlined ones included, from the debug
// information), so the rules below hold whatever the compiler inlined.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simhost/fault_sites.h"

namespace simhost {

struct SiteDescription {
  std::vector<std::string> functions;  // innermost first, qualified names without arguments
  std::string where;                   // "LoadEffect (EffectLoader.cpp:42) < UpdateEffect < ..."
};

// One description per site, from the plug-in's debug information (addr2line); sites it cannot
// name are described by their offsets.
std::vector<SiteDescription> DescribeFaultSites(const std::string& pluginPath, const std::vector<FaultSite>& sites);

// Whether a failure of `method` at this site must reach the user (a log line, a message box or
// a failure returned to the host).
bool MessageNeeded(std::string_view method, const SiteDescription& site);

}  // namespace simhost
