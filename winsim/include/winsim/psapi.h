// PSAPI as the plug-in sees it: the list of the process's modules (the program first).
#pragma once

#include "windef.h"

extern "C" {
BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, LPDWORD cbNeeded);
}
