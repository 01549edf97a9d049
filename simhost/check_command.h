// fennivar-sim --check FILE.fx [--describe] [--bindings] [--watch]: loads one effect file through
// the plug-in's own code and prints its log lines and error box and, with --describe, what the
// effect answers; with --bindings, what feeds each parameter; with --watch, again at every change.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace simhost {

// Runs the command for fennivar-sim's arguments (argv[0] is the program). Returns the exit
// status: 0 loaded, 1 the load failed, the file is unreadable or objects leaked, 2 usage,
// 3 no device.
int RunCheckCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

// --watch: checks `file` and again whenever it or a file its last compile included changes;
// `wait` pauses between looks at the files and returns false to end the watch. Returns the exit
// status of the last check.
int WatchEffect(const std::string& file, bool describe, bool bindings, std::ostream& out, std::ostream& err,
                const std::function<bool()>& wait);

// Whether the arguments ask for the check command.
bool IsCheckCommand(int argc, char** argv);

}  // namespace simhost
