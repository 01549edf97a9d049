// One draw call as the plug-in captured it: the call's arguments, the hook library's answers
// for it and the host effect's values, so that it can be drawn again through an effect.
#pragma once

#include "platform/api.h"

// What the hook library says the host is drawing (GetCurrentDrawType).
enum HostDrawType : int {
  kDrawNone = 0,  // not an object: the background, the floor, the host's overlays
  kDrawObject = 1,
  kDrawObjectSelfShadow = 2,
  kDrawShadow = 3,
  kDrawEdge = 4,
  kDrawZPlot = 5,  // the self-shadow depth
};

// The record's values asked of the host beyond what every draw needs: its effect's matrices,
// colours and flag, and the hook library's answers about the draw's material. Each is asked
// only for a draw whose effects use it (CaptureObjectDraw).
enum CapturedValue : unsigned {
  kHostWorld = 1,
  kHostRotation = 1 << 1,
  kHostWorldViewProjection = 1 << 2,
  kLightWorldViewProjection = 1 << 3,
  kHostEdgeColor = 1 << 4,
  kHostToonColor = 1 << 5,
  kHostSpecularColor = 1 << 6,
  kHostDiffuseColor = 1 << 7,
  kHostTransparency = 1 << 8,
  kDrawTexture = 1 << 9,         // GetTexture
  kDrawSphereMap = 1 << 10,      // GetSphereMapTexture
  kDrawSphereMapMode = 1 << 11,  // GetSphereMapMode
  kDrawToonUsed = 1 << 12,       // IsToonUsed
  kAllCapturedValues = (1 << 13) - 1,
};

struct DrawRecord {
  bool indexed = false;
  D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLELIST;
  INT baseVertexIndex = 0;
  UINT minVertexIndex = 0;
  UINT vertexCount = 0;
  UINT startIndex = 0;  // the start vertex of a non-indexed draw
  UINT primitiveCount = 0;
  IDirect3DStateBlock9* stateBlock = nullptr;  // from the renderer's pool, not owned

  int subset = -1;
  int drawType = kDrawObject;  // a HostDrawType
  int passKind = 0;  // drawType - 1
  IDirect3DTexture9* texture = nullptr;    // not referenced: valid during the host's frame
  IDirect3DTexture9* sphereMap = nullptr;
  int sphereMapMode = 0;
  bool toonUsed = false;
  bool hostEffectUsed = false;
  bool textureUsed = false;

  D3DXMATRIX world;
  D3DXMATRIX hostWorld;
  D3DXMATRIX hostRotation;
  D3DXMATRIX hostWorldViewProjection;
  D3DXMATRIX lightWorldViewProjection;
  D3DXVECTOR4 hostEdgeColor{0, 0, 0, 0};
  D3DXVECTOR4 hostToonColor{0, 0, 0, 0};
  D3DXVECTOR4 hostSpecularColor{0, 0, 0, 0};
  D3DXVECTOR4 hostDiffuseColor{0, 0, 0, 0};
  BOOL hostTransparency = FALSE;

  DrawRecord() {
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&hostWorld);
    D3DXMatrixIdentity(&hostRotation);
    D3DXMatrixIdentity(&hostWorldViewProjection);
    D3DXMatrixIdentity(&lightWorldViewProjection);
  }
};
