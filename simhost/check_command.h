// fennivar-sim --check FILE.fx [--describe]: compiles one effect file through winsim and prints
// the compiler's messages and, with --describe, what the effect object answers.
#pragma once

#include <iosfwd>

namespace simhost {

// Runs the command for fennivar-sim's arguments (argv[0] is the program). Returns the exit
// status: 0 compiled, 1 compile errors or unreadable file, 2 usage, 3 no device.
int RunCheckCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

// Whether the arguments ask for the check command.
bool IsCheckCommand(int argc, char** argv);

}  // namespace simhost
