// The effect pool and the host's own effect: parameters by name, descriptions, matrix values,
// passes in the trace, and reference counts.
#include <winsim/d3dx9.h>

#include "winsim/d3d9/device_fixture.h"

// Each test starts with a host effect of four parameters on a fresh device.
class HostEffectTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The parameters come in the order listed. These untyped names take the types the tests below
    // check, such as a 4x4 matrix for matWorld and a float4 for EgColor.
    ASSERT_EQ(winsim::CreateHostEffect(device, {"matWorld", "matWorldViewProj", "EgColor", "transp"}, &effect), D3D_OK);
  }
  void TearDown() override {
    if (effect) {
      // Release returning 0 shows that the test left no extra reference on the effect.
      EXPECT_EQ(effect->Release(), 0u);
    }
    DeviceTest::TearDown();
  }
  ID3DXEffect* effect = nullptr;
};

TEST_F(HostEffectTest, DescribesItsParametersTechniqueAndPass) {
  D3DXEFFECT_DESC desc;
  ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
  // There are four parameters, one for each name given at creation.
  EXPECT_EQ(desc.Parameters, 4u);
  EXPECT_EQ(desc.Techniques, 1u);

  // Lookup by name and by index agree, because matWorld is parameter 0.
  D3DXHANDLE world = effect->GetParameterByName(nullptr, "matWorld");
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(effect->GetParameter(nullptr, 0), world);
  D3DXPARAMETER_DESC p;
  ASSERT_EQ(effect->GetParameterDesc(world, &p), D3D_OK);
  EXPECT_STREQ(p.Name, "matWorld");
  EXPECT_EQ(p.Class, D3DXPC_MATRIX_COLUMNS);
  EXPECT_EQ(p.Type, D3DXPT_FLOAT);
  EXPECT_EQ(p.Rows, 4u);
  EXPECT_EQ(p.Columns, 4u);
  EXPECT_EQ(p.Elements, 0u);
  // Sixteen floats of 4 bytes make 64.
  EXPECT_EQ(p.Bytes, 64u);

  ASSERT_EQ(effect->GetParameterDesc("EgColor", &p), D3D_OK);  // a name works as a handle
  EXPECT_EQ(p.Class, D3DXPC_VECTOR);
  EXPECT_EQ(p.Columns, 4u);
  EXPECT_EQ(p.Bytes, 16u);
  // An unknown name gives a null handle, and passing it as a name string makes GetParameterDesc
  // fail with INVALIDCALL.
  EXPECT_EQ(effect->GetParameterByName(nullptr, "missing"), nullptr);
  EXPECT_EQ(effect->GetParameterDesc("missing", &p), D3DERR_INVALIDCALL);

  D3DXHANDLE technique = effect->GetTechnique(0);
  ASSERT_NE(technique, nullptr);
  // The first technique is current as soon as the effect is created.
  EXPECT_EQ(effect->GetCurrentTechnique(), technique);
  D3DXTECHNIQUE_DESC t;
  ASSERT_EQ(effect->GetTechniqueDesc(technique, &t), D3D_OK);
  EXPECT_EQ(t.Passes, 1u);
  D3DXPASS_DESC pass;
  ASSERT_EQ(effect->GetPassDesc(effect->GetPass(technique, 0), &pass), D3D_OK);
  // The pass's own name finds the same handle as index 0.
  EXPECT_EQ(effect->GetPassByName(technique, pass.Name), effect->GetPass(technique, 0));
  EXPECT_EQ(effect->GetPassDesc(technique, &pass), D3DERR_INVALIDCALL);  // not a pass
}

