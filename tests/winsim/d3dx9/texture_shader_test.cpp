// Texture shaders: compiling a function of an effect file for tx_1_0, creating the shader from the
// compiled function, and filling 2D, cube and volume textures (every level, in their formats).
#include <winsim/d3dx9.h>
#include <winsim/dxerr9.h>

#include <array>
#include <cmath>
#include <cstring>

#include "winsim/d3dx9/effect_source_fixture.h"

namespace {

// Adds helpers that compile a function for tx_1_0 into a texture shader, create plain textures and
// read A32B32G32R32F texels.
class TextureShaders : public EffectSourceTest {
 protected:
  // The texture shader of `function` in an effect file holding `text`; null (and a failure) when
  // it does not compile.
  ID3DXTextureShader* Make(const std::string& text, const char* function = "F") {
    // Write puts the text in a file and returns its path, which the compiler then reads.
    const std::string path = Write("shader.fx", text);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // This uses EXPECT rather than ASSERT because a helper that returns a value cannot use ASSERT;
    // the error text is printed with a failure.
    EXPECT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, function, "tx_1_0", 0, &code, &errors, nullptr),
              D3D_OK)
        << Text(errors);
    // A compile failure yields null, which the callers' ASSERT_NE turns into a test failure.
    if (!code) return nullptr;
    ID3DXTextureShader* shader = nullptr;
    EXPECT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
    code->Release();
    return shader;
  }

  IDirect3DTexture9* Texture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture9* texture = nullptr;
    // Levels 0 asks for the full chain, as the 4x2 texture below with 3 levels shows.
    EXPECT_EQ(device->CreateTexture(width, height, levels, 0, format, pool, &texture, nullptr), D3D_OK);
    return texture;
  }

  // The four floats of texel (x, y) of an A32B32G32R32F level.
  static std::array<float, 4> Texel(IDirect3DTexture9* texture, UINT level, UINT x, UINT y) {
    D3DLOCKED_RECT locked;
    std::array<float, 4> texel{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Each texel is four 32-bit floats, 16 bytes; rows are stepped by Pitch, which may exceed
    // width times 16.
    std::memcpy(texel.data(), static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 16, 16);
    texture->UnlockRect(level);
    return texel;
  }
};

// Returns the texel centre as red and green, PSIZE's x as blue and 1 as alpha; the annotation
// names F as the texture's function.
const char kPosition[] =
    "float4 F(float2 p : POSITION, float2 s : PSIZE) : COLOR { return float4(p, s.x, 1); }\n"
    "texture Generated < string Function = \"F\"; >;\n";

