// One classified effect parameter: its handle, its kind (SemanticId) and what that kind needs
// to be set every frame. Owned by EffectData::parameters; released when the effect unloads.
#pragma once

#include <memory>
#include <string>

#include "platform/api.h"
#include "texture/CAnimeTex.h"
#include "texture/OffScreenData.h"
#include "texture/TextureData.h"

struct ParameterEntry {
  D3DXHANDLE handle = nullptr;
  int kind = 0;          // SemanticId, possibly changed by SyncInEditMode (Time family)
  int elementCount = 0;  // Rows x Columns: 1 scalar, 2-4 vector, 16 matrix, 0 texture
  bool boolType = false;  // of type bool: a bool ControlObject receives the shown flag

  // Matrices, Diffuse, Ambient, Specular, Position, Direction: 0 = camera (matrices, Position,
  // Direction) or geometry (colours), 1 = the light. Emissive and SpecularPower: always 0.
  int objectSelector = 0;

  // ControlObject: the object's Name and the optional Item, as written in the effect.
  std::string controlName;
  std::string controlItem;  // empty = no item

  // AnimatedTexture: the playing image and the parameter its time comes from (null = frame time).
  std::unique_ptr<CAnimeTex> animatedTexture;
  D3DXHANDLE seekVariable = nullptr;

  // RenderColorTarget, RenderDepthStencilTarget, plain textures and OffScreenRenderTarget: what
  // the annotations asked for and the resources; offscreen targets also their declaration.
  std::unique_ptr<TextureData> textureData;
  std::unique_ptr<OffScreenData> offScreenData;
};
