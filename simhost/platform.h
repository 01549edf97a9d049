// The platform seam of the host: the files both hosts build (the simulated host on winsim and
// the Windows host in winhost/) see Win32, Direct3D 9 and D3DX9 through this header only.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <d3d9.h>
#include <d3dx9.h>
#else
#include <winsim/commctrl.h>
#include <winsim/d3d9.h>
#include <winsim/d3dx9.h>
#include <winsim/windows.h>
#endif