TEST_F(HostEffectTest, MatricesReadBackAsSetAndStoreColumnMajor) {
  const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  ASSERT_EQ(effect->SetMatrix("matWorldViewProj", &m), D3D_OK);
  D3DXMATRIX read;
  ASSERT_EQ(effect->GetMatrix("matWorldViewProj", &read), D3D_OK);
  // GetMatrix returns the matrix as it was set, whatever the storage order.
  EXPECT_EQ(read, m);
  ASSERT_EQ(effect->GetMatrixTranspose("matWorldViewProj", &read), D3D_OK);
  D3DXMATRIX transposed;
  D3DXMatrixTranspose(&transposed, &m);
  EXPECT_EQ(read, transposed);
  float raw[16];
  ASSERT_EQ(effect->GetValue("matWorldViewProj", raw, sizeof raw), D3D_OK);
  // Storage runs down columns: m's first column is 1, 5, 9, 13, so raw[1] is 5.
  EXPECT_EQ(raw[1], 5.0f);  // column by column
  // Type checks: setting a matrix on a vector fails, and so does reading a matrix as a float.
  EXPECT_EQ(effect->SetMatrix("EgColor", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->GetFloat("matWorld", raw), D3DERR_INVALIDCALL);
}

TEST_F(HostEffectTest, VectorsAndFloatArrays) {
  const D3DXVECTOR4 colour(0.1f, 0.2f, 0.3f, 0.4f);
  ASSERT_EQ(effect->SetVector("EgColor", &colour), D3D_OK);
  float values[4] = {};
  ASSERT_EQ(effect->GetFloatArray("EgColor", values, 4), D3D_OK);
  EXPECT_EQ(values[2], 0.3f);
  const float partial[2] = {7.0f, 8.0f};
  // Only two of transp's four floats are set, so the other two keep their 0.
  ASSERT_EQ(effect->SetFloatArray("transp", partial, 2), D3D_OK);
  D3DXVECTOR4 read;
  ASSERT_EQ(effect->GetVector("transp", &read), D3D_OK);
  EXPECT_EQ(read, D3DXVECTOR4(7.0f, 8.0f, 0.0f, 0.0f));
  EXPECT_EQ(effect->GetFloat("transp", values), D3DERR_INVALIDCALL);  // a float4 is not a float
}

// The trace gets a line for Begin, BeginPass, EndPass and End. A draw inside a pass names the
// effect, technique and pass, and the draw after EndPass names none.
TEST_F(HostEffectTest, PassesAppearInTheTraceAndOnDraws) {
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
  const float vertices[9] = {};
  // Tracing is turned on after SetFVF, so that call is not in the expected list.
  winsim::SetTraceEnabled(true);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 1u);
  // The technique has one pass, so index 1 is refused and nothing is traced for it.
  EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // Stride 12 is the three floats of D3DFVF_XYZ, and the nine zero floats make one triangle.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  const std::vector<std::string> expected = {
      "Begin effect#1 technique=MainTec passes=1",
      "BeginPass effect#1 technique=MainTec pass=DrawObject",
      "DrawPrimitiveUP TRIANGLELIST count=1 stride=12 effect#1 technique=MainTec pass=DrawObject",
      "EndPass effect#1",
      "DrawPrimitiveUP TRIANGLELIST count=1 stride=12",
      "End effect#1",
  };
  EXPECT_EQ(winsim::TakeTrace(), expected);
}

TEST_F(HostEffectTest, HoldsItsDeviceAndIsListedWhileAlive) {
  IDirect3DDevice9* owner = nullptr;
  ASSERT_EQ(effect->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device);
  owner->Release();
  const std::vector<std::string> live = winsim::LiveObjects();
  // Three objects are live, and the effect is listed last with one reference.
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[2], "ID3DXEffect effect#1 refs=1");
  // The pointer is seeded with a non-null value so the test shows GetPool writing null for an
  // effect made without a pool.
  ID3DXEffectPool* pool = reinterpret_cast<ID3DXEffectPool*>(1);
  ASSERT_EQ(effect->GetPool(&pool), D3D_OK);
  EXPECT_EQ(pool, nullptr);
  // Both lost-device and reset calls succeed and need no further steps.
  EXPECT_EQ(effect->OnLostDevice(), D3D_OK);
  EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
}

