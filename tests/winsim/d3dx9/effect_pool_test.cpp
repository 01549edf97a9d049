// Shared parameters through an effect pool: effects created with the same pool see one value of
// each shared parameter; the same name with another type cannot be created into the pool.
#include <winsim/d3dx9.h>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

using EffectPoolSharing = EffectSourceTest;

// The first effect compiled into the pool fixes the shared value, so Gain reads 2 in the second
// effect and not its own 5. A Set through either effect is read through the other. Own is declared
// in both effects but is not shared, so each effect keeps its own value.
TEST_F(EffectPoolSharing, EffectsOfOnePoolSeeOneValue) {
  ID3DXEffectPool* pool = NewPool();
  ID3DXEffect* first = Compile("shared float Gain = 2; float Own = 1;", pool);
  // The leading Other moves Gain to another index in this effect, so matching shared parameters by
  // position would not find the first effect's Gain.
  ID3DXEffect* second = Compile("float Other; shared float Gain = 5; float Own = 3;", pool);
  ASSERT_TRUE(first && second);
  float gain = 0;
  ASSERT_EQ(second->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 2.0f) << "the pool's value, not the second file's initial value";
  // The value is set through the second effect and read back through the first, so both see 7.
  ASSERT_EQ(second->SetFloat("Gain", 7), D3D_OK);
  ASSERT_EQ(first->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 7.0f);
  // Own set to 9 in the first effect leaves the second effect's initial 3.
  ASSERT_EQ(first->SetFloat("Own", 9), D3D_OK);
  float own = 0;
  ASSERT_EQ(second->GetFloat("Own", &own), D3D_OK);
  EXPECT_EQ(own, 3.0f) << "parameters that are not shared stay apart";
  D3DXPARAMETER_DESC desc{};
  ASSERT_EQ(first->GetParameterDesc("Gain", &desc), D3D_OK);
  // The flags are masked so that other flag bits do not affect the check.
  EXPECT_EQ(desc.Flags & D3DX_PARAMETER_SHARED, DWORD(D3DX_PARAMETER_SHARED));
  ID3DXEffectPool* answered = nullptr;
  // GetPool hands back the pool with a reference added, which the test releases. The fixture still
  // releases its own reference at TearDown.
  ASSERT_EQ(second->GetPool(&answered), D3D_OK);
  EXPECT_EQ(answered, pool);
  answered->Release();
}

// Each effect here declares the same shared Gain, but each has its own pool or none. Setting 4 in
// the first leaves the initial 2 in the other two.
TEST_F(EffectPoolSharing, WithoutTheSamePoolNothingIsShared) {
  // Each NewPool call makes a separate pool, which the fixture keeps until TearDown.
  ID3DXEffect* first = Compile("shared float Gain = 2;", NewPool());
  ID3DXEffect* second = Compile("shared float Gain = 2;", NewPool());
  ID3DXEffect* alone = Compile("shared float Gain = 2;");
  ASSERT_TRUE(first && second && alone);
  ASSERT_EQ(first->SetFloat("Gain", 4), D3D_OK);
  float gain = 0;
  ASSERT_EQ(second->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 2.0f);
  ASSERT_EQ(alone->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 2.0f);
}

// The pool holds Tint as float4. It refuses a later effect that names Tint as float3 or as a
// float4 array, returning E_FAIL and no effect.
TEST_F(EffectPoolSharing, ASharedNameOfAnotherTypeIsACreationError) {
  ID3DXEffectPool* pool = NewPool();
  ASSERT_NE(Compile("shared float4 Tint;", pool), nullptr);
  std::string messages;
  // The position (2,15) is where Tint starts on the second line, because 'shared float3 ' is 14
  // characters.
  EXPECT_EQ(Fail("float x;\nshared float3 Tint;\n", &messages, pool), E_FAIL);
  EXPECT_EQ(messages,
            "memory(2,15): error X3522: shared parameter 'Tint' is declared with another type in the effect pool\n");
  // The element type matches but the declaration is an array, and that also fails. The messages
  // are not checked this time.
  EXPECT_EQ(Fail("shared float4 Tint[2];\n", &messages, pool), E_FAIL);
}

TEST_F(EffectPoolSharing, TheValueLivesWhileAnEffectDeclaresIt) {
  ID3DXEffectPool* pool = NewPool();
  ID3DXEffect* first = nullptr;
  const char source[] = "shared float Gain = 2; shared texture Shared;";
  // This effect is created directly rather than through Compile, so the fixture does not hold it
  // and the Release below is its only one. The size, sizeof source - 1, leaves out the terminating
  // NUL.
  ASSERT_EQ(D3DXCreateEffect(device, source, sizeof source - 1, nullptr, nullptr, 0, pool, &first, nullptr), D3D_OK);
  ID3DXEffect* second = Compile(source, pool);
  ASSERT_NE(second, nullptr);
  IDirect3DTexture9* texture = nullptr;
  // The texture starts with the test's one reference, and SetTexture adds the shared parameter's.
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(first->SetTexture("Shared", texture), D3D_OK);
  ASSERT_EQ(first->SetFloat("Gain", 6), D3D_OK);
  first->Release();  // the second effect keeps the shared values
  float gain = 0;
  ASSERT_EQ(second->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 6.0f);
  IDirect3DBaseTexture9* read = nullptr;
  ASSERT_EQ(second->GetTexture("Shared", &read), D3D_OK);
  EXPECT_EQ(read, static_cast<IDirect3DBaseTexture9*>(texture));
  read->Release();
  // GetTexture's reference was dropped above, so this releases the test's own, and the count
  // returned is what remains.
  EXPECT_EQ(texture->Release(), 1u) << "held once by the shared parameter";
  // A later effect of the pool joins the value.
  ID3DXEffect* third = Compile("shared float Gain = 1; shared texture Shared;", pool);
  // Third's initializer of 1 is ignored, because the pool's current 6 is kept.
  ASSERT_EQ(third->GetFloat("Gain", &gain), D3D_OK);
  EXPECT_EQ(gain, 6.0f);
}

}  // namespace
