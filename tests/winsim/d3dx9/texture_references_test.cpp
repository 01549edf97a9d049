// Textures held by effect parameters: SetTexture references the new texture and releases the one
// it replaces, GetTexture hands out a reference, and the effect's end releases what it holds.
#include <winsim/d3dx9.h>

#include <algorithm>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

using EffectTextures = EffectSourceTest;

// True when any line of winsim::LiveObjects() begins with prefix; rfind with a start of 0 can only
// match at the very beginning, so it is a prefix test.
bool Listed(const std::string& prefix) {
  const std::vector<std::string> live = winsim::LiveObjects();
  return std::any_of(live.begin(), live.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

TEST_F(EffectTextures, AreReferencedWhileSetAndReleasedWithTheEffect) {
  ID3DXEffect* effect = nullptr;
  // A plain texture, a two-element texture array, a cube texture and a float, so both array
  // elements and a non-texture parameter can be tried.
  const char source[] = "texture A; texture2D B[2]; textureCUBE C; float F;";
  ASSERT_EQ(D3DXCreateEffect(device, source, sizeof source - 1, nullptr, nullptr, 0, nullptr, &effect, nullptr), D3D_OK);
  IDirect3DTexture9* first = nullptr;
  IDirect3DTexture9* second = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &first, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &second, nullptr), D3D_OK);

  ASSERT_EQ(effect->SetTexture("A", first), D3D_OK);
  ASSERT_EQ(effect->SetTexture("B[1]", first), D3D_OK);
  // Creation holds one reference and A and B[1] hold one each, so the probing AddRef returns 4;
  // the Release after it undoes the probe.
  EXPECT_EQ(first->AddRef(), 4u);
  first->Release();
  ASSERT_EQ(effect->SetTexture("A", second), D3D_OK);  // replaces: the first loses one reference
  EXPECT_EQ(first->AddRef(), 3u);
  first->Release();
  ASSERT_EQ(effect->SetTexture("A", second), D3D_OK);  // the same texture again: no change
  // Creation plus A makes 2, so 3 here shows the repeated set added nothing.
  EXPECT_EQ(second->AddRef(), 3u);
  second->Release();

  IDirect3DBaseTexture9* read = nullptr;
  ASSERT_EQ(effect->GetTexture("B[1]", &read), D3D_OK);
  EXPECT_EQ(read, static_cast<IDirect3DBaseTexture9*>(first));
  // GetTexture added one to first's creation and B[1] references, so releasing it leaves 2.
  EXPECT_EQ(read->Release(), 2u);
  ASSERT_EQ(effect->GetTexture("B[0]", &read), D3D_OK);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(effect->SetTexture("B", first), D3DERR_INVALIDCALL) << "the array itself holds no texture";
  EXPECT_EQ(effect->SetTexture("F", first), D3DERR_INVALIDCALL);

  // Dropping the creation references leaves only the effect's: B[1] holds first and A holds
  // second.
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_TRUE(Listed("IDirect3DTexture9")) << "the effect keeps both alive";
  // The effect's final Release lets go of both textures, so no texture stays listed.
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_FALSE(Listed("IDirect3DTexture9"));
  EXPECT_FALSE(Listed("ID3DXEffect"));
}

TEST_F(EffectTextures, SettingNullReleases) {
  ID3DXEffect* effect = Compile("texture A;");
  ASSERT_NE(effect, nullptr);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(effect->SetTexture("A", texture), D3D_OK);
  ASSERT_EQ(effect->SetTexture("A", nullptr), D3D_OK);
  // The null set released the effect's reference, so the creation reference is the last one.
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace
