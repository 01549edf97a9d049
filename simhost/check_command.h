// fennivar-sim --check FILE.fx [--describe]: loads one effect file through the plug-in's own
// code and prints its log lines and error box and, with --describe, what the effect answers.
#pragma once

#include <iosfwd>

namespace simhost {

// Runs the command for fennivar-sim's arguments (argv[0] is the program). Returns the exit
// status: 0 loaded, 1 the load failed, the file is unreadable or objects leaked, 2 usage,
// 3 no device.
int RunCheckCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

// Whether the arguments ask for the check command.
bool IsCheckCommand(int argc, char** argv);

}  // namespace simhost