TEST_F(TextureShaders, CompiledFunctionsCarryTheTextureShaderVersion) {
  const std::string path = Write("noise.fx", kPosition);
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  // Seeded non-null so the test sees that tx_1_0 compilation sets no constant table.
  ID3DXConstantTable* constants = reinterpret_cast<ID3DXConstantTable*>(1);
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "F", "tx_1_0", 0, &code, &errors, &constants),
            D3D_OK);
  EXPECT_EQ(errors, nullptr);
  EXPECT_EQ(constants, nullptr);
  ASSERT_NE(code, nullptr);
  const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
  EXPECT_EQ(D3DXGetShaderVersion(tokens), 0x54580100u);
  // The buffer size in bytes divided by 4 is the token count, and the last token ends the stream.
  EXPECT_EQ(tokens[code->GetBufferSize() / 4 - 1], 0x0000FFFFu);
  EXPECT_EQ(tokens[1] & 0xFFFF, 0xFFFEu);  // the function travels in comments

  ID3DXTextureShader* shader = nullptr;
  ASSERT_EQ(D3DXCreateTextureShader(tokens, &shader), D3D_OK);
  IUnknown* unknown = nullptr;
  // QueryInterface for the shader's own interface adds a reference, so releasing it returns 1.
  ASSERT_EQ(shader->QueryInterface(IID_ID3DXTextureShader, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(shader->Release(), 0u);
  code->Release();

  // A vertex shader's function is not a texture shader.
  const DWORD vertexShader[] = {0xFFFE0200, 0x0000FFFF};
  // Seeded so the failed creation can be seen clearing it.
  shader = reinterpret_cast<ID3DXTextureShader*>(1);
  EXPECT_EQ(D3DXCreateTextureShader(vertexShader, &shader), D3DXERR_INVALIDDATA);
  EXPECT_EQ(shader, nullptr);
  // Only a version and an end token; this stream and the next are both refused as invalid data.
  const DWORD empty[] = {0x54580100, 0x0000FFFF};
  EXPECT_EQ(D3DXCreateTextureShader(empty, &shader), D3DXERR_INVALIDDATA);
  const DWORD damaged[] = {0x54580100, 0x0002FFFE, 0x43535854, 100, 0x0000FFFF};
  EXPECT_EQ(D3DXCreateTextureShader(damaged, &shader), D3DXERR_INVALIDDATA);
  // Null tokens or a null out-pointer are invalid calls, not invalid data.
  EXPECT_EQ(D3DXCreateTextureShader(nullptr, &shader), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureShader(empty, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(TextureShaders, CompileErrorsNameTheFileAndPlace) {
  const std::string path = Write("broken.fx", "float4 F(float2 p : POSITION) : COLOR {\n  return tex2D(p);\n}\n");
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "F", "tx_1_0", 0, &code, &errors, nullptr), E_FAIL);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(Text(errors), path + "(2,10): error X3000: 'tex2D': not supported in texture shaders\n");
  // Other profiles only check the file, the function and the profile.
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "F", "ps_2_0", 0, &code, &errors, nullptr), D3D_OK);
  code->Release();
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "Missing", "tx_1_0", 0, &code, &errors, nullptr),
            E_FAIL);
  EXPECT_EQ(Text(errors), path + "(1,1): error X3501: 'Missing': entrypoint not found\n");
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "F", "tx_9_9", 0, &code, &errors, nullptr), E_FAIL);
  EXPECT_EQ(Text(errors), path + "(1,1): error X3500: unrecognized compile target 'tx_9_9'\n");
  // A missing file fails as invalid data with no error buffer, and the code out-pointer may be
  // null.
  EXPECT_EQ(D3DXCompileShaderFromFileA((path + "-missing").c_str(), nullptr, nullptr, "F", "tx_1_0", 0, nullptr, &errors,
                                       nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(errors, nullptr);
}

TEST_F(TextureShaders, MacrosReachTheFunctionBody) {
  const std::string path = Write("macro.fx", "float4 F(float2 p : POSITION) : COLOR { return LEVEL; }\n");
  // The macro list ends with a pair of nulls.
  const D3DXMACRO macros[] = {{"LEVEL", "0.5"}, {nullptr, nullptr}};
  ID3DXBuffer* code = nullptr;
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), macros, nullptr, "F", "tx_1_0", 0, &code, nullptr, nullptr), D3D_OK);
  ID3DXTextureShader* shader = nullptr;
  ASSERT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
  code->Release();
  IDirect3DTexture9* texture = Texture(1, 1, 1, D3DFMT_A32B32G32R32F);
  ASSERT_EQ(D3DXFillTextureTX(texture, shader), D3D_OK);
  // LEVEL became 0.5, and the scalar return fills all four channels.
  EXPECT_EQ(Texel(texture, 0, 0, 0), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
  texture->Release();
  shader->Release();
}

