// WinMM as the plug-in sees it: the multimedia clock, which winsim ties to the control surface.
#pragma once

#include "windef.h"

extern "C" {
DWORD WINAPI timeGetTime(void);
}
