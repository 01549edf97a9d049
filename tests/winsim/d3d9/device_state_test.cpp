// The device's remembered state: lights, transforms, streams, shader constants and shaders.
#include "device_fixture.h"

using DeviceStateTest = DeviceTest;

// Light 0 is unknown until LightEnable, so both getters fail at first. Enabling it creates a
// default light, which these checks show as directional, with diffuse red 1 and direction z 1.
TEST_F(DeviceStateTest, LightsStartUnsetAndLightEnableCreatesTheDefaultLight) {
  D3DLIGHT9 light;
  BOOL enabled = 0;
  EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetLightEnable(0, &enabled), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
  ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Diffuse.r, 1.0f);
  EXPECT_EQ(light.Direction.z, 1.0f);
  ASSERT_EQ(device->GetLightEnable(0, &enabled), D3D_OK);
  EXPECT_NE(enabled, 0);
  D3DLIGHT9 point{};
  point.Type = D3DLIGHT_POINT;
  point.Range = 10.0f;
  point.Position = {1, 2, 3};
  // Replacing the light's parameters at index 0 keeps the enable flag that LightEnable set, as the
  // check below shows.
  ASSERT_EQ(device->SetLight(0, &point), D3D_OK);
  ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(light.Position.y, 2.0f);
  ASSERT_EQ(device->GetLightEnable(0, &enabled), D3D_OK);
  EXPECT_NE(enabled, 0);  // setting a light keeps its enable state
  D3DLIGHT9 invalid{};
  // This all-zero light is refused. Its Type of 0 matches none of the D3DLIGHTTYPE values.
  EXPECT_EQ(device->SetLight(1, &invalid), D3DERR_INVALIDCALL);
}

// Transforms start as identity. MultiplyTransform stores current * argument, so with row vectors
// the scale runs first. Scale times move gives _41 = 5 and _11 = 2; the other order would give _41
// = 10.
TEST_F(DeviceStateTest, TransformsStartAsIdentityAndMultiplyOnTheRight) {
  D3DMATRIX m;
  ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &m), D3D_OK);
  EXPECT_EQ(m._11, 1.0f);
  EXPECT_EQ(m._41, 0.0f);
  D3DMATRIX scale{};
  scale._11 = scale._22 = scale._33 = 2.0f;
  scale._44 = 1.0f;
  D3DMATRIX move{};
  move._11 = move._22 = move._33 = move._44 = 1.0f;
  move._41 = 5.0f;
  ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &scale), D3D_OK);
  ASSERT_EQ(device->MultiplyTransform(D3DTS_VIEW, &move), D3D_OK);
  ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &m), D3D_OK);
  EXPECT_EQ(m._11, 2.0f);
  EXPECT_EQ(m._41, 5.0f);  // scale first, then move
  // Transform state 1 is not a defined D3DTRANSFORMSTATETYPE, so SetTransform refuses it.
  EXPECT_EQ(device->SetTransform(D3DTRANSFORMSTATETYPE(1), &move), D3DERR_INVALIDCALL);
}

