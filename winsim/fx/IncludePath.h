// Where an #include points: the name joined to the including file's folder, in its separator
// style, so that the reader callback sees Windows paths for Windows callers.
#pragma once

#include <string>

namespace winsim::fx {

// Relative names are taken from the including file's folder; absolute ones ("/x", "\x",
// "C:...") stand alone. Both separators are accepted, "." and ".." are folded, and the result
// uses '\' when the including path has one, '/' otherwise.
std::string ResolveIncludePath(const std::string& includingFile, const std::string& name);

}  // namespace winsim::fx
