// fennivar-sim --fault-sweep: a scene is played once to count the fallible calls the plug-in
// makes into winsim, then once more for each call site, failing that site's first call with a
// failure the real platform can return. Every run is a child process of its own, so that a crash
// or a hang is a finding and not the end of the sweep. A run must end with no crash, no hang, no
// sanitizer report, no Direct3D object, window, hook, menu, GDI or GDI+ object left beyond those
// of the unfailed run, and with a message to the user (a log line, a box, or a failure result
// to the host) wherever the failure of that call is one the user must hear of.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace simhost {

struct FaultSweepOptions {
  std::string scenePath;
  std::string pluginPath;
  int sample = 0;           // sites to fail, picked with a fixed seed; 0: every site
  int jobs = 0;             // child processes at a time; 0: one per processor
  double timeoutSeconds = 0;  // per run; 0: from the counting run's time
  bool listOnly = false;    // print the sites (and whether their failure needs a message), fail none
};

// Prints a line per finding and the summary "N calls, N survived, N findings" to `out`; problems
// of the sweep itself go to `err`. Returns 0 without findings, 4 with findings, 2 for a scene that
// cannot be read, 3 when the counting run itself fails.
int RunFaultSweep(const FaultSweepOptions& options, std::ostream& out, std::ostream& err);

}  // namespace simhost
