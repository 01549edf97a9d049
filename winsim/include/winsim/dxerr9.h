// DXErr9: the name and a short description of Direct3D, D3DX and COM result codes.
#pragma once

#include "windef.h"

extern "C" {
const char* WINAPI DXGetErrorString9A(HRESULT hr);
const char* WINAPI DXGetErrorDescription9A(HRESULT hr);
}
#define DXGetErrorString9 DXGetErrorString9A
#define DXGetErrorDescription9 DXGetErrorDescription9A
