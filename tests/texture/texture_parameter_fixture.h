// Test fixture for texture parameters: effects loaded as the plug-in loads them, the texture
// record of a parameter, and the texture the effect holds. The depth-stencil map and the file
// texture index start and end empty.
#pragma once

#include <string>

#include "effect/effect_file_fixture.h"
#include "texture/DepthStencilMap.h"
#include "texture/TextureCacheIndex.h"
#include "texture/TextureData.h"

class TextureParameterTest : public EffectFileTest {
 protected:
  void SetUp() override {
    EffectFileTest::SetUp();
    DepthStencilMap::Clear();
    ClearTextureCacheIndex();
  }
  void TearDown() override {
    ClearTextureCacheIndex();
    EXPECT_EQ(DepthStencilMap::Size(), 0u) << "an effect left a placeholder in the depth-stencil map";
    DepthStencilMap::Clear();
    EffectFileTest::TearDown();
  }

  // The texture record of the parameter `name`, or null when it was not registered.
  static TextureData* Data(const EffectData& e, const char* name) {
    const ParameterEntry* entry = Entry(e, name);
    return entry ? entry->textureData.get() : nullptr;
  }

  // The texture the effect holds in `name` (a reference the caller owns through the ComPtr).
  static ComPtr<IDirect3DBaseTexture9> Held(const EffectData& e, const char* name) {
    ComPtr<IDirect3DBaseTexture9> texture;
    e.effect->GetTexture(e.effect->GetParameterByName(nullptr, name), texture.ReleaseAndGetAddressOf());
    return texture;
  }

  static D3DSURFACE_DESC LevelDesc(IDirect3DBaseTexture9* texture, UINT level = 0) {
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetType() == D3DRTYPE_TEXTURE)
      static_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(level, &desc);
    else if (texture && texture->GetType() == D3DRTYPE_CUBETEXTURE)
      static_cast<IDirect3DCubeTexture9*>(texture)->GetLevelDesc(level, &desc);
    return desc;
  }

  static D3DSURFACE_DESC SurfaceDesc(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    if (surface) surface->GetDesc(&desc);
    return desc;
  }

  // Sets the device's viewport to width x height at the origin.
  void SetViewport(DWORD width, DWORD height) {
    D3DVIEWPORT9 viewport{0, 0, width, height, 0.0f, 1.0f};
    ASSERT_EQ(Device()->SetViewport(&viewport), D3D_OK);
  }
};
