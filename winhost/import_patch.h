// Redirecting one function a loaded module imports: its import address table entry is pointed at
// a replacement, so that the module's calls of, say, GetOpenFileNameA reach the host first.
#pragma once

#include "simhost/platform.h"

namespace winhost {

// Points `module`'s import of `function` from `library` (case-insensitive) at `replacement`;
// the address it held before, or null when the module does not import it.
void* PatchImport(HMODULE module, const char* library, const char* function, void* replacement);

}  // namespace winhost