TEST_F(DeviceStateTest, StreamSourcesAndIndicesAreBoundWithTheirOffsets) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  // The buffer is 96 bytes, which is eight 12-byte XYZ vertices.
  ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  void* data = nullptr;
  // A lock at offset 90 for 8 bytes would end at byte 98, past the 96-byte buffer. The lock at 12
  // for 24 bytes ends at 36, inside it.
  EXPECT_EQ(buffer->Lock(90, 8, &data, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(buffer->Lock(12, 24, &data, 0), D3D_OK);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  // Offset 12 skips one vertex, and stride 12 is the three floats of D3DFVF_XYZ.
  ASSERT_EQ(device->SetStreamSource(1, buffer, 12, 12), D3D_OK);
  IDirect3DVertexBuffer9* read = nullptr;
  UINT offset = 0, stride = 0;
  // GetStreamSource hands back the buffer with an added reference, which the Release below
  // balances.
  ASSERT_EQ(device->GetStreamSource(1, &read, &offset, &stride), D3D_OK);
  EXPECT_EQ(read, buffer);
  EXPECT_EQ(offset, 12u);
  EXPECT_EQ(stride, 12u);
  read->Release();
  // Stream index 16 is refused, while index 1 was accepted.
  EXPECT_EQ(device->SetStreamSource(16, buffer, 0, 12), D3DERR_INVALIDCALL);
  buffer->Release();  // bound: still alive, listed no more by the application's count
  ASSERT_EQ(device->SetStreamSource(1, nullptr, 0, 0), D3D_OK);
  // Once the binding is gone the buffer dies, and only the adapter and the device remain listed.
  EXPECT_EQ(winsim::LiveObjects().size(), 2u);
}

TEST_F(DeviceStateTest, ShaderConstantsStayInTheirRegisterFiles) {
  const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Registers 254 and 255 are accepted. Starting at 255 with a count of 2 would reach register
  // 256, so it is refused.
  ASSERT_EQ(device->SetVertexShaderConstantF(254, values, 2), D3D_OK);
  EXPECT_EQ(device->SetVertexShaderConstantF(255, values, 2), D3DERR_INVALIDCALL);
  // Pixel float registers 223 and 224 are refused because register 224 lies outside the pixel
  // register file.
  EXPECT_EQ(device->SetPixelShaderConstantF(223, values, 2), D3DERR_INVALIDCALL);
  float read[4] = {};
  // Register 255 received values[4..7], so its w component reads back as 8.
  ASSERT_EQ(device->GetVertexShaderConstantF(255, read, 1), D3D_OK);
  EXPECT_EQ(read[3], 8.0f);
  const BOOL flags[2] = {TRUE, FALSE};
  // Boolean registers 14 and 15 are accepted. Starting at 15 with a count of 2 would reach
  // register 16, which is refused.
  ASSERT_EQ(device->SetPixelShaderConstantB(14, flags, 2), D3D_OK);
  EXPECT_EQ(device->SetPixelShaderConstantB(15, flags, 2), D3DERR_INVALIDCALL);
}

TEST_F(DeviceStateTest, ShadersNeedAVersionTheDeviceSupports) {
  const DWORD pixel20[] = {D3DPS_VERSION(2, 0), 0x0000FFFF};
  const DWORD vertex30[] = {D3DVS_VERSION(3, 0), 0x0000FFFF};
  const DWORD pixel40[] = {0xFFFF0400, 0x0000FFFF};
  IDirect3DPixelShader9* ps = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(device->CreatePixelShader(pixel20, &ps), D3D_OK);
  ASSERT_EQ(device->CreateVertexShader(vertex30, &vs), D3D_OK);
  IDirect3DPixelShader9* refused = nullptr;
  // A version the device does not support is refused, and the out pointer is left null.
  EXPECT_EQ(device->CreatePixelShader(pixel40, &refused), D3DERR_INVALIDCALL);
  EXPECT_EQ(refused, nullptr);
  // A vertex-shader version token is refused by CreatePixelShader.
  EXPECT_EQ(device->CreatePixelShader(vertex30, &refused), D3DERR_INVALIDCALL);
  UINT size = 0;
  // GetFunction with a null buffer reports the byte size of the shader code: two DWORD tokens, 8
  // bytes.
  ASSERT_EQ(ps->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, 8u);
  ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
  IDirect3DPixelShader9* bound = nullptr;
  // GetPixelShader adds a reference to the bound shader, so it is released right after the check.
  ASSERT_EQ(device->GetPixelShader(&bound), D3D_OK);
  EXPECT_EQ(bound, ps);
  bound->Release();
  ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
  ps->Release();
  vs->Release();
}

TEST_F(DeviceStateTest, VolumeTexturesHaveLockableLevels) {
  IDirect3DVolumeTexture9* volume = nullptr;
  // With Levels 0 the full mip chain is built: 8x4x2, 4x2x1, 2x1x1 and 1x1x1, which is four
  // levels. Each dimension halves and stops at 1.
  ASSERT_EQ(device->CreateVolumeTexture(8, 4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  EXPECT_EQ(volume->GetLevelCount(), 4u);
  D3DVOLUME_DESC desc;
  ASSERT_EQ(volume->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Depth, 1u);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  // Each row holds 8 texels of 4 bytes, giving 32 bytes. Each slice holds 4 rows, giving 128
  // bytes.
  EXPECT_EQ(box.RowPitch, 32);
  EXPECT_EQ(box.SlicePitch, 128);
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
  EXPECT_EQ(volume->Release(), 0u);
  // A render-target usage is refused for volume textures, and the out pointer is nulled.
  EXPECT_EQ(device->CreateVolumeTexture(8, 8, 8, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &volume, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(volume, nullptr);
}
