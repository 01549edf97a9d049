// The wording of a failed Win32 call, for messages that name the reason.
#pragma once

#include <string>

#include "platform/api.h"

// The system's text of `code` (GetLastError), without its line end; "error N" when the system
// has none.
std::string SystemErrorText(DWORD code);
