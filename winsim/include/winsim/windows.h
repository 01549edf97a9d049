// Everything of Win32 that the plug-in calls, as winsim provides it.
#pragma once

#include "windef.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
#include "mmsystem.h"
#include "crt.h"