TEST_F(TextureShaders, FillsEveryLevelOfA2DTextureAtTexelCentres) {
  ID3DXTextureShader* shader = Make(kPosition);
  ASSERT_NE(shader, nullptr);
  // The full chain of 4x2 is 4x2, 2x1 and 1x1.
  IDirect3DTexture9* texture = Texture(4, 2, 0, D3DFMT_A32B32G32R32F);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  ASSERT_EQ(D3DXFillTextureTX(texture, shader), D3D_OK);
  // Centres are (x + 0.5) / width and (y + 0.5) / height, and PSIZE's x is 1 / width. Texel (0, 0)
  // of 4x2 gives 0.5 / 4 = 0.125, 0.5 / 2 = 0.25 and size 0.25. Texel (3, 1) gives 3.5 / 4 = 0.875
  // and 1.5 / 2 = 0.75. At level 1 (2x1), texel (1, 0) gives 0.75 and 0.5, with size 0.5.
  EXPECT_EQ(Texel(texture, 0, 0, 0), (std::array<float, 4>{0.125f, 0.25f, 0.25f, 1}));
  EXPECT_EQ(Texel(texture, 0, 3, 1), (std::array<float, 4>{0.875f, 0.75f, 0.25f, 1}));
  EXPECT_EQ(Texel(texture, 1, 1, 0), (std::array<float, 4>{0.75f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Texel(texture, 2, 0, 0), (std::array<float, 4>{0.5f, 0.5f, 1, 1}));
  texture->Release();
  shader->Release();
}

TEST_F(TextureShaders, WritesTheTexturesFormat) {
  ID3DXTextureShader* shader =
      Make("float4 F(float2 p : POSITION) : COLOR { return float4(p.x * 2, 0.25, -2, 0.5); }\n");
  ASSERT_NE(shader, nullptr);

  // The two texel centres have x 0.25 and 0.75, so red is 0.5 and 1.5.
  IDirect3DTexture9* argb = Texture(2, 1, 1, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3DXFillTextureTX(argb, shader), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(argb->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const DWORD* pixels = static_cast<const DWORD*>(locked.pBits);
  EXPECT_EQ(pixels[0], 0x80804000u);  // red 0.5, green 0.25, blue clamped to 0, alpha 0.5
  EXPECT_EQ(pixels[1], 0x80FF4000u);  // red 1.5 clamped to 1
  argb->UnlockRect(0);
  argb->Release();

  // A float format keeps only red, and keeps it unclamped.
  IDirect3DTexture9* r32f = Texture(2, 1, 1, D3DFMT_R32F);
  ASSERT_EQ(D3DXFillTextureTX(r32f, shader), D3D_OK);
  ASSERT_EQ(r32f->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const float* reds = static_cast<const float*>(locked.pBits);
  EXPECT_EQ(reds[0], 0.5f);
  EXPECT_EQ(reds[1], 1.5f);
  r32f->UnlockRect(0);
  r32f->Release();

  // Four half-floats per texel, so halves[4] is the second texel's red.
  IDirect3DTexture9* half = Texture(2, 1, 1, D3DFMT_A16B16G16R16F);
  ASSERT_EQ(D3DXFillTextureTX(half, shader), D3D_OK);
  ASSERT_EQ(half->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const WORD* halves = static_cast<const WORD*>(locked.pBits);
  EXPECT_EQ(halves[0], 0x3800);  // 0.5
  EXPECT_EQ(halves[1], 0x3400);  // 0.25
  EXPECT_EQ(halves[2], 0xC000);  // -2
  EXPECT_EQ(halves[3], 0x3800);  // 0.5
  EXPECT_EQ(halves[4], 0x3E00);  // 1.5
  half->UnlockRect(0);
  half->Release();
  shader->Release();
}

TEST_F(TextureShaders, CubeFacesGetTheirDirections) {
  ID3DXTextureShader* shader =
      Make("float4 F(float3 d : POSITION, float3 s : PSIZE) : COLOR { return float4(d, s.x + s.y + s.z); }\n");
  ASSERT_NE(shader, nullptr);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(2, 2, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  ASSERT_EQ(D3DXFillCubeTextureTX(cube, shader), D3D_OK);
  // Texel (0, 0) of each face of the 2x2 level: u = v = -0.5 across the face.
  const std::array<float, 4> expected[6] = {
      {1, 0.5f, 0.5f, 2},  {-1, 0.5f, -0.5f, 2}, {-0.5f, 1, -0.5f, 2},
      {-0.5f, -1, 0.5f, 2}, {-0.5f, 0.5f, 1, 2}, {0.5f, 0.5f, -1, 2},
  };
  // Each face is locked on its own; its first 16 bytes are texel (0, 0).
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::array<float, 4> texel;
    std::memcpy(texel.data(), locked.pBits, 16);
    EXPECT_EQ(texel, expected[face]) << "face " << face;
    cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
  }
  // The 1x1 level looks at the middle of each face.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::array<float, 4> middle;
  std::memcpy(middle.data(), locked.pBits, 16);
  // At the 1x1 level the size sum doubles to 4, from 2 at the 2x2 level.
  EXPECT_EQ(middle, (std::array<float, 4>{0, 0, -1, 4}));
  cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
  cube->Release();
  shader->Release();
}

TEST_F(TextureShaders, VolumesGetThreeCoordinates) {
  ID3DXTextureShader* shader =
      Make("float4 F(float3 p : POSITION, float3 s : PSIZE) : COLOR { return float4(p, s.z); }\n");
  ASSERT_NE(shader, nullptr);
  IDirect3DVolumeTexture9* volume = nullptr;
  // Levels 0 on 2x2x4 gives 2x2x4, 1x1x2 and 1x1x1.
  ASSERT_EQ(device->CreateVolumeTexture(2, 2, 4, 0, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  ASSERT_EQ(D3DXFillVolumeTextureTX(volume, shader), D3D_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::array<float, 4> texel;
  // The offset picks texel x 1 (16 bytes), y 1 (one RowPitch) and z 3 (three SlicePitches). Its
  // centres are 1.5 / 2, 1.5 / 2 and 3.5 / 4, and PSIZE's z is 1 / 4.
  std::memcpy(texel.data(), static_cast<const BYTE*>(box.pBits) + 3 * box.SlicePitch + box.RowPitch + 16, 16);
  EXPECT_EQ(texel, (std::array<float, 4>{0.75f, 0.75f, 0.875f, 0.25f}));
  volume->UnlockBox(0);
  // Level 2 is 1x1x1, so the centre is 0.5 on every axis and the size is 1.
  ASSERT_EQ(volume->LockBox(2, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::memcpy(texel.data(), box.pBits, 16);
  EXPECT_EQ(texel, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}));
  volume->UnlockBox(2);
  volume->Release();
  shader->Release();
}

TEST_F(TextureShaders, FillsFailWithoutHarm) {
  // This compiles without error; only the fill stops the endless loop.
  ID3DXTextureShader* endless = Make("float4 F(float2 p : POSITION) : COLOR { while (true) {} return 1; }\n");
  ASSERT_NE(endless, nullptr);
  IDirect3DTexture9* texture = Texture(4, 4, 1, D3DFMT_A8R8G8B8);
  // A loop the interpreter stops is a failure of winsim's own, described with the limit and
  // the function.
  const HRESULT stopped = D3DXFillTextureTX(texture, endless);
  EXPECT_EQ(static_cast<unsigned>(stopped), 0x88760B86u);
  EXPECT_STREQ(DXGetErrorDescription9A(stopped),
               "The texture shader stopped: loops ran more than 65536 times for one texel in function 'F' "
               "(the interpreter's loop limit).");
  // A null shader, or a null texture of any kind, is an invalid call.
  EXPECT_EQ(D3DXFillTextureTX(texture, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFillTextureTX(nullptr, endless), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFillCubeTextureTX(nullptr, endless), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFillVolumeTextureTX(nullptr, endless), D3DERR_INVALIDCALL);
  // The texture is not left locked.
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  texture->UnlockRect(0);
  texture->Release();
  endless->Release();

  ID3DXTextureShader* shader = Make(kPosition);
  ASSERT_NE(shader, nullptr);
  IDirect3DTexture9* compressed = Texture(4, 4, 1, D3DFMT_DXT1);
  // Compressed formats are not filled.
  EXPECT_EQ(D3DXFillTextureTX(compressed, shader), E_NOTIMPL);
  compressed->Release();
  IDirect3DTexture9* unlockable = Texture(4, 4, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  // A default-pool texture is refused for filling with an invalid call.
  EXPECT_EQ(D3DXFillTextureTX(unlockable, shader), D3DERR_INVALIDCALL);
  unlockable->Release();
  shader->Release();
}

TEST_F(TextureShaders, InjectedFaultsComeBack) {
  const std::string path = Write("fault.fx", kPosition);
  ID3DXBuffer* code = nullptr;
  // The fault fires on the next call only, so the retry below compiles.
  winsim::InjectFault("D3DXCompileShaderFromFileA", 1, E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "F", "tx_1_0", 0, &code, nullptr, nullptr),
            E_OUTOFMEMORY);
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, "F", "tx_1_0", 0, &code, nullptr, nullptr), D3D_OK);
  ID3DXTextureShader* shader = nullptr;
  winsim::InjectFault("D3DXCreateTextureShader", 1, E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), E_OUTOFMEMORY);
  ASSERT_EQ(D3DXCreateTextureShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
  code->Release();

  // A 2x2 texture with two levels, so the fill locks twice.
  IDirect3DTexture9* texture = Texture(2, 2, 2, D3DFMT_A8R8G8B8);
  winsim::InjectFault("D3DXFillTextureTX", 1, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(D3DXFillTextureTX(texture, shader), D3DERR_OUTOFVIDEOMEMORY);
  // The second level's lock fails: the first stays filled and unlocked.
  winsim::InjectFault("IDirect3DTexture9::LockRect", 2, D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFillTextureTX(texture, shader), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Texel (0, 0) of 2x2 has centre 0.25, 0.25 and size 0.5. Red and green are 0.25 x 255, which
  // rounds to 0x40; blue is 0.5 x 255, which rounds to 0x80; alpha 1 gives 0xFF.
  EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[0], 0xFF404080u);
  texture->UnlockRect(0);
  texture->Release();

  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // A fault on the cube entry point is returned as given.
  winsim::InjectFault("D3DXFillCubeTextureTX", 1, E_FAIL);
  EXPECT_EQ(D3DXFillCubeTextureTX(cube, shader), E_FAIL);
  cube->Release();
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
  // The volume has one level, so failing the first LockBox fails the fill.
  winsim::InjectFault("IDirect3DVolumeTexture9::LockBox", 1, D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFillVolumeTextureTX(volume, shader), D3DERR_INVALIDCALL);
  volume->Release();
  shader->Release();
}

}  // namespace
