// The platform seam: the only place in the plug-in that knows which build it is in.
// The windows build sees the SDK's headers; the native build sees winsim's, with the same names.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <mmsystem.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <dxerr9.h>
#include <psapi.h>
// GDI+ needs IStream and friends, which the lean windows.h leaves out; objbase.h has
// CreateStreamOnHGlobal.
#include <objbase.h>
#include <objidl.h>
#include <gdiplus.h>
#else
#include <winsim/windows.h>
#include <winsim/commctrl.h>
#include <winsim/commdlg.h>
#include <winsim/shellapi.h>
#include <winsim/d3d9.h>
#include <winsim/d3dx9.h>
#include <winsim/dxerr9.h>
#include <winsim/gdiplus.h>
#include <winsim/psapi.h>
#endif
