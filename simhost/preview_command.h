// fennivar-sim --preview FILE.fx [--out PNG] [--size WxH]: the effect as the plug-in draws it for
// an object, on a lit sphere and a floor under a default camera and light, written as one
// picture (the effect author's preview).
#pragma once

#include <iosfwd>
#include <string>

namespace simhost {

// Whether the arguments ask for the preview command.
bool IsPreviewCommand(int argc, char** argv);

// Runs the command; `pluginPath` is the plug-in to load unless --plugin names another. Prints
// the log lines and boxes the effect caused, skipped draws ("render" lines) and "picture PATH".
// Returns the exit status: 0 written, 1 objects leaked or the picture could not be written,
// 2 usage, 3 the host could not start.
int RunPreviewCommand(int argc, char** argv, const std::string& pluginPath, std::ostream& out, std::ostream& err);

}  // namespace simhost
