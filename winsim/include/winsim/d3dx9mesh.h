// D3DX9 mesh types the plug-in shares with the host: a subset's material.
#pragma once

#include "d3d9.h"

typedef struct _D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  LPSTR pTextureFilename;
} D3DXMATERIAL, *LPD3DXMATERIAL;