// This test runs without the device fixture, so the pool is the only live object.
TEST(EffectPool, IsCreatedCountedAndFaultInjectable) {
  ID3DXEffectPool* pool = nullptr;
  ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(winsim::LiveObjects(), std::vector<std::string>{"ID3DXEffectPool refs=1"});
  EXPECT_EQ(pool->Release(), 0u);
  // The next D3DXCreateEffectPool call will fail with E_OUTOFMEMORY. The pointer is seeded with a
  // non-null value to show that the failure writes null to it.
  winsim::InjectFault("D3DXCreateEffectPool", 1, E_OUTOFMEMORY);
  pool = reinterpret_cast<ID3DXEffectPool*>(1);
  EXPECT_EQ(D3DXCreateEffectPool(&pool), E_OUTOFMEMORY);
  EXPECT_EQ(pool, nullptr);
  EXPECT_TRUE(NoLiveDirect3DObjects());
}

TEST(Buffer, HoldsTheRequestedBytes) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(12, &buffer), D3D_OK);
  EXPECT_EQ(buffer->GetBufferSize(), 12u);
  // Index 11 is the last of the 12 bytes requested.
  static_cast<char*>(buffer->GetBufferPointer())[11] = 'x';
  EXPECT_EQ(buffer->Release(), 0u);
}

// Effects nest. While both have a pass open, a draw names the inner effect#2, and after the inner
// EndPass a draw names the outer effect#1 again.
TEST_F(HostEffectTest, TheInnermostEffectPassNamesTheDraw) {
  ID3DXEffect* user = nullptr;
  ASSERT_EQ(winsim::CreateHostEffect(device, {"Color"}, &user), D3D_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
  const float vertices[9] = {};
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  ASSERT_EQ(user->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(user->BeginPass(0), D3D_OK);
  // Tracing starts after both BeginPass calls, so the trace holds only the two draws and the
  // EndPass between them, three lines in all.
  winsim::SetTraceEnabled(true);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
  ASSERT_EQ(user->EndPass(), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
  const std::vector<std::string> trace = winsim::TakeTrace();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0], "DrawPrimitiveUP TRIANGLELIST count=1 stride=12 effect#2 technique=MainTec pass=DrawObject");
  EXPECT_EQ(trace[2], "DrawPrimitiveUP TRIANGLELIST count=1 stride=12 effect#1 technique=MainTec pass=DrawObject");
  // The inner effect ends first, then the outer, in the reverse of the order they began.
  ASSERT_EQ(user->End(), D3D_OK);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(user->Release(), 0u);
}

TEST_F(HostEffectTest, EntriesMayNameTheirType) {
  ID3DXEffect* typed = nullptr;
  // An entry may start with a type: float makes a scalar, bool a BOOL parameter, and float3 a
  // vector of three columns.
  ASSERT_EQ(winsim::CreateHostEffect(device, {"float transp", "bool parthf", "float3 LightDir"}, &typed), D3D_OK);
  D3DXPARAMETER_DESC desc;
  ASSERT_EQ(typed->GetParameterDesc("transp", &desc), D3D_OK);
  EXPECT_EQ(desc.Class, D3DXPC_SCALAR);
  ASSERT_EQ(typed->SetFloat("transp", 0.5f), D3D_OK);
  ASSERT_EQ(typed->GetParameterDesc("parthf", &desc), D3D_OK);
  EXPECT_EQ(desc.Type, D3DXPT_BOOL);
  ASSERT_EQ(typed->GetParameterDesc("LightDir", &desc), D3D_OK);
  EXPECT_EQ(desc.Columns, 3u);
  EXPECT_EQ(typed->Release(), 0u);
  ID3DXEffect* refused = nullptr;
  // A type the host effect does not accept, here half, fails creation and leaves no effect.
  EXPECT_EQ(winsim::CreateHostEffect(device, {"half x"}, &refused), D3DERR_INVALIDCALL);
  EXPECT_EQ(refused, nullptr);
}
