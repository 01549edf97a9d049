// Shaders compiled from an effect file for texture shaders: the function must exist and the
// profile be known; creating texture shaders and filling textures is not provided yet and fails.
#include <winsim/d3dx9.h>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

using TextureShaders = EffectSourceTest;

const char kNoise[] =
    "float4 TxNoise(float3 uv : POSITION, float3 size : PSIZE) : COLOR { return float4(uv, 1); }\n"
    "texture Generated < string Function = \"TxNoise\"; >;\n";

TEST_F(TextureShaders, CompileChecksTheFunctionAndTheProfile) {
  const std::string path = Write("noise.fx", kNoise);
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* constants = reinterpret_cast<ID3DXConstantTable*>(1);
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "TxNoise", "tx_1_0", 0, &shader, &errors,
                                       &constants),
            D3D_OK);
  EXPECT_EQ(errors, nullptr);
  EXPECT_EQ(constants, nullptr);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(static_cast<const DWORD*>(shader->GetBufferPointer())[0], 0x54580100u);

  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ID3DXTextureShader* textureShader = reinterpret_cast<ID3DXTextureShader*>(1);
  EXPECT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(shader->GetBufferPointer()), &textureShader), E_NOTIMPL);
  EXPECT_EQ(textureShader, nullptr);
  EXPECT_EQ(D3DXFillTextureTX(texture, reinterpret_cast<ID3DXTextureShader*>(8)), E_NOTIMPL);
  EXPECT_EQ(D3DXFillTextureTX(texture, nullptr), D3DERR_INVALIDCALL);
  texture->Release();
  shader->Release();

  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "Missing", "tx_1_0", 0, &shader, &errors, nullptr),
            E_FAIL);
  EXPECT_EQ(shader, nullptr);
  EXPECT_EQ(Text(errors), path + "(1,1): error X3501: 'Missing': entrypoint not found\n");
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "TxNoise", "tx_9_9", 0, &shader, &errors, nullptr),
            E_FAIL);
  EXPECT_EQ(Text(errors), path + "(1,1): error X3500: unrecognized compile target 'tx_9_9'\n");
}

TEST_F(TextureShaders, ErrorsOfTheFileComeFirst) {
  const std::string path = Write("broken.fx", "float4 TxNoise( : COLOR { }\n");
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "TxNoise", "tx_1_0", 0, nullptr, &errors, nullptr),
            E_FAIL);
  EXPECT_EQ(Text(errors).rfind(path + "(1,17): error X3000: syntax error", 0), 0u);
  EXPECT_EQ(D3DXCompileShaderFromFileA((path + "-missing").c_str(), nullptr, nullptr, "TxNoise", "tx_1_0", 0, nullptr,
                                       &errors, nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(errors, nullptr);
}

}  // namespace
