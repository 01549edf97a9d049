// The handles of the host's own effect parameters that the plug-in reads at draw time.
#pragma once

#include "platform/api.h"

struct HostEffectParams {
  D3DXHANDLE matWorld = nullptr;
  D3DXHANDLE matWorldViewProj = nullptr;
  D3DXHANDLE matLightViewProj = nullptr;
  D3DXHANDLE matRotate = nullptr;
  D3DXHANDLE EgColor = nullptr;
  D3DXHANDLE ToonColor = nullptr;
  D3DXHANDLE LightDir = nullptr;
  D3DXHANDLE SpcColor = nullptr;
  D3DXHANDLE Place = nullptr;
  D3DXHANDLE DifColor = nullptr;
  D3DXHANDLE parthf = nullptr;
  D3DXHANDLE spadd = nullptr;
  D3DXHANDLE transp = nullptr;

  // Looks every handle up by name; a name the effect lacks leaves its handle null.
  void Fetch(ID3DXEffect* effect);
};
