// Injected faults: the n-th call of a method from the moment of injection fails once.
#include "device_fixture.h"

using FaultInjectionTest = DeviceTest;

TEST_F(FaultInjectionTest, TheNthCallFailsOnceAndNullsItsOutPointer) {
  winsim::InjectFault("IDirect3DDevice9::CreateRenderTarget", 2, E_OUTOFMEMORY);
  IDirect3DSurface9* first = RenderTarget(16, 16);
  ASSERT_NE(first, nullptr);
  IDirect3DSurface9* second = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &second, nullptr),
            E_OUTOFMEMORY);
  EXPECT_EQ(second, nullptr);
  IDirect3DSurface9* third = RenderTarget(16, 16);
  ASSERT_NE(third, nullptr);
  first->Release();
  third->Release();
}

TEST_F(FaultInjectionTest, CountsOnlyTheNamedMethod) {
  winsim::InjectFault("IDirect3DDevice9::Clear", 1, D3DERR_DEVICELOST);
  D3DVIEWPORT9 viewport;
  EXPECT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

TEST_F(FaultInjectionTest, ClearFaultsDropsPendingFaults) {
  winsim::InjectFault("IDirect3DDevice9::BeginScene", 1, E_FAIL);
  winsim::ClearFaults();
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(FaultInjectionTest, FunctionsAreNamedWithoutInterface) {
  winsim::InjectFault("Direct3DCreate9", 1, E_FAIL);
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
}

// The names a fault can be injected for, as scenes are checked against them: every method and
// function that asks for faults, and nothing else (builds with assertions check each fault point
// against the same list as it is reached).
TEST(FaultMethods, KnowEveryFaultPointAndNoMisspelling) {
  for (const char* known : {"IDirect3DDevice9::CreateRenderTarget", "IDirect3DDevice9::SetPixelShaderConstantF",
                            "ID3DXEffect::SetMatrixTransposePointerArray", "IDirect3DVertexBuffer9::Lock",
                            "D3DXCreateEffectPool", "GdipLoadImageFromStreamICM", "CreateStreamOnHGlobal", "ReadFile"})
    EXPECT_TRUE(winsim::IsFaultMethod(known)) << known;
  for (const char* unknown : {"IDirect3DDevice9::CreateRendertarget", "D3DXCreateEffectPol", "CreateRenderTarget",
                              "IDirect3DDevice9::", "", "ReadFileA"})
    EXPECT_FALSE(winsim::IsFaultMethod(unknown)) << unknown;
}
