// Capabilities, adapter identity and creation parameters come from the control surface.
#include "device_fixture.h"

using CapsTest = DeviceTest;

// The fixture builds its device from a default DeviceConfig, whose values these checks pin down.
TEST_F(CapsTest, DefaultConfigurationDescribesAShaderModelThreeHardwareDevice) {
  D3DCAPS9 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(caps.AdapterOrdinal, 0u);
  EXPECT_EQ(caps.VertexShaderVersion, DWORD(D3DVS_VERSION(3, 0)));
  EXPECT_EQ(caps.PixelShaderVersion, DWORD(D3DPS_VERSION(3, 0)));
  EXPECT_EQ(caps.NumSimultaneousRTs, 4u);
  EXPECT_EQ(caps.MaxTextureWidth, 4096u);
}

TEST_F(CapsTest, ConfigurationChangesCapsAndIdentifier) {
  // Both objects are released before the new configuration is set; device is nulled so that if
  // CreateDevice stops at an assertion before assigning it, TearDown does not release it again,
  // while d3d needs no reset because CreateDevice overwrites it first.
  device->Release();
  d3d->Release();
  device = nullptr;
  winsim::DeviceConfig config;
  config.deviceType = D3DDEVTYPE_REF;
  config.adapterDescription = "Test Adapter 9000";
  // The 64-bit version is read back as four 16-bit parts, high to low: 6, 14, 10 and 0x1234.
  config.driverVersion = 0x0006000E000A1234ull;
  config.vertexShaderVersion = D3DVS_VERSION(2, 0);
  config.pixelShaderVersion = D3DPS_VERSION(1, 4);
  config.maxSimultaneousRenderTargets = 2;
  config.maxTextureWidth = 2048;
  CreateDevice(config);

  D3DCAPS9 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
  EXPECT_EQ(caps.VertexShaderVersion, DWORD(D3DVS_VERSION(2, 0)));
  EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 1u);
  EXPECT_EQ(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion), 4u);
  EXPECT_EQ(caps.NumSimultaneousRTs, 2u);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);

  IDirect3D9* owner = nullptr;
  ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
  D3DADAPTER_IDENTIFIER9 id;
  // The adapter identifier comes from the owning IDirect3D9, reached through the device.
  ASSERT_EQ(owner->GetAdapterIdentifier(caps.AdapterOrdinal, 0, &id), D3D_OK);
  EXPECT_STREQ(id.Description, "Test Adapter 9000");
  EXPECT_EQ(HIWORD(id.DriverVersion.HighPart), 6);
  EXPECT_EQ(LOWORD(id.DriverVersion.HighPart), 14);
  EXPECT_EQ(HIWORD(id.DriverVersion.LowPart), 10);
  EXPECT_EQ(LOWORD(id.DriverVersion.LowPart), 0x1234);
  owner->Release();

  IDirect3DTexture9* texture = nullptr;
  // A width of 4096 exceeds the configured 2048, so the configuration limits texture creation as
  // well as the reported caps.
  EXPECT_EQ(device->CreateTexture(4096, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(CapsTest, CreationParametersAndFormatSupport) {
  D3DDEVICE_CREATION_PARAMETERS parameters;
  ASSERT_EQ(device->GetCreationParameters(&parameters), D3D_OK);
  EXPECT_EQ(parameters.DeviceType, D3DDEVTYPE_HAL);
  // These echo the arguments the fixture passed to CreateDevice.
  EXPECT_EQ(parameters.BehaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_A16B16G16R16F),
            D3D_OK);
  // The block-compressed format is refused as a render target while the half-float format is
  // accepted.
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   D3DFMT_D24S8),
            D3D_OK);
}

TEST_F(CapsTest, CreateDeviceChecksItsArguments) {
  // The out pointer starts non-null so the test can see CreateDevice clear it on failure.
  IDirect3DDevice9* second = reinterpret_cast<IDirect3DDevice9*>(1);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // Behaviour flags of 0 name no vertex processing mode and are refused.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &second), D3DERR_INVALIDCALL);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &second),
            D3DERR_INVALIDCALL);
  pp.EnableAutoDepthStencil = TRUE;
  // A colour format is refused as the automatic depth-stencil format.
  pp.AutoDepthStencilFormat = D3DFMT_A8R8G8B8;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &second),
            D3DERR_INVALIDCALL);
  // A wrong SDK version gives no object at all.
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
}
